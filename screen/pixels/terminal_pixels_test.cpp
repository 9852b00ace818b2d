// The graphics screen in the terminal: what each kind of output writes
// (sixel, kitty, symbols), that it carries chafa's pixels and our cursor
// moves only, that an unchanged picture writes nothing, the colours chosen
// from the environment, where the picture goes on a terminal of a given
// size, and the device attributes query answered through a pseudo-terminal.
#include "screen/pixels/terminal_pixels.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace screen {
namespace {

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    void set(const char* name, const char* value) {
        // The old value is saved only on the first call for a name, so setting the same variable
        // twice still restores what the test found.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // A null value removes the variable, which lets a test case tell "not set" from "set to
        // something".
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        // Restoring from the destructor also covers a test that an ASSERT leaves early. A variable
        // that did not exist before is removed again rather than left empty.
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A file that collects what a view writes.
class Capture {
public:
    Capture() {
        // The name has to be a writable array, because mkstemp replaces the X's in place. Once
        // unlinked, the file lives only as long as the descriptor, so nothing is left behind in
        // /tmp.
        char name[] = "/tmp/dvanast_pixels_XXXXXX";
        fd_ = ::mkstemp(name);
        ::unlink(name);
    }
    ~Capture() { ::close(fd_); }
    int fd() const { return fd_; }
    // What was written since the last take.
    std::string take() {
        // Seeking to the end gives the total written so far and also leaves the shared file offset
        // there, so the view's next write appends. The pread below takes an explicit offset and
        // does not move it.
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        std::string bytes(static_cast<std::size_t>(end - taken_), '\0');
        if (!bytes.empty()) {
            EXPECT_EQ(::pread(fd_, bytes.data(), bytes.size(), taken_), static_cast<ssize_t>(bytes.size()));
        }
        // If 500 bytes were taken before and the file has grown to 800, this take returns 300 and
        // the next one starts at 800.
        taken_ = end;
        return bytes;
    }

private:
    int fd_ = -1;
    off_t taken_ = 0;
};

// A chart-like picture with a title drawn in pixels.
Framebuffer chart() {
    Framebuffer fb;
    fb.draw_text_at(290, 20, "Rozlohy ostrovov");
    fb.set_fill(1, 5);
    fb.fill_bar(111, 80, 148, 479);
    fb.set_fill(1, 11);
    fb.fill_pie_slice(400, 240, 0, 204, 100);
    return fb;
}

bool contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

// Lists, in order of output, the row of each cursor move to column 1. A move to another column
// does not match, so a picture placed elsewhere would show up as missing rows.
std::vector<int> rows_placed(const std::string& out) {
    std::vector<int> rows;
    static const std::regex place("\x1b\\[([0-9]+);1H");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), place); it != std::sregex_iterator(); ++it)
        rows.push_back(std::stoi((*it)[1]));
    return rows;
}

TEST(TerminalView, EachKindOfOutputCarriesOnlyItsPixelsAndOnlyWhenThePictureChanged) {
    struct Kind {
        const char* name;
        std::string starts_image; // the sequence that opens the picture
    };
    // A sixel image opens with a DCS sequence and a kitty image with an APC one. Symbols have no
    // opening sequence of their own, so the move to row 26, the first row below the 25 text rows,
    // stands in for it.
    const Kind kinds[] = {{"sixel", "\x1bP"}, {"kitty", "\x1b_G"}, {"symbols", "\x1b[26;1H"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Environment env;
        env.set("DVANAST_PIXELS", k.name);
        env.set("TERM", "xterm-256color");
        env.set("COLORTERM", "truecolor");
        Capture out;
        // The input descriptor is needed only while the view is being opened: it is closed
        // straight afterwards, and every later present has to work without it.
        const int in = ::open("/dev/null", O_RDONLY);
        auto view = open_terminal_pixels(core::Settings::from_environment(), {in, out.fd()});
        ::close(in);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->has_own_keys());
        Framebuffer fb = chart();
        view->show(fb);
        const std::string first = out.take();
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(contains(first, k.starts_image));
        // Finding the sequence at offset 0 also proves that no query went out before the picture
        // when the kind is set by the environment.
        EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u) << "a present is one synchronized update";
        EXPECT_TRUE(first.ends_with("\x1b[?2026l"));
        // The title is pixels, never text; no byte of it reaches the terminal.
        EXPECT_FALSE(contains(first, "Rozlohy"));
        EXPECT_FALSE(contains(first, "ostrov"));

        // The same picture drawn again writes nothing; a change writes again.
        fb.draw_text_at(290, 20, "Rozlohy ostrovov");
        view->show(fb);
        EXPECT_EQ(out.take(), "");
        // One changed pixel is the smallest difference there can be, and it must be enough to send
        // the picture again.
        fb.set_pixel(0, 0, 14);
        view->show(fb);
        EXPECT_TRUE(contains(out.take(), k.starts_image));
        view->finish();
        // The picture takes 30 rows from row 26, so row 56 is the first free one, whichever kind
        // of output was used.
        EXPECT_EQ(out.take(), "\x1b[56;1H") << "the cursor goes below the picture";
    }
}

