// The test terminal: libvterm keeps the cells, the scrollback and the
// alternate screen (turned on, so a program that wipes its picture at the
// end is caught), and the pseudo-terminal child feeds it.
#include "screen/testing/vterm_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <sstream>

#include "screen/codec/utf8.h"
#include "screen/model/cp437.h"
#include "screen/model/palette.h"

namespace screen::harness {

namespace {

using codec::utf8;

// The terminal's 16 colours are numbered red-green-blue, VGA's blue-green-red.
constexpr int ansi_to_vga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA number of a terminal colour, -1 for the terminal's default and -2 for a colour outside
// the 16. Default is tested first because it is a flag beside the colour's kind. Index 1 gives 4,
// and index 9 gives 8 + ansi_to_vga[1] = 12.
int vga_index(const VTermColor& c, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        int i = c.indexed.idx;
        if (i < 8) return ansi_to_vga[i];
        if (i < 16) return 8 + ansi_to_vga[i - 8];
        return -2;
    }
    // A direct colour must equal a palette entry exactly; a near match counts as -2.
    for (int i = 0; i < 16; ++i) {
        const Rgb& p = vga_palette[static_cast<std::size_t>(i)];
        if (p.r == c.rgb.red && p.g == c.rgb.green && p.b == c.rgb.blue) return i;
    }
    return -2;
}

// An empty cell has 0 as its first character and becomes a space, so columns keep their places.
// Only the first code point of a cell is taken, without combining marks.
std::string row_of(const VTermScreenCell* cells, int n) {
    std::string row;
    for (int i = 0; i < n; ++i) row += utf8(cells[i].chars[0] ? cells[i].chars[0] : U' ');
    return row;
}

} // namespace

// libvterm is a C library, so these are static functions that get their VirtualTerminal back
// through `user`, the `this` given in the constructor.
struct Callbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* t = static_cast<VirtualTerminal*>(user);
        // Set and not cleared here: leaving the alternate screen again does not hide that it was
        // used.
        if (prop == VTERM_PROP_ALTSCREEN && val->boolean) t->altscreen_used_ = true;
        if (prop == VTERM_PROP_CURSORVISIBLE) t->cursor_visible_ = val->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) t->cursor_shape_ = val->number;
        if (prop == VTERM_PROP_CURSORBLINK) t->cursor_blink_ = val->boolean;
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<VirtualTerminal*>(user)->bells_;
        return 1;
    }
    // Called with a line that scrolls off the top; it is kept as text, without its colours.
    static int sb_pushline(int cols, const VTermScreenCell* cells, void* user) {
        static_cast<VirtualTerminal*>(user)->scrollback_.push_back(row_of(cells, cols));
        return 1;
    }
    // Replies to the program's queries are only collected here; take_replies hands them on.
    static void output(const char* s, std::size_t len, void* user) {
        static_cast<VirtualTerminal*>(user)->replies_.append(s, len);
    }
};

namespace {
// The entries go by position in libvterm's struct. libvterm keeps the pointer, so the table must
// outlive every terminal. With the last entry (sb_popline) null, lines do not come back from the
// scrollback when the screen grows.
const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, &Callbacks::settermprop, &Callbacks::bell, nullptr, &Callbacks::sb_pushline, nullptr,
};
} // namespace

// The callbacks are set before the reset, so that the cursor properties the reset announces reach
// the members. libvterm holds `this`, so the object must stay at its address while vt_ lives.
VirtualTerminal::VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Callbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

// Frees the screen as well, which belongs to vt_.
VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

void VirtualTerminal::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

// rows_ and columns_ bound what cell() will read, so they must change together with libvterm's own
// size.
void VirtualTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    vterm_screen_flush_damage(screen_);
}

// x and y count from 1, libvterm's row and column from 0: cell(3, 1) reads row 0, column 2.
// Outside the terminal the result is a default ShownCell.
ShownCell VirtualTerminal::cell(int x, int y) const {
    VTermScreenCell c{};
    ShownCell out;
    if (x < 1 || x > columns_ || y < 1 || y > rows_) return out;
    vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &c);
    out.ch = c.chars[0] ? c.chars[0] : U' ';
    out.fg = vga_index(c.fg, false);
    out.bg = vga_index(c.bg, true);
    // Keeps the index as the program chose it, since vga_index gives the same number for an
    // indexed colour and the equal direct colour.
    if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) out.palette_fg = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) out.palette_bg = c.bg.indexed.idx;
    // libvterm reports the colours as set, before reversing; they are swapped here so that fg and
    // bg are what the eye sees.
    if (c.attrs.reverse) {
        out.reverse = true;
        std::swap(out.fg, out.bg);
        std::swap(out.palette_fg, out.palette_bg);
    }
    return out;
}

