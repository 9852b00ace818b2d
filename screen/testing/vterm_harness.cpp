// The test terminal: libvterm keeps the cells, the scrollback and the
// alternate screen (turned on, so a program that wipes its picture at the
// end is caught), and the pseudo-terminal child feeds it.
#include "screen/testing/vterm_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "screen/core/utf8.h"
#include "screen/model/cp437.h"
#include "screen/model/palette.h"

namespace screen::harness {

namespace {

using core::utf8;

// The terminal's 16 colours are numbered red-green-blue, VGA's blue-green-red.
constexpr int ansi_to_vga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int vga_index(const VTermColor& c, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        int i = c.indexed.idx;
        if (i < 8) return ansi_to_vga[i];
        if (i < 16) return 8 + ansi_to_vga[i - 8];
        return -2;
    }
    for (int i = 0; i < 16; ++i) {
        const Rgb& p = vga_palette[static_cast<std::size_t>(i)];
        if (p.r == c.rgb.red && p.g == c.rgb.green && p.b == c.rgb.blue) return i;
    }
    return -2;
}

std::string row_of(const VTermScreenCell* cells, int n) {
    std::string row;
    for (int i = 0; i < n; ++i) row += utf8(cells[i].chars[0] ? cells[i].chars[0] : U' ');
    return row;
}

} // namespace

struct Callbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* t = static_cast<VirtualTerminal*>(user);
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
    static int sb_pushline(int cols, const VTermScreenCell* cells, void* user) {
        static_cast<VirtualTerminal*>(user)->scrollback_.push_back(row_of(cells, cols));
        return 1;
    }
    static void output(const char* s, std::size_t len, void* user) {
        static_cast<VirtualTerminal*>(user)->replies_.append(s, len);
    }
};

namespace {
const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, &Callbacks::settermprop, &Callbacks::bell, nullptr, &Callbacks::sb_pushline, nullptr,
};
} // namespace

VirtualTerminal::VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Callbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

void VirtualTerminal::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void VirtualTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    vterm_screen_flush_damage(screen_);
}

ShownCell VirtualTerminal::cell(int x, int y) const {
    VTermScreenCell c{};
    ShownCell out;
    if (x < 1 || x > columns_ || y < 1 || y > rows_) return out;
    vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &c);
    out.ch = c.chars[0] ? c.chars[0] : U' ';
    out.fg = vga_index(c.fg, false);
    out.bg = vga_index(c.bg, true);
    if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) out.palette_fg = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) out.palette_bg = c.bg.indexed.idx;
    if (c.attrs.reverse) {
        out.reverse = true;
        std::swap(out.fg, out.bg);
        std::swap(out.palette_fg, out.palette_bg);
    }
    return out;
}

bool VirtualTerminal::shows(std::string_view text) const {
    for (int y = 1; y <= rows_; ++y)
        if (row_text(y).find(text) != std::string::npos) return true;
    return false;
}

std::string VirtualTerminal::row_text(int y) const {
    std::string row;
    for (int x = 1; x <= columns_; ++x) row += utf8(cell(x, y).ch);
    return row;
}

std::pair<int, int> VirtualTerminal::cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return {p.col + 1, p.row + 1};
}

std::string VirtualTerminal::take_replies() {
    std::string r;
    r.swap(replies_);
    return r;
}

