// Every process is started with fork and exec on arguments and an
// environment made before the fork (no shell between), and stopped by its
// process id. The Wayland compositor refuses to run as root, so under root
// it runs as nobody, in a folder handed to nobody.
#include "tests/emulators/terminal_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "screen/testing/x_server.h"

namespace emulators {
namespace {

namespace fs = std::filesystem;

// Used as user and as group when the folder is handed over; it must agree with the ids written out
// as text in spawn's setpriv arguments.
constexpr uid_t nobody = 65534;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The emulator's arguments before the command it runs.
std::vector<std::string> emulator_arguments(const std::string& id, const fs::path& folder) {
    // The shell and its script are appended straight after these words, so a list has to end where
    // the emulator expects a command: after -e or -x for most, after the plain options for kitty
    // and foot.
    const std::string f = folder.string();
    if (id == "xterm") return {"xterm", "-geometry", "80x25+0+0", "-e"};
    if (id == "xterm-vt340") return {"xterm", "-ti", "vt340", "-geometry", "80x25+0+0", "-e"};
    if (id == "kitty")
        return {"kitty", "--config", "NONE", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
                "-o", "remember_window_size=no"};
    if (id == "alacritty")
        return {"alacritty", "--config-file", f + "/alacritty.yml", "-o", "window.dimensions.columns=80", "-o",
                "window.dimensions.lines=25", "-e"};
    if (id == "konsole")
        return {"konsole", "--separate", "--nofork", "--hide-menubar", "--hide-tabbar", "-p", "TerminalColumns=80",
                "-p", "TerminalRows=25", "-e"};
    if (id == "urxvt") return {"urxvt", "-geometry", "80x25+0+0", "+sb", "-e"};
    if (id == "st") return {"stterm", "-g", "80x25+0+0", "-e"};
    if (id == "xfce4-terminal")
        return {"xfce4-terminal", "--disable-server", "--geometry", "80x25+0+0", "--hide-menubar", "--hide-toolbar",
                "--hide-scrollbar", "-x"};
    if (id == "zutty") return {"zutty", "-geometry", "80x25", "-e"};
    if (id == "mlterm") return {"mlterm", "-g", "80x25+0+0", "--sb=false", "-e"};
    if (id == "foot") return {"foot", "-W", "80x25"};
    if (id == "tmux")
        return {"xterm", "-geometry", "80x25+0+0", "-e", "tmux", "-S", f + "/tmux.socket", "-f", f + "/tmux.conf",
                "new-session"};
    if (id == "screen") return {"xterm", "-geometry", "80x25+0+0", "-e", "screen", "-S", "matrix"};
    // An unknown id adds nothing, which leaves the constructor with just the shell and its script.
    return {};
}

// Files of the terminal's own configuration, as a user has them: none
// where the defaults are what a new user gets.
void write_configuration(const std::string& id, const fs::path& folder) {
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before any emulator is started.
    if (id == "alacritty") std::ofstream(folder / "alacritty.yml") << "# the defaults\n";
    // The status line would take the 25th row from the program.
    if (id == "tmux") std::ofstream(folder / "tmux.conf") << "set -g status off\n";
    // Debian's own settings (bce off among them) stay; only the notice
    // that waits for a key at the start goes.
    if (id == "screen") std::ofstream(folder / ".screenrc") << "startup_message off\n";
    // The last line of sway.conf names launch.sh, which the constructor writes later but still
    // before it starts sway.
    if (id == "foot") {
        fs::create_directories(folder / ".config" / "foot");
        // Borderless and at the top left, so the screenshot is the terminal's.
        std::ofstream(folder / "sway.conf") << "xwayland disable\n"
                                               "output HEADLESS-1 mode 1024x768 bg #000000 solid_color\n"
                                               "default_border none\n"
                                               "default_floating_border none\n"
                                               "for_window [app_id=\".*\"] floating enable, move position 0 0\n"
                                               "exec sh "
                                            << (folder / "launch.sh").string() << "\n";
    }
}

// What spawn needs to start one process. The environment is the whole of what the process gets,
// not an addition to the caller's.
struct Spawned {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string cwd;
    std::string output; // a file for standard output and error; "" for /dev/null
    bool as_nobody = false;
};

// Returns the child's process id, or -1 when fork fails. A command that cannot be run still gives
// an id: that child ends at once with status 127.
pid_t spawn(const Spawned& s) {
    std::vector<std::string> args = s.argv;
    if (s.as_nobody) {
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    // These lists point into the strings of args and env, so neither may change from here to the
    // exec. Each ends in a null pointer, as exec requires.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = s.env;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string output = s.output.empty() ? "/dev/null" : s.output;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0); // a group of its own: the end stops its helpers too
        const int in = ::open("/dev/null", O_RDONLY);
        // Standard output and error share this one open file, so their messages stand in the log
        // in the order they were written.
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // Status 126 tells a folder that could not be entered from a command that could not be
        // run, 127.
        if (!s.cwd.empty() && ::chdir(s.cwd.c_str()) != 0) ::_exit(126);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Ends a process and its group, politely first, and reaps it. The group gets the signal through
// the negative id; the second kill reaches a child that has not yet made its group. Afterwards pid
// is -1, so another call does nothing.
void stop(pid_t& pid) {
    // This guard matters: kill with 0 would signal the caller's own group, and with -1 every
    // process it may signal.
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    // Up to 100 waits of 20 ms, so about 2 s to end by itself before SIGKILL, which cannot be
    // ignored.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        pause_ms(20);
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// The caller has checked that four bytes stand at this offset. The bytes pass through unsigned
// char so that one above 7F is not sign-extended: 00 00 04 00 gives 1024.
std::uint32_t big_endian(const std::string& s, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(s[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(s[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(s[at + 2])} << 8) | static_cast<unsigned char>(s[at + 3]);
}

// How far a masked channel must move right to start at bit 0: the mask 00FF0000 gives 16, 000000FF
// gives 0.
int lowest_bit(std::uint32_t mask) {
    int shift = 0;
    while (shift < 32 && !(mask & (1u << shift))) ++shift;
    return shift;
}

// xwd's dump of a true-colour screen: its header big-endian, its pixels of
// 4 bytes, or of 3 (as Xvfb dumps them once kitty runs on it), in the byte
// order it names.
std::optional<screen::Image> read_xwd(const std::string& d) {
    // The last field read below starts at offset 76 and is 4 bytes long, so 100 bytes cover the
    // header fields used here.
    if (d.size() < 100) return std::nullopt;
    const std::uint32_t header_size = big_endian(d, 0), width = big_endian(d, 16), height = big_endian(d, 20),
                        byte_order = big_endian(d, 28), bits_per_pixel = big_endian(d, 44),
                        bytes_per_line = big_endian(d, 48), red_mask = big_endian(d, 56),
                        green_mask = big_endian(d, 60), blue_mask = big_endian(d, 64), colours = big_endian(d, 76);
    // The limit of 8192 a side also keeps the sizes computed from a damaged header within reason:
    // at most 8192 x 8192 x 3 bytes for the image.
    if ((bits_per_pixel != 32 && bits_per_pixel != 24) || width == 0 || height == 0 || width > 8192 || height > 8192) return std::nullopt;
    const std::uint32_t bytes = bits_per_pixel / 8;
    // The pixels come after the header, whose stated size includes the window's name, and after
    // the colour table of 12 bytes an entry.
    const std::size_t start = header_size + std::size_t{colours} * 12;
    if (d.size() < start + std::size_t{bytes_per_line} * height) return std::nullopt;
    screen::Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(std::size_t{width} * height * 3);
    const int rs = lowest_bit(red_mask), gs = lowest_bit(green_mask), bs = lowest_bit(blue_mask);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are stepped by the dump's own line length, not by width times pixel size,
            // because a line may end in padding.
            const auto* p = reinterpret_cast<const unsigned char*>(d.data() + start + std::size_t{y} * bytes_per_line +
                                                                   std::size_t{x} * bytes);
            std::uint32_t v = 0;
            // Puts the pixel together lowest byte first, whichever way the dump stores it. With
            // byte order 0 the bytes 10 20 30 00 give 00302010; otherwise they are taken from the
            // last to the first and give 10203000.
            for (std::uint32_t b = 0; b < bytes; ++b) v |= std::uint32_t{p[byte_order == 0 ? b : bytes - 1 - b]} << (8 * b);
            const std::size_t i = (std::size_t{y} * width + x) * 3;
            // With the red mask 00FF0000, the value 00302010 leaves 00300000, and the shift by 16
            // makes it 30.
            image.rgb[i] = static_cast<std::uint8_t>((v & red_mask) >> rs);
            image.rgb[i + 1] = static_cast<std::uint8_t>((v & green_mask) >> gs);
            image.rgb[i + 2] = static_cast<std::uint8_t>((v & blue_mask) >> bs);
        }
    return image;
}

// A binary PPM (P6, 8 bits a channel) as grim writes it.
std::optional<screen::Image> read_ppm(const std::string& d) {
    std::size_t at = 0;
    // Returns the next word of the header and leaves the position on the blank that ended it; at
    // the end of the data it returns an empty string.
    auto field = [&]() -> std::string {
        while (at < d.size() && std::isspace(static_cast<unsigned char>(d[at]))) ++at;
        const std::size_t from = at;
        while (at < d.size() && !std::isspace(static_cast<unsigned char>(d[at]))) ++at;
        return d.substr(from, at - from);
    };
    if (field() != "P6") return std::nullopt;
    // The order of the two calls is certain, as each variable is initialised in full before the
    // next: the width comes first in the file.
    const int width = std::atoi(field().c_str()), height = std::atoi(field().c_str());
    // atoi turns a missing or unreadable number into 0, which is refused here.
    if (field() != "255" || width <= 0 || height <= 0) return std::nullopt;
    ++at; // the one blank after the maximum
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    // For 1024x768 the pixels take 2359296 bytes. A picture cut short is refused; bytes after the
    // last pixel are ignored.
    if (d.size() < at + size) return std::nullopt;
    screen::Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + size));
    return image;
}

// Looks for an executable of this name in each folder of PATH, without starting anything. Empty
// entries are passed over, and an unset PATH finds nothing.
bool on_path(const char* tool) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
        // Without a colon this was the last folder; the erase below relies on there being one.
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    return false;
}

} // namespace

// The ids here are the ones that emulator_arguments, write_configuration and the constructor
// compare with, so a new terminal needs its branch there too.
const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> all = {
        {"xterm", "xterm", "xterm", Display::x11, {"xterm"}},
        {"xterm-vt340", "xterm -ti vt340", "xterm", Display::x11, {"xterm"}},
        {"kitty", "kitty", "kitty", Display::x11, {"kitty"}},
        {"alacritty", "Alacritty", "alacritty", Display::x11, {"alacritty"}},
        {"konsole", "Konsole", "konsole", Display::x11, {"konsole"}},
        {"urxvt", "rxvt-unicode", "rxvt-unicode", Display::x11, {"urxvt"}},
        {"st", "st", "stterm", Display::x11, {"stterm"}},
        {"xfce4-terminal", "xfce4-terminal (VTE)", "xfce4-terminal", Display::x11, {"xfce4-terminal"}},
        {"zutty", "Zutty", "zutty", Display::x11, {"zutty"}},
        {"mlterm", "mlterm", "mlterm", Display::x11, {"mlterm"}},
        {"foot", "foot (in sway)", "foot", Display::wayland, {"foot", "sway", "grim", "wtype", "setpriv"}},
        {"tmux", "tmux in xterm", "tmux", Display::x11, {"xterm", "tmux"}},
        {"screen", "GNU screen in xterm", "screen", Display::x11, {"xterm", "screen"}},
    };
    return all;
}

// The pointer goes into the static list and stays valid for the rest of the program; an unknown id
// gives null.
const Terminal* find_terminal(const std::string& id) {
    for (const Terminal& t : terminals())
        if (id == t.id) return &t;
    return nullptr;
}

// An empty answer means that the terminal can run; otherwise it names the first tool not found.
std::string missing_for(const Terminal& terminal) {
    // A copy, so that the X11 tools added next do not end up in the shared list. The Wayland entry
    // names its helpers itself.
    std::vector<const char*> tools = terminal.tools;
    if (terminal.display == Display::x11) tools.insert(tools.end(), {"Xvfb", "xdotool", "xwd"});
    for (const char* tool : tools)
        if (!on_path(tool))
            return std::string(tool) + " is not installed (scripts/setup installs it; the terminal's package is " +
                   terminal.package + ")";
    return "";
}

// Prepares the folder, then the environment, then the display, and starts the emulator last
// because it needs all three. A display that does not come up is noted in failure_ instead of
// thrown, and screenshot and type give up when they find it set.
TerminalRun::TerminalRun(const Terminal& terminal, const std::string& script, const fs::path& folder)
    : terminal_(terminal), folder_(folder), runtime_(folder / "runtime") {
    const std::string id = terminal.id;
    const bool root = ::geteuid() == 0;
    const bool wayland = terminal.display == Display::wayland;
    fs::create_directories(runtime_);
    // A runtime folder is expected to be open to its owner alone, whatever the umask made of it.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(folder / "inner.sh") << script;
    write_configuration(id, folder);

    // Built from nothing but PATH, so the caller's own TERM, DISPLAY and settings cannot change
    // what the emulator shows.
    std::vector<std::string> env = {
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        "HOME=" + folder.string(),
        "USER=matrix",
        "LC_ALL=C.UTF-8",
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "XDG_CONFIG_HOME=" + (folder / ".config").string(),
        "XDG_CACHE_HOME=" + (folder / ".cache").string(),
        "XDG_DATA_HOME=" + (folder / ".local" / "share").string(),
        "TMPDIR=" + folder.string(),
        // kitty, alacritty and zutty draw with OpenGL: in software here.
        "LIBGL_ALWAYS_SOFTWARE=1",
    };
    // GNU screen refuses a socket folder that others can enter. run_tool names the same folder, so
    // that the later quit finds this session.
    if (id == "screen") {
        fs::create_directories(folder / "screens");
        fs::permissions(folder / "screens", fs::perms::owner_all, fs::perm_options::replace);
        env.push_back("SCREENDIR=" + (folder / "screens").string());
    }

    std::vector<std::string> argv = emulator_arguments(id, folder);
    // The script goes in as a file, so its text needs no quoting on the way through the emulator.
    argv.insert(argv.end(), {"sh", (folder / "inner.sh").string()});

    if (!wayland) {
        auto x = std::make_unique<screen::harness::XServer>("1024x768x24");
        if (x->display().empty()) {
            failure_ = "Xvfb did not start";
            return;
        }
        // Read before the move, which leaves x empty.
        display_ = x->display();
        x_server_ = std::move(x);
        env.push_back("DISPLAY=" + display_);
        emulator_ = spawn({argv, env, folder.string(), (folder / "emulator.log").string(), false});
        return;
    }

    // sway, headless, starts foot itself (launch.sh) and shows it at the top left.
    std::string launch = "exec";
    // Each word is quoted for the shell that sway starts, which gives a line such as exec 'foot'
    // '-W' '80x25' 'sh' and the script's path. This holds for words without a single quote in
    // them.
    for (const std::string& a : argv) launch += " '" + a + "'";
    std::ofstream(folder / "launch.sh") << launch << "\n";
    env.insert(env.end(), {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1"});
    if (root) {
        // Handing over comes after the last file is written: one made later would belong to root.
        // The walk covers what is in the folder, and the folder itself follows.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) ::chown(entry.path().c_str(), nobody, nobody);
        ::chown(folder.c_str(), nobody, nobody);
    }
    // Only the compositor is kept here, in server_; foot is started by sway and has no process id
    // of its own in this object.
    server_ = spawn({{"sway", "-c", (folder / "sway.conf").string()}, env, folder.string(),
                     (folder / "compositor.log").string(), root});
    // Up to 300 looks, 100 ms apart, for the socket. It shows that the compositor is up, not yet
    // that foot has its window.
    for (int i = 0; i < 300 && display_.empty(); ++i) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(runtime_, ignored)) {
            const std::string name = entry.path().filename();
            // Accepts a socket such as wayland-1 and passes over its lock file wayland-1.lock,
            // which has a dot.
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = name;
        }
        if (display_.empty()) pause_ms(100);
    }
    if (display_.empty()) failure_ = "the compositor made no Wayland socket within 30 s";
}

// Works from the inside out: the multiplexer's server first, while its socket can still be
// reached, then the emulator, then the display it draws on.
TerminalRun::~TerminalRun() {
    // tmux and GNU screen keep a server of their own past their terminal.
    if (std::string(terminal_.id) == "tmux")
        run_tool({"tmux", "-S", (folder_ / "tmux.socket").string(), "kill-server"});
    if (std::string(terminal_.id) == "screen") run_tool({"screen", "-S", "matrix", "-X", "quit"});
    stop(emulator_);
    stop(server_);
    x_server_.reset();
}

// Runs one helper against this terminal's display and waits for it. Returns its exit status, 127
// when it could not be run, or -1 when the pipe or fork failed or a signal ended it. Output is
// handed over whatever the exit status, so callers check that first.
int TerminalRun::run_tool(const std::vector<std::string>& argv, std::string* out) const {
    std::vector<std::string> env = {std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
                                    "HOME=" + folder_.string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                                    "SCREENDIR=" + (folder_ / "screens").string()};
    env.push_back(terminal_.display == Display::x11 ? "DISPLAY=" + display_ : "WAYLAND_DISPLAY=" + display_);
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::vector<std::string> args = argv;
    std::vector<char*> a, e;
    for (std::string& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Error messages are dropped so that they cannot mix with the picture bytes on standard
        // output.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(fds[1], 1);
        ::dup2(null, 2);
        ::close(fds[0]);
        ::execvpe(a[0], a.data(), e.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now, or the reading would never meet its
    // end. Reading comes before waitpid because a screenshot of 1024x768 at 4 bytes a pixel is
    // 3145728 bytes, more than a pipe normally holds: the tool would block on writing while we
    // waited for it.
    std::string got;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // A failed fork is noticed only here; until then the loop has simply met the end of a pipe
    // without a writer.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (out) *out = std::move(got);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Null stands for a display that did not start, a tool that failed or a dump that could not be
// read, so a caller that polls can simply try again.
std::optional<screen::Image> TerminalRun::screenshot() {
    if (!failure_.empty()) return std::nullopt;
    std::string bytes;
    if (terminal_.display == Display::x11) {
        if (run_tool({"xwd", "-root", "-silent"}, &bytes) != 0) return std::nullopt;
        return read_xwd(bytes);
    }
    if (run_tool({"grim", "-t", "ppm", "-"}, &bytes) != 0) return std::nullopt;
    return read_ppm(bytes);
}

std::string TerminalRun::x_window() {
    // Alone on its server with no window manager: the one mapped top-level
    // window with a class is the terminal's.
    if (window_.empty()) {
        // An answer is kept for later calls; while there is no window yet it stays empty and the
        // next call searches again. The class "." is a pattern that matches any character.
        std::string out;
        if (run_tool({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--class", "."}, &out) == 0)
            window_ = out.substr(0, out.find('\n'));
    }
    return window_;
}

// Sends the keys in one run of the tool, in their order. True means that the tool ended well, not
// that the program in the terminal has read them yet.
bool TerminalRun::type(const std::vector<std::string>& keys) {
    if (!failure_.empty() || keys.empty()) return false;
    std::vector<std::string> argv;
    if (terminal_.display == Display::x11) {
        // Under Xvfb with no window manager the terminals take keys only as
        // presses of the keyboard (XTEST) into the focused window.
        const std::string window = x_window();
        if (window.empty()) return false;
        // The focus comes before the keys in the same command, and --sync holds them back until
        // the window has it.
        argv = {"xdotool", "windowfocus", "--sync", window, "key", "--delay", "40"};
        argv.insert(argv.end(), keys.begin(), keys.end());
    } else {
        // A key right after wtype hands its keymap over can be lost: it waits a little first.
        argv = {"wtype", "-s", "200", "-d", "40"};
        // Each key is a name with its own -k: x and Return become -k x -k Return.
        for (const std::string& k : keys) argv.insert(argv.end(), {"-k", k});
    }
    return run_tool(argv) == 0;
}

} // namespace emulators