// Searches row by row, so a text wrapped onto the next row is not found.
bool VirtualTerminal::shows(std::string_view text) const {
    for (int y = 1; y <= rows_; ++y)
        if (row_text(y).find(text) != std::string::npos) return true;
    return false;
}

// Trailing blanks stay. The result is UTF-8, so a byte offset in it is not a column once a glyph
// takes more than one byte.
std::string VirtualTerminal::row_text(int y) const {
    std::string row;
    for (int x = 1; x <= columns_; ++x) row += utf8(cell(x, y).ch);
    return row;
}

// Column first, then row, both counted from 1 as in cell().
std::pair<int, int> VirtualTerminal::cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return {p.col + 1, p.row + 1};
}

// The swap leaves the store empty, so each reply is handed out once.
std::string VirtualTerminal::take_replies() {
    std::string r;
    r.swap(replies_);
    return r;
}

// `top` is the terminal row where the model's row 1 should stand: with top 3, model row 2 is
// compared with terminal row 4. An empty result means that no cell differs.
std::string VirtualTerminal::differences(const TextScreen& model, int top) const {
    std::ostringstream out;
    int shown = 0;
    for (int y = 1; y <= TextScreen::rows; ++y) {
        for (int x = 1; x <= TextScreen::columns; ++x) {
            const Cell& m = model.at(x, y);
            ShownCell s = cell(x, top + y - 1);
            char32_t glyph = cp437_to_unicode(m.ch);
            bool blank = glyph == U' ';
            // The foreground of a blank cannot be seen, so it may differ.
            bool same = s.ch == glyph && s.bg == m.bg && (blank || s.fg == m.fg);
            // A full block (219) looks the same as a space whose background is the block's
            // foreground, so either way of drawing it passes.
            if (m.ch == 219 && s.ch == U' ' && s.bg == m.fg) same = true;
            if (same) continue;
            // Every difference is counted but only the first five are described: 8 differing cells
            // give five lines, then "... 8 cells differ".
            if (shown++ < 5) {
                out << "column " << x << " row " << y << ": model U+" << std::hex << static_cast<unsigned>(glyph)
                    << std::dec << " fg " << int(m.fg) << " bg " << int(m.bg) << ", terminal U+" << std::hex
                    << static_cast<unsigned>(s.ch) << std::dec << " fg " << s.fg << " bg " << s.bg << "\n";
            }
        }
    }
    if (shown > 5) out << "... " << shown << " cells differ\n";
    return out.str();
}

// The child.

namespace {

// LC_ALL and LC_CTYPE take precedence over LANG, so they are listed without a value beside it. The
// defaults go in front to let the spawn's own entries follow them.
test_support::Spawn with_terminal(test_support::Spawn spawn) {
    if (!spawn.terminal) spawn.terminal = test_support::TerminalSize{};
    // The terminal is UTF-8; an environment of the spawn's own comes after.
    spawn.environment.insert(spawn.environment.begin(),
                             {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "C.UTF-8"}});
    return spawn;
}

test_support::Spawn routine_spawn(const std::function<int()>& child, int rows, int columns,
                                  const std::vector<std::pair<std::string, std::string>>& environment) {
    test_support::Spawn spawn{.routine = child, .terminal = test_support::TerminalSize{rows, columns}};
    for (const auto& [name, value] : environment) spawn.environment.emplace_back(name, value);
    return spawn;
}

} // namespace

PtyChild::PtyChild(const std::function<int()>& child, int rows, int columns,
                   const std::vector<std::pair<std::string, std::string>>& environment)
    : PtyChild(routine_spawn(child, rows, columns, environment)) {}

// The size is read from `spawn` before it is moved into the child, which needs terminal_ declared
// ahead of child_: members are initialised in the order of declaration. Without a size both sides
// rely on a default, 25 by 80 here.
PtyChild::PtyChild(test_support::Spawn spawn)
    : terminal_(spawn.terminal ? spawn.terminal->rows : 25, spawn.terminal ? spawn.terminal->columns : 80),
      child_(with_terminal(std::move(spawn))) {}

PtyChild::~PtyChild() = default;

