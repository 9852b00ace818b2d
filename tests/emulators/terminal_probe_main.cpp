// terminal_probe: a test tool run inside a terminal emulator before the
// programs, for the terminal matrix. It asks the terminal every question
// the layer could ask (and a few it could use), notes the answers and how
// long each took, then paints a calibration screen for the matrix to take a
// screenshot of, and clears it again once told to go on.
//
//   terminal_probe REPORT FOLDER
//
// REPORT gets one line a question, "NAME<TAB>MS<TAB>ANSWER" (the answer
// escaped: ESC as \e, other control bytes as \xHH; MS -1 when only the
// closing question came back), then "env NAME=value" for the variables that
// name terminals, "terminfo NAME yes|no" for bce, RGB and Tc of TERM's entry,
// and "TIOCGWINSZ ROWSxCOLUMNS WIDTHxHEIGHT".
//
// The calibration screen: all 80x25 cells in the terminal's own magenta
// (SGR 45) written out as blanks, so the matrix finds the text area and the
// cell size; then in blue (SGR 44) row 1's first 10 cells erased with ECH
// and row 2's last 10 with EL, so that it sees whether this terminal erases
// in the current colour, beside row 3's first 10 written as blue blanks and
// its next 10 as blanks in the terminal's own colours. FOLDER/calibrated is
// made once it is painted; the probe waits (60 s at most) for FOLDER/go,
// then clears the screen in the terminal's own colours and ends.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Bytes from the terminal: at least one, or none when `ms` pass first.
std::string read_some(int ms) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return "";
    char buf[512];
    const ssize_t n = ::read(0, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

struct Answer {
    std::string bytes;
    long ms = -1; // until the first byte of the answer itself; -1: none came
};

// A question's answer: the question is followed by the primary device
// attributes question, which every terminal answers, so that one it
// ignores costs no timeout. That closing answer is cut off, except for the
// empty question, whose answer it is.
Answer ask(const std::string& question) {
    const auto start = Clock::now();
    write_all(question + "\x1b[c");
    const std::regex attributes("\\x1b\\[\\?[0-9;]*c");
    std::string got;
    std::smatch m;
    long first = -1;
    const auto end = start + std::chrono::seconds(3);
    while (!std::regex_search(got, m, attributes) && Clock::now() < end) {
        const std::string more = read_some(100);
        if (!more.empty() && first < 0)
            first = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        got += more;
    }
    if (m.empty()) return {got, got.empty() ? -1 : first};
    if (question.empty()) return {m.str(), first};
    std::string before = got.substr(0, static_cast<std::size_t>(m.position()));
    return {before, before.empty() ? -1 : first};
}

std::string escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c >= 0x7f || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Whether TERM's terminfo entry has the boolean capability `name` (infocmp
// lists booleans as "name," on a line of their own with -1).
bool terminfo_flag(const std::string& term, const std::string& name) {
    if (term.empty()) return false;
    const std::string command = "infocmp -1 -x '" + term + "' 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
        std::size_t start = s.find_first_not_of(" \t");
        if (start != std::string::npos && s.substr(start) == name + ",") found = true;
    }
    ::pclose(p);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: terminal_probe REPORT FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    std::ofstream report(argv[1]);

    termios saved{};
    if (::tcgetattr(0, &saved) != 0) return 3;
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);

    const struct {
        const char* name;
        std::string question;
    } questions[] = {
        {"DA1", ""},
        {"DA2", "\x1b[>c"},
        {"XTVERSION", "\x1b[>0q"},
        {"DECRQSS-24bit", "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\"},
        {"DECRQSS-256", "\x1b[0;38;5;123m\x1bP$qm\x1b\\"},
        {"DECRQSS-11-parameters", "\x1b[0;38;2;170;85;0;48;2;0;0;170m\x1bP$qm\x1b\\"},
        {"XTGETTCAP-colors", "\x1b[0m\x1bP+q636f6c6f7273\x1b\\"},
        {"XTGETTCAP-RGB", "\x1bP+q524742\x1b\\"},
        {"XTGETTCAP-Tc", "\x1bP+q5463\x1b\\"},
        {"OSC-4-palette-6", "\x1b]4;6;?\x1b\\"},
        {"OSC-10-foreground", "\x1b]10;?\x1b\\"},
        {"OSC-11-background", "\x1b]11;?\x1b\\"},
        // Palette entry 6 set to VGA brown, read back, then reset.
        {"OSC-4-set-6", "\x1b]4;6;rgb:aa/55/00\x1b\\\x1b]4;6;?\x1b\\"},
        {"OSC-104-reset-6", "\x1b]104;6\x1b\\\x1b]4;6;?\x1b\\"},
        {"CSI-14t-window", "\x1b[14t"},
        {"CSI-16t-cell", "\x1b[16t"},
        {"CSI-18t-cells", "\x1b[18t"},
        {"XTSMGRAPHICS-geometry", "\x1b[?2;1;0S"},
        {"XTSMGRAPHICS-registers", "\x1b[?1;1;0S"},
        {"kitty-graphics", "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"},
        {"DECRQM-2026-synchronized", "\x1b[?2026$p"},
    };
    for (const auto& q : questions) {
        const Answer a = ask(q.question);
        report << q.name << '\t' << a.ms << '\t' << escaped(a.bytes) << '\n';
    }
    for (const char* name : {"TERM", "COLORTERM", "TERM_PROGRAM", "VTE_VERSION", "KITTY_WINDOW_ID", "MLTERM",
                             "KONSOLE_VERSION", "ALACRITTY_SOCKET", "ALACRITTY_LOG", "TMUX", "STY"}) {
        if (const char* v = std::getenv(name)) report << "env " << name << '=' << v << '\n';
    }
    const char* term = std::getenv("TERM");
    for (const char* flag : {"bce", "RGB", "Tc"})
        report << "terminfo " << flag << ' ' << (terminfo_flag(term ? term : "", flag) ? "yes" : "no") << '\n';
    winsize ws{};
    ::ioctl(1, TIOCGWINSZ, &ws);
    report << "TIOCGWINSZ " << ws.ws_row << 'x' << ws.ws_col << ' ' << ws.ws_xpixel << 'x' << ws.ws_ypixel << std::endl;

    std::string paint = "\x1b[?25l\x1b[0;45m";
    for (int row = 1; row <= 25; ++row) paint += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
    paint += "\x1b[0;44m\x1b[1;1H\x1b[10X\x1b[2;71H\x1b[K\x1b[3;1H" + std::string(10, ' ') + "\x1b[0m" +
             std::string(10, ' ') + "\x1b[25;80H";
    write_all(paint);
    std::ofstream(folder / "calibrated") << "painted\n";
    for (int i = 0; i < 600 && !std::filesystem::exists(folder / "go"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    write_all("\x1b[0m\x1b[H\x1b[2J\x1b[?25h");
    ::tcsetattr(0, TCSANOW, &saved);
    return report ? 0 : 1;
}
