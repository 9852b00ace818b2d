// The emulators are started with fork and exec (no shell between), stopped
// by their process id; xdotool, xwd and convert run through popen with the
// test's own X server as DISPLAY, on arguments the tests make.
#include "tests/emulators/emulator_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "screen/model/palette.h"
#include <cstdlib>
#include <thread>

namespace emulators {
namespace {

// The full XLFD name ends in iso10646-1, the Unicode encoding, and missing_for() asks the server
// for this same name, so the check and the start of xterm can't drift apart.
const char* const lucida_18 = "-b&h-lucidatypewriter-medium-r-normal-sans-18-180-75-75-m-110-iso10646-1";

// Makes one shell word of s: a quote inside closes the word, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'. An empty string becomes '', still a word of its own.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

const char* name_of(Emulator emulator) {
    switch (emulator) {
    case Emulator::xterm_bitmap: return "xterm (Lucida Typewriter 18, 11x19)";
    case Emulator::xterm_truetype: return "xterm (DejaVu Sans Mono 11, 9x19)";
    case Emulator::mlterm: return "mlterm (DejaVu Sans Mono 16 px, 10x19)";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Checks from the general to the particular and returns the first lack found. The tools come
// before the display, so an absent Xvfb is reported as missing and not as a failed start.
std::string missing_for(Emulator emulator, const screen::harness::XServer& x) {
    const char* program = emulator == Emulator::mlterm ? "mlterm" : "xterm";
    for (const char* tool : {"Xvfb", program, "xdotool", "xwd", "convert"})
        if (!screen::harness::have_tool(tool)) return std::string(tool) + " is missing";
    if (x.display().empty()) return "Xvfb did not start";
    if (emulator == Emulator::xterm_bitmap) {
        if (!screen::harness::have_tool("xlsfonts")) return "xlsfonts is missing";
        const std::string command =
            "DISPLAY=" + x.display() + " xlsfonts -fn " + quoted(lucida_18) + " 2>/dev/null | grep -q lucidatypewriter";
        // The status of a pipeline is that of its last command, so grep decides here: it succeeds
        // only if xlsfonts printed a matching name.
        if (std::system(command.c_str()) != 0) return "the font Lucida Typewriter 18 (xfonts-75dpi) is missing";
    }
    if (emulator == Emulator::xterm_truetype || emulator == Emulator::mlterm) {
        if (std::system("fc-list 'DejaVu Sans Mono' 2>/dev/null | grep -q .") != 0)
            return "the font DejaVu Sans Mono (fonts-dejavu-core) is missing";
    }
    return "";
}

// The title carries this process's id, and window() later finds the emulator by exactly that
// title. The border of 2 given to either emulator is what text_origin relies on, so the two must
// change together.
EmulatorRun::EmulatorRun(const screen::harness::XServer& x, Emulator emulator, const std::vector<std::string>& command,
                         const std::filesystem::path& folder)
    : display_(x.display()), title_("dvanast-emulator-" + std::to_string(::getpid())), folder_(folder) {
    std::vector<std::string> args;
    if (emulator == Emulator::mlterm) {
        args = {"mlterm", "-g", "80x25+0+0", "--sb=false", "--border=2", "-T", title_, "-e"};
    } else {
        args = {"xterm", "-ti", "vt340", "-geometry", "80x25+0+0", "-b", "2", "-T", title_};
        if (emulator == Emulator::xterm_bitmap) {
            args.insert(args.end(), {"-fn", lucida_18});
        } else {
            args.insert(args.end(), {"-fa", "DejaVu Sans Mono", "-fs", "11"});
        }
        // Has to stay the last option: the emulator takes everything after -e as the command to
        // run and its arguments.
        args.push_back("-e");
    }
    args.insert(args.end(), command.begin(), command.end());
    // These pointers lead into the strings of args, so args must not change or go away before
    // execvp; the null ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string home = folder.string();

    pid_ = ::fork();
    // The child never leaves this block: it becomes the emulator or ends by _exit, which skips the
    // exit handlers and stdio buffers copied from the parent. A status of 126 means the folder
    // could not be entered, 127 that the emulator could not be executed; window() puts either into
    // its reason.
    if (pid_ == 0) {
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XENVIRONMENT");
        ::unsetenv("COLORTERM");
        if (::chdir(home.c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
}

// pid_ is positive only while the process has not been reaped; window() and wait_end() set it to
// -1 once they have collected it, so no signal goes to an id that may have been reused. The wait
// leaves no zombie behind.
EmulatorRun::~EmulatorRun() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Returns what the command printed. For a pipeline the status is that of its last command; -1
// stands for a popen that failed or a shell that did not exit normally.
std::string EmulatorRun::run_on_display(const std::string& command, int* status) const {
    const std::string full = "DISPLAY=" + display_ + "; export DISPLAY; " + command;
    std::string out;
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    // Read to the end before pclose, or a command with much output could block on a full pipe.
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int s = ::pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// Looks up to 600 times with 100 ms between; the searches themselves add to that. Once found, the
// id is kept and later calls return at once, even if the window has closed since.
const std::string& EmulatorRun::window() {
    // A loaded machine can take long to start an emulator that reads its fonts.
    for (int i = 0; i < 600 && window_.empty() && pid_ > 0; ++i) {
        const std::string out = run_on_display("xdotool search --onlyvisible --name " + quoted("^" + title_ + "$") + " 2>/dev/null");
        // Only the first id is kept, should several lines come.
        window_ = out.substr(0, out.find('\n'));
        if (!window_.empty()) break;
        int status = 0;
        // An emulator that has already ended will map no window, so the wait stops early with its
        // exit status or signal as the reason.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_no_window_ = WIFEXITED(status) ? "it ended with status " + std::to_string(WEXITSTATUS(status))
                                               : "it was killed by signal " + std::to_string(WTERMSIG(status));
            break;
        }
        pause_ms(100);
    }
    if (window_.empty() && why_no_window_.empty()) why_no_window_ = "none mapped within 60 s";
    return window_;
}

std::optional<screen::Image> EmulatorRun::screenshot() {
    if (window().empty()) return std::nullopt;
    // Two names in turn, shot0.png and shot1.png, so a long wait does not fill the folder.
    const std::string file = (folder_ / ("shot" + std::to_string(shots_++ % 2) + ".png")).string();
    int status = 0;
    run_on_display("xwd -silent -nobdrs -id " + window_ + " 2>/dev/null | convert xwd:- png:" + quoted(file) + " 2>/dev/null",
                   &status);
    if (status != 0) return std::nullopt;
    return screen::read_png(file);
}

std::optional<screen::Image> EmulatorRun::steady_screenshot(int seconds, const std::function<bool(const screen::Image&)>& ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::optional<screen::Image> last;
    while (std::chrono::steady_clock::now() < give_up) {
        std::optional<screen::Image> shot = screenshot();
        // The first shot has nothing to be compared with, and a failed one empties last, so two
        // good shots in a row are needed. ready is asked only once they agree. The time limit is
        // checked between shots, so one under way may overrun it.
        if (shot && last && shot->rgb == last->rgb && (!ready || ready(*shot))) return shot;
        last = std::move(shot);
        pause_ms(150);
    }
    return std::nullopt;
}

bool EmulatorRun::type(const std::string& keys) {
    if (window().empty()) return false;
    // Under Xvfb with no window manager xterm takes keys only as presses of
    // the keyboard (XTEST) into the focused window, not as sent events.
    int status = 0;
    // keys stands unquoted in the command, so it must hold plain key names; several parted by
    // blanks are pressed in turn. The --sync makes xdotool wait for the focus before it presses.
    run_on_display("xdotool windowfocus --sync " + window_ + " key " + keys + " 2>/dev/null", &status);
    return status == 0;
}

bool EmulatorRun::resize(int width, int height) {
    if (window().empty()) return false;
    int status = 0;
    // The size is in pixels of the window, border included, not in cells.
    run_on_display("xdotool windowsize --sync " + window_ + " " + std::to_string(width) + " " + std::to_string(height) +
                       " 2>/dev/null",
                   &status);
    return status == 0;
}

// Polls 20 times a second. It returns true at once when the process was already reaped, and with 0
// seconds it does not poll at all.
bool EmulatorRun::wait_end(int seconds) {
    for (int i = 0; i < seconds * 20 && pid_ > 0; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        pause_ms(50);
    }
    return pid_ <= 0;
}

unsigned colour_at(const screen::Image& shot, int x, int y) {
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return 0;
    // Three bytes a pixel, row by row: in an image 100 wide, pixel (3, 2) starts at (2 * 100 + 3)
    // * 3 = 609.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) * 3;
    return (unsigned{shot.rgb[i]} << 16) | (unsigned{shot.rgb[i + 1]} << 8) | shot.rgb[i + 2];
}

unsigned vga_rgb(std::uint8_t vga) {
    // The mask keeps the index within the palette's 16 colours: 0x1F reads entry 15.
    const screen::Rgb c = screen::vga_palette[vga & 0x0F];
    return (unsigned{c.r} << 16) | (unsigned{c.g} << 8) | c.b;
}

namespace {

unsigned shown_channel(Emulator e, screen::pixels::SixelRegisters form, std::uint8_t channel) {
    if (form == screen::pixels::SixelRegisters::rgb_8bit) return channel;
    // For a channel of 0xAA the percentage is 67. mlterm: 67 * 255 / 100 = 170, 0xAA. xterm: 67 *
    // 65535 / 100 = 43908, whose high byte is 171, 0xAB. Both divisions drop the remainder, and
    // the order of multiplying first matters.
    const unsigned p = static_cast<unsigned>(screen::pixels::sixel_percent(channel));
    if (e == Emulator::mlterm) return p * 255 / 100;
    return (p * 65535 / 100) >> 8;
}

} // namespace

unsigned shown_colour(Emulator e, screen::pixels::SixelRegisters form, std::uint8_t vga) {
    const screen::Rgb c = screen::vga_palette[vga & 0x0F];
    return (shown_channel(e, form, c.r) << 16) | (shown_channel(e, form, c.g) << 8) | shown_channel(e, form, c.b);
}

std::string hex(unsigned rgb) {
    // Just room for the #, six digits and the ending null; snprintf cuts off a value wider than 24
    // bits.
    char s[8];
    std::snprintf(s, sizeof s, "#%06x", rgb);
    return s;
}

Differences differences(const screen::Image& shot, const screen::pixels::Picture& picture, Emulator e,
                        screen::pixels::SixelRegisters form, int left) {
    Differences d;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned want = shown_colour(e, form, picture.at(x, y));
            // Where the picture reaches past the screenshot colour_at gives 0, so such a pixel
            // counts as different unless black is wanted there.
            const unsigned got = colour_at(shot, text_origin + left + x, text_origin + y);
            if (got == want) continue;
            // All differences are counted, but only the first five, in reading order, are
            // described.
            if (++d.count <= 5)
                d.first += "(" + std::to_string(x) + "," + std::to_string(y) + "): " + hex(got) + " for " + hex(want) + "\n";
        }
    return d;
}

} // namespace emulators