std::string VirtualTerminal::differences(const TextScreen& model, int top) const {
    std::ostringstream out;
    int shown = 0;
    for (int y = 1; y <= TextScreen::rows; ++y) {
        for (int x = 1; x <= TextScreen::columns; ++x) {
            const Cell& m = model.at(x, y);
            ShownCell s = cell(x, top + y - 1);
            char32_t glyph = cp437_to_unicode(m.ch);
            bool blank = glyph == U' ';
            bool same = s.ch == glyph && s.bg == m.bg && (blank || s.fg == m.fg);
            if (m.ch == 219 && s.ch == U' ' && s.bg == m.fg) same = true;
            if (same) continue;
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

PtyChild::PtyChild(const std::function<int()>& child, int rows, int columns,
                   const std::vector<std::pair<std::string, std::string>>& environment)
    : terminal_(rows, columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &settings_before_);
    flags_before_ = fcntl(slave_, F_GETFL);
    int report[2];
    if (pipe(report) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The session leader plays the shell: the program runs in a process
        // group of its own in the foreground, so that a stop signal stops it
        // as it would under a shell with job control (a process group without
        // a parent in the session is orphaned, and the kernel drops its
        // stops). The leader reports the program's stops and end as its own.
        close(report[0]);
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        pid_t program = fork();
        if (program == 0) {
            close(report[1]);
            setpgid(0, 0);
            signal(SIGTTOU, SIG_IGN); // a background group may take the terminal only so
            tcsetpgrp(slave_, getpid());
            signal(SIGTTOU, SIG_DFL);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            close(slave_);
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            setenv("LANG", "C.UTF-8", 1);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            _exit(child());
        }
        setpgid(program, program);
        ssize_t sent = write(report[1], &program, sizeof program);
        close(report[1]);
        close(master_);
        if (sent != sizeof program) _exit(127);
        for (;;) {
            int status = 0;
            if (waitpid(program, &status, WUNTRACED) < 0) {
                if (errno == EINTR) continue;
                _exit(127);
            }
            if (WIFSTOPPED(status)) {
                raise(SIGSTOP); // until the test continues both
            } else if (WIFEXITED(status)) {
                _exit(WEXITSTATUS(status));
            } else if (WIFSIGNALED(status)) {
                rlimit none{0, 0};
                setrlimit(RLIMIT_CORE, &none);
                signal(WTERMSIG(status), SIG_DFL);
                raise(WTERMSIG(status));
                _exit(128 + WTERMSIG(status));
            }
        }
    }
    close(report[1]);
    if (pid_ > 0) {
        ssize_t got;
        do got = read(report[0], &program_, sizeof program_);
        while (got < 0 && errno == EINTR);
        if (got != sizeof program_) program_ = -1;
    }
    close(report[0]);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyChild::~PtyChild() {
    if (pid_ > 0 && !end_) {
        if (program_ > 0) kill(program_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtyChild::type(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pump(1);
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtyChild::answer_queries(bool answer) {
    answering_ = answer;
    if (answering_ && !kept_replies_.empty()) {
        const std::string kept = std::move(kept_replies_);
        kept_replies_.clear();
        type(kept);
    }
}

void PtyChild::send_signal(int signal) {
    if (pid_ <= 0 || end_) return;
    if (program_ > 0) kill(program_, signal);
    if (signal == SIGCONT) kill(pid_, SIGCONT); // the leader stopped with it
}

void PtyChild::send_signal_to_group(int signal) {
    if (pid_ <= 0 || end_ || program_ <= 0) return;
    kill(-program_, signal);
}

void PtyChild::resize(int rows, int columns) {
    terminal_.resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size); // the kernel sends SIGWINCH to the child's group
}

bool PtyChild::pump(int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    if (r > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            terminal_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        }
        std::string replies = terminal_.take_replies();
        if (!answering_) kept_replies_ += replies;
        else if (!replies.empty()) type(replies);
    }
    if (!end_) {
        int status = 0;
        while (!end_ && waitpid(pid_, &status, WNOHANG | WUNTRACED | WCONTINUED) == pid_) {
            if (WIFSTOPPED(status)) stopped_ = true;
            else if (WIFCONTINUED(status)) stopped_ = false;
            else end_ = WIFEXITED(status) ? ChildEnd{true, WEXITSTATUS(status)} : ChildEnd{false, WTERMSIG(status)};
        }
    }
    return !end_ || r > 0;
}

bool PtyChild::wait_until(const std::function<bool(const VirtualTerminal&)>& seen, int timeout_ms) {
    if (pid_ <= 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (seen(terminal_)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!pump(10) && !seen(terminal_)) return false;
    }
}

std::optional<ChildEnd> PtyChild::wait_end(int timeout_ms) {
    if (pid_ <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!end_ && std::chrono::steady_clock::now() < deadline) pump(10);
    while (end_ && pump(0)) {
        // the last of the output, written before the end
    }
    return end_;
}

bool PtyChild::settle(const std::function<bool(const PtyChild&)>& seen, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!seen(*this)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(10);
    }
    return true;
}

termios PtyChild::settings_now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

int PtyChild::flags_now() const { return fcntl(slave_, F_GETFL); }

std::string settings_differences(const termios& a, const termios& b) {
    std::ostringstream out;
    if (a.c_iflag != b.c_iflag) out << "c_iflag " << std::hex << a.c_iflag << " / " << b.c_iflag << std::dec << "\n";
    if (a.c_oflag != b.c_oflag) out << "c_oflag " << std::hex << a.c_oflag << " / " << b.c_oflag << std::dec << "\n";
    if (a.c_cflag != b.c_cflag) out << "c_cflag " << std::hex << a.c_cflag << " / " << b.c_cflag << std::dec << "\n";
    if (a.c_lflag != b.c_lflag) out << "c_lflag " << std::hex << a.c_lflag << " / " << b.c_lflag << std::dec << "\n";
    for (std::size_t i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) out << "c_cc[" << i << "] " << int(a.c_cc[i]) << " / " << int(b.c_cc[i]) << "\n";
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) out << "speed\n";
    return out.str();
}

} // namespace screen::harness
