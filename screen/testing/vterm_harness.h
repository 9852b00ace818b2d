// For tests: a terminal in memory (libvterm) that reads what a backend
// wrote and shows it back as cells, and a child process run on a real
// pseudo-terminal (by the tests' one runner) whose output that terminal
// reads. Tests compare what a person would see there with the model.
// Linked into tests only.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/model/text_screen.h"
#include "tests/support/child_process.h"

struct VTerm;
struct VTermScreen;

namespace screen::harness {

// A cell as the terminal shows it. Colours are VGA indices 0-15 (the
// terminal's 16 colours and the exact 24-bit VGA colours alike), -1 for the
// terminal's default colour, -2 for any other colour.
struct ShownCell {
    char32_t ch = U' ';
    int fg = -1;
    int bg = -1;
    // The terminal's own palette numbers (0-255) when the colour was set
    // as one of them, else -1: for checking which of its 16 colours came.
    int palette_fg = -1;
    int palette_bg = -1;
    bool reverse = false; // shown in reverse video (fg and bg above are swapped already)
};

class VirtualTerminal {
public:
    VirtualTerminal(int rows, int columns);
    ~VirtualTerminal();
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Column x, row y, both 1-based; an empty cell is a space.
    ShownCell cell(int x, int y) const;
    std::string row_text(int y) const;           // UTF-8, trailing blanks kept
    bool shows(std::string_view text) const;     // on some row
    std::pair<int, int> cursor() const;          // column, row (1-based)
    bool cursor_visible() const { return cursor_visible_; }
    // The cursor's shape as last set: 1 block (the terminal's own), 2
    // underline, 3 bar; and whether it blinks.
    int cursor_shape() const { return cursor_shape_; }
    bool cursor_blinks() const { return cursor_blink_; }
    bool alternate_screen_used() const { return altscreen_used_; }
    int bells() const { return bells_; }
    // Rows that scrolled off the top into the scrollback, oldest first.
    const std::vector<std::string>& scrollback() const { return scrollback_; }
    // What the terminal answered to queries, not yet taken.
    std::string take_replies();

    // Differences between the model and the picture whose top-left cell is
    // at column 1, row `top` of this terminal: "" when every cell shows its
    // CP437 glyph in its colours (a blank's foreground is not compared, no
    // one can see it, and a full block looks the same as a blank in the
    // block's colour), else the first few differences, one a line.
    std::string differences(const TextScreen& model, int top = 1) const;

private:
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_, columns_;
    bool cursor_visible_ = true;
    int cursor_shape_ = 1;
    bool cursor_blink_ = true;
    bool altscreen_used_ = false;
    int bells_ = 0;
    std::vector<std::string> scrollback_;
    std::string replies_;
    friend struct Callbacks;
};

// How a child on a pseudo-terminal ended: its exit status, or the signal
// that killed it.
using ChildEnd = test_support::ChildEnd;

// A child started as the foreground job of a new pseudo-terminal of rows x
// columns (standard input, output and error, and the controlling terminal)
// whose session leader waits for it like a shell. The parent reads its
// output into a VirtualTerminal and answers its queries (unless told not
// to). The child runs in the C.UTF-8 locale, as the terminal is UTF-8,
// unless its environment names another.
class PtyChild {
public:
    // `child` run in a forked process; what it returns is its exit status.
    PtyChild(const std::function<int()>& child, int rows = 25, int columns = 80,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
    // Any spawn, on a terminal of its size (25 x 80 unless it gives one).
    explicit PtyChild(test_support::Spawn spawn);
    ~PtyChild(); // a child still running is killed
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    VirtualTerminal& terminal() { return terminal_; }
    const VirtualTerminal& terminal() const { return terminal_; }

    // Keys typed into the terminal.
    void type(std::string_view bytes);
    // Whether the terminal answers the child's queries (it does by default).
    // While it does not, it keeps its answers to itself; told to answer
    // again, it sends those it kept first, as a slow terminal would.
    void answer_queries(bool answer);
    // A terminal of the test's own answering beside the one in memory (for
    // what that one does not answer): it is given every piece the child
    // writes, and what it returns is typed back, whether the terminal in
    // memory answers or not.
    void also_answer(std::function<std::string(std::string_view written)> answerer) { answerer_ = std::move(answerer); }
    // A signal to the program (SIGCONT continues the session leader too).
    void send_signal(int signal);
    // A signal to the program's whole process group, as `kill -SIG -PGID` sends it.
    void send_signal_to_group(int signal);
    // The program's process, or -1 when it could not be started.
    pid_t program() const { return child_.pid(); }
    // The terminal made a new size (the child gets SIGWINCH).
    void resize(int rows, int columns);

    // True while the program is stopped (SIGTSTP, SIGSTOP) as last seen by a wait.
    bool stopped() const { return child_.stopped(); }

    // Reads the child's output until `seen` holds for the terminal; false
    // when `timeout_ms` passed first or the child ended without it.
    bool wait_until(const std::function<bool(const VirtualTerminal&)>& seen, int timeout_ms = 10000);
    // Reads output until the child ends; none when it is still running after `timeout_ms`.
    std::optional<ChildEnd> wait_end(int timeout_ms = 10000);
    // After the end: reads what still comes (from a process the child left,
    // such as its terminal's guard) until `seen` holds for the terminal and
    // its settings; false when `timeout_ms` passed first.
    bool settle(const std::function<bool(const PtyChild&)>& seen, int timeout_ms = 3000);

    // The terminal's settings and the file status flags of the child's
    // standard input, as they were before the child started and as they are now.
    const termios& settings_before() const { return child_.settings_before(); }
    int flags_before() const { return child_.flags_before(); }
    termios settings_now() const;
    int flags_now() const;

private:
    bool pump(int wait_ms); // false once nothing more can come
    VirtualTerminal terminal_;
    test_support::ChildProcess child_;
    bool answering_ = true;
    std::string kept_replies_;
    std::function<std::string(std::string_view)> answerer_;
};

// The same settings, field by field ("" when equal, else what differs).
std::string settings_differences(const termios& a, const termios& b);

} // namespace screen::harness