TEST(TerminalView, SymbolsArePlacedRowByRowWithoutLineFeeds) {
    Environment env;
    env.set("DVANAST_PIXELS", "symbols");
    env.set("TERM", "xterm-256color");
    env.set("COLORTERM", "truecolor");
    Capture out;
    auto view = open_terminal_pixels(core::Settings::from_environment(), {-1, out.fd()});
    Framebuffer fb = chart();
    view->show(fb);
    const std::string shown = out.take();
    // A line feed on the bottom row would scroll the terminal and shift the rows already drawn, so
    // each row has to be reached by a cursor move instead.
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    std::vector<int> expected;
    // Rows 26 to 55 are the 30 rows of an 80x30 cell picture. Comparing whole vectors also catches
    // a row that is repeated, skipped or out of order.
    for (int row = 26; row <= 55; ++row) expected.push_back(row);
    EXPECT_EQ(rows_placed(shown), expected);
}

TEST(TerminalView, ColoursFollowWhatTheTerminalHas) {
    struct ColourCase {
        const char* term;
        const char* colorterm;
        bool direct, indexed_256;
    };
    // At most one of the two flags is set in a case. With neither, as for "linux", only the basic
    // 16 colours may be used.
    const ColourCase cases[] = {
        {"xterm-256color", "truecolor", true, false},
        {"xterm-256color", nullptr, false, true},
        {"tmux-256color", nullptr, false, true},
        {"linux", nullptr, false, false},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.colorterm ? " truecolor" : ""));
        Environment env;
        env.set("DVANAST_PIXELS", "symbols");
        env.set("TERM", c.term);
        env.set("COLORTERM", c.colorterm);
        Capture out;
        auto view = open_terminal_pixels(core::Settings::from_environment(), {-1, out.fd()});
        Framebuffer fb = chart();
        view->show(fb);
        const std::string shown = out.take();
        // Magenta 5 is AA00AA: exact in 24-bit colour.
        EXPECT_EQ(contains(shown, "170;0;170"), c.direct);
        // 38 sets the foreground and 48 the background; a following 2 means 24-bit colour and a
        // following 5 an index into 256. Both patterns allow other parameters in front, as in
        // "0;38;2;".
        EXPECT_EQ(std::regex_search(shown, std::regex("\x1b\\[[0-9;]*[34]8;2;")), c.direct);
        EXPECT_EQ(std::regex_search(shown, std::regex("\x1b\\[[0-9;]*[34]8;5;")), c.indexed_256);
        // Codes 30-37 and 40-47 are the eight normal colours, 90-97 and 100-107 their bright
        // forms.
        if (!c.direct && !c.indexed_256) {
            EXPECT_TRUE(std::regex_search(shown, std::regex("\x1b\\[[0-9;]*(3[0-7]|4[0-7]|9[0-7]|10[0-7])m")));
        }
    }
}

// A pseudo-terminal whose far side the test plays.
class Pty {
public:
    Pty(int rows, int columns) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        ::grantpt(master_);
        ::unlockpt(master_);
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
        // Raw mode matters in both directions. Input without a line end can be read at once and is
        // not echoed, and a written line feed arrives as it is instead of as a carriage return and
        // line feed.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(slave_, TIOCSWINSZ, &ws);
        // The thread starts in the constructor's body, when all members exist. Started from the
        // initializer list it could run before mutex_, seen_ and stop_, which are declared after
        // it, had been constructed.
        reader_ = std::thread([this] {
            char buf[4096];
            while (true) {
                pollfd p{master_, POLLIN, 0};
                // The 20 ms timeout lets the loop notice stop_ while the terminal is quiet. The
                // flag is looked at only when nothing is waiting, so output already written is
                // collected first.
                if (::poll(&p, 1, 20) > 0) {
                    const ssize_t n = ::read(master_, buf, sizeof buf);
                    if (n <= 0) break;
                    std::lock_guard lock(mutex_);
                    seen_.append(buf, static_cast<std::size_t>(n));
                } else if (stop_) {
                    break;
                }
            }
        });
    }
    ~Pty() {
        // The thread must have ended before the descriptors are closed, since it polls and reads
        // master_ without a lock.
        stop_ = true;
        reader_.join();
        ::close(slave_);
        ::close(master_);
    }
    int slave() const { return slave_; }
    // Bytes written to the master side become input on the slave side, as if the terminal had sent
    // them. A failed ASSERT here leaves this function only, not the calling test.
    void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // What the program wrote, once `count` ms pass without more.
    std::string seen(int quiet_ms = 100) {
        // Output counts as finished when its size is the same after two looks in a row. Starting
        // from 0 means a silent program costs one pause and gives an empty string. The text
        // returned is everything since the start, not just what is new.
        std::size_t last = 0;
        while (true) {
            ::usleep(static_cast<useconds_t>(quiet_ms) * 1000);
            std::lock_guard lock(mutex_);
            if (seen_.size() == last) return seen_;
            last = seen_.size();
        }
    }
    // The bytes still waiting on the program's side.
    std::string unread() {
        // This consumes the bytes it returns, and gives up after 50 ms without another one.
        std::string rest;
        char ch;
        pollfd p{slave_, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0 && ::read(slave_, &ch, 1) == 1) rest += ch;
        return rest;
    }