void PtyChild::type(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(child_.terminal(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // The terminal's input queue is full. Pumping takes in the child's output meanwhile, so a
        // child held up in a write can get on to reading its input.
        if (n < 0 && errno == EAGAIN) {
            pump(1);
            continue;
        }
        // Any other failure drops the rest of the bytes without a report.
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// While answering is off, pump keeps the emulator's replies; turning it on sends them all at once,
// in the order they arose. The clear() is needed because a moved-from string has no promised
// contents.
void PtyChild::answer_queries(bool answer) {
    answering_ = answer;
    if (answering_ && !kept_replies_.empty()) {
        const std::string kept = std::move(kept_replies_);
        kept_replies_.clear();
        type(kept);
    }
}

void PtyChild::send_signal(int signal) { child_.signal(signal); }

void PtyChild::send_signal_to_group(int signal) { child_.signal_group(signal); }

void PtyChild::resize(int rows, int columns) {
    // The emulator changes first, so what the child draws on SIGWINCH meets the new size.
    terminal_.resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(child_.terminal(), TIOCSWINSZ, &size); // the kernel sends SIGWINCH to the child's group
}

// One round of traffic: waits up to wait_ms for output, feeds it to the emulator and sends the
// replies back. False means that the child has ended and poll reported nothing more.
bool PtyChild::pump(int wait_ms) {
    pollfd p{child_.terminal(), POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    if (r > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        std::string own_replies;
        // Reads until nothing is left, which relies on a descriptor that does not block.
        for (;;) {
            ssize_t n = read(child_.terminal(), buf, sizeof buf);
            if (n <= 0) break;
            terminal_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
            // The answerer gets the same raw pieces as the emulator, at most 4096 bytes each and
            // cut wherever the read stopped. Its replies go out after the emulator's, even while
            // answering is off.
            if (answerer_) own_replies += answerer_(std::string_view(buf, static_cast<std::size_t>(n)));
        }
        std::string replies = terminal_.take_replies();
        if (!answering_) kept_replies_ += replies;
        else if (!replies.empty()) type(replies);
        if (!own_replies.empty()) type(own_replies);
    }
    return !child_.ended() || r > 0;
}

// The picture is tested before the clock, so a timeout of 0 still gets one look. A child that has
// ended with no output left ends the wait early.
bool PtyChild::wait_until(const std::function<bool(const VirtualTerminal&)>& seen, int timeout_ms) {
    if (child_.pid() <= 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (seen(terminal_)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!pump(10) && !seen(terminal_)) return false;
    }
}

// Pumps while it waits, because a child whose output nobody reads could block in a write and not
// reach its end.
std::optional<ChildEnd> PtyChild::wait_end(int timeout_ms) {
    if (child_.pid() <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!child_.ended() && std::chrono::steady_clock::now() < deadline) pump(10);
    while (child_.end() && pump(0)) {
        // the last of the output, written before the end
    }
    return child_.end();
}

// Unlike wait_until, this goes on until the deadline even after the child has ended, and `seen`
// gets the whole PtyChild, so it can also ask for settings_now or flags_now.
bool PtyChild::settle(const std::function<bool(const PtyChild&)>& seen, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!seen(*this)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(10);
    }
    return true;
}

// Read through the child's side of the terminal; if that fails, the result stays all zero.
termios PtyChild::settings_now() const {
    termios t{};
    tcgetattr(child_.child_terminal(), &t);
    return t;
}

// Status flags such as O_NONBLOCK belong to the open file description, so a change made through
// any duplicate of this descriptor shows here too.
int PtyChild::flags_now() const { return fcntl(child_.child_terminal(), F_GETFL); }

// Empty when the settings agree. Flag words are printed in hex, control characters in decimal,
// each as a / b.
std::string settings_differences(const termios& a, const termios& b) {
    std::ostringstream out;
    if (a.c_iflag != b.c_iflag) out << "c_iflag " << std::hex << a.c_iflag << " / " << b.c_iflag << std::dec << "\n";
    if (a.c_oflag != b.c_oflag) out << "c_oflag " << std::hex << a.c_oflag << " / " << b.c_oflag << std::dec << "\n";
    if (a.c_cflag != b.c_cflag) out << "c_cflag " << std::hex << a.c_cflag << " / " << b.c_cflag << std::dec << "\n";
    if (a.c_lflag != b.c_lflag) out << "c_lflag " << std::hex << a.c_lflag << " / " << b.c_lflag << std::dec << "\n";
    for (std::size_t i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) out << "c_cc[" << i << "] " << int(a.c_cc[i]) << " / " << int(b.c_cc[i]) << "\n";
    // Speeds are compared through the accessors, as POSIX names no termios field for them.
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) out << "speed\n";
    return out.str();
}

} // namespace screen::harness