private:
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::string seen_;
    std::atomic<bool> stop_{false};
};

TEST(TerminalView, AskTheTerminalWhetherItShowsSixels) {
    struct AnswerCase {
        const char* what;
        std::string typed; // what the terminal has sent before the view asks
        bool sixel;
        std::string left;  // what stays unread after the answer
    };
    // A device attributes answer is a list of numbers between "ESC[?" and "c", and 4 among them
    // means sixel. The numbers must be compared whole: "14;44" contains the digit 4 but not the
    // number. Keys typed before the answer are used up in finding it, while those after it belong
    // to the program.
    const AnswerCase cases[] = {
        {"a VT340-like answer", "\x1b[?63;1;2;4;6;9;15;22c", true, ""},
        {"4 last", "\x1b[?62;4c", true, ""},
        {"no 4", "\x1b[?62;22c", false, ""},
        {"14 is not 4", "\x1b[?14;44c", false, ""},
        {"no answer at all", "", false, ""},
        {"keys after the answer stay", "\x1b[?4cxyz", true, "xyz"},
        {"keys before the answer", "ab\x1b[?62;4c", true, ""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Environment env;
        // With no kind forced and the variables of particular terminals removed, the choice is
        // left to the terminal's answer, wherever the tests are run.
        env.set("DVANAST_PIXELS", nullptr);
        env.set("TERM", "xterm-256color");
        env.set("COLORTERM", "truecolor");
        env.set("KITTY_WINDOW_ID", nullptr);
        env.set("TERM_PROGRAM", nullptr);
        env.set("VTE_VERSION", nullptr);
        env.set("TMUX", nullptr);
        Pty pty(60, 100);
        // The answer is already waiting when the question is asked, so opening the view must not
        // flush the terminal's input.
        pty.type(c.typed);
        auto view = open_terminal_pixels(core::Settings::from_environment(), {pty.slave(), pty.slave()});
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(pty.unread(), c.left);
        Framebuffer fb = chart();
        view->show(fb);
        const std::string out = pty.seen();
        EXPECT_EQ(out.rfind("\x1b[c", 0), 0u) << "the question comes first";
        EXPECT_EQ(contains(out, "\x1bP"), c.sixel);
        // With 60 rows the picture ends at row 55 and fits, so it starts at row 26 both as a sixel
        // image and as symbols.
        EXPECT_EQ(contains(out, "\x1b[26;1H"), true);
    }
}

TEST(TerminalView, AShortTerminalIsScrolledSoThatTheWholePictureShows) {
    struct SizeCase {
        const char* kind;
        int rows, columns;
        int lift;            // line feeds at the bottom row before the picture
        int first_row, last_row;
    };
    // The lift is the last row needed minus the rows there are. In 40 rows, 55 - 40 = 15, and the
    // picture starts at 26 - 15 = 11. In 24 rows and 60 columns the height shrinks to 22 cells (60
    // * 30 / 80, rounded down), so it would end at row 47: the lift is 23 and the first row 3.
    const SizeCase cases[] = {
        {"symbols", 60, 100, 0, 26, 55},  // room below the text screen
        {"symbols", 40, 100, 15, 11, 40}, // 80x30 cells in 40 rows
        {"symbols", 24, 60, 23, 3, 24},   // 60 columns: 60x22 cells
        {"sixel", 40, 100, 15, 11, 11},   // an image starts at one row
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " in " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
        Environment env;
        env.set("DVANAST_PIXELS", c.kind);
        env.set("TERM", "xterm-256color");
        env.set("COLORTERM", "truecolor");
        Pty pty(c.rows, c.columns);
        auto view = open_terminal_pixels(core::Settings::from_environment(), {pty.slave(), pty.slave()});
        Framebuffer fb = chart();
        view->show(fb);
        const std::string out = pty.seen();
        // A line feed scrolls only on the bottom row, so the cursor goes there first. Without a
        // lift the string is empty, and the synchronized update must be the very first output.
        const std::string lift = c.lift ? "\x1b[" + std::to_string(c.rows) + ";1H" + std::string(static_cast<std::size_t>(c.lift), '\n') : "";
        EXPECT_EQ(out.rfind(lift + "\x1b[?2026h", 0), 0u);
        // The lift is cut off because its own move to the bottom row would otherwise be counted as
        // a row of the picture.
        const std::vector<int> rows = rows_placed(out.substr(lift.size()));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), c.first_row);
        EXPECT_EQ(rows.back(), c.last_row);
        // With the first and last row already checked, the count shows that no row between them is
        // missing or placed twice.
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.last_row - c.first_row + 1));
    }
}

} // namespace
} // namespace screen
