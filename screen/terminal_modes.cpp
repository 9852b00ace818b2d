// The terminal's raw mode and the handlers that put it back. Everything a
// handler touches lives in one static State, set up before any handler is
// installed; handlers call only write, tcsetattr, tcgetpgrp, sigaction,
// sigprocmask, raise and _exit.
#include "screen/terminal_modes.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace screen::terminal_modes {

namespace {

struct State {
    int in_fd = -1, out_fd = -1;
    termios original{}, raw{};
    std::array<char, 256> bytes{};
    std::size_t length = 0;
    volatile sig_atomic_t entered = 0; // between enter and leave
    volatile sig_atomic_t raw_on = 0;  // the terminal is in raw mode now
    volatile sig_atomic_t interrupts = 0, resized = 0, continued = 0;
};

State state;

void write_bytes_now() {
    const char* p = state.bytes.data();
    std::size_t n = state.length;
    while (n > 0) {
        ssize_t w = write(state.out_fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The terminal as it was, with the put-back bytes first. Safe in a handler.
void put_back() {
    if (!state.raw_on) return;
    state.raw_on = 0;
    write_bytes_now();
    tcsetattr(state.in_fd, TCSANOW, &state.original);
}

void on_interrupt(int) { state.interrupts = 1; }

void on_resize(int) { state.resized = 1; }

void on_continue(int) {
    int saved = errno;
    // Raw again, unless the process was continued in the background: then
    // the terminal is left alone (it is raw again when it comes to the front).
    if (state.entered && tcgetpgrp(state.in_fd) == getpgrp()) {
        tcsetattr(state.in_fd, TCSANOW, &state.raw);
        state.raw_on = 1;
    }
    state.continued = 1;
    errno = saved;
}

void on_stop(int);
void on_end(int);
void on_fatal(int);

void set_handler(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
    struct sigaction a {};
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    if (handler == on_end || handler == on_fatal) {
        // A continue or a stop arriving while the terminal is put back for
        // good must not make it raw again just before the end.
        sigaddset(&a.sa_mask, SIGCONT);
        sigaddset(&a.sa_mask, SIGTSTP);
        sigaddset(&a.sa_mask, SIGTERM);
        sigaddset(&a.sa_mask, SIGHUP);
    }
    a.sa_flags = flags;
    sigaction(signal, &a, previous);
}

void on_stop(int) {
    int saved = errno;
    put_back();
    set_handler(SIGTSTP, SIG_DFL, 0, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP); // stopped here; SIGCONT's handler runs before this returns
    set_handler(SIGTSTP, on_stop, 0, nullptr);
    errno = saved;
}

void on_end(int signal) {
    put_back();
    _exit(128 + signal);
}

// The handler is reset on entry (SA_RESETHAND) and the signal stays blocked
// while it runs: raised again, it ends the process as it would have.
void on_fatal(int signal) {
    put_back();
    raise(signal);
}

struct Handled {
    int signal;
    void (*handler)(int);
    int flags;
};

constexpr int reset_hand = static_cast<int>(SA_RESETHAND);

// No SA_RESTART: a wait in poll or a sleep wakes up to act on the signal.
constexpr std::array<Handled, 13> handled{{
    {SIGINT, on_interrupt, 0},
    {SIGWINCH, on_resize, 0},
    {SIGCONT, on_continue, 0},
    {SIGTSTP, on_stop, 0},
    {SIGTERM, on_end, 0},
    {SIGHUP, on_end, 0},
    {SIGSEGV, on_fatal, reset_hand},
    {SIGBUS, on_fatal, reset_hand},
    {SIGFPE, on_fatal, reset_hand},
    {SIGILL, on_fatal, reset_hand},
    {SIGABRT, on_fatal, reset_hand},
    {SIGQUIT, on_fatal, reset_hand},
    {SIGSYS, on_fatal, reset_hand},
}};

std::array<struct sigaction, handled.size()> previous{};

void at_exit() { leave(true); }

bool take(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

} // namespace

termios raw_settings(const termios& original) {
    termios t = original;
    // CR stays CR (Enter is 13), nothing is dropped from bytes, Ctrl+S and
    // Ctrl+Q are keys rather than flow control.
    t.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL | ISTRIP | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VINTR] = break_key;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    return t;
}

bool enter(int in_fd, int out_fd, std::string_view put_back_bytes) {
    if (state.entered) leave(false);
    termios original;
    if (tcgetattr(in_fd, &original) != 0) return false;
    state.in_fd = in_fd;
    state.out_fd = out_fd;
    state.original = original;
    state.raw = raw_settings(original);
    state.length = std::min(put_back_bytes.size(), state.bytes.size() - 1);
    std::memcpy(state.bytes.data(), put_back_bytes.data(), state.length);
    state.interrupts = 0;
    state.resized = 0;
    state.continued = 0;

    for (std::size_t i = 0; i < handled.size(); ++i)
        set_handler(handled[i].signal, handled[i].handler, handled[i].flags, &previous[i]);
    state.entered = 1;
    static const bool registered = std::atexit(at_exit) == 0;
    (void)registered;

    // Keys typed before the start stay queued, as on the PC.
    if (tcsetattr(in_fd, TCSADRAIN, &state.raw) == 0) state.raw_on = 1;
    return true;
}

void leave(bool write_bytes) {
    if (!state.entered) return;
    if (write_bytes) {
        put_back();
    } else if (state.raw_on) {
        state.raw_on = 0;
        tcsetattr(state.in_fd, TCSADRAIN, &state.original);
    }
    state.entered = 0;
    for (std::size_t i = 0; i < handled.size(); ++i) sigaction(handled[i].signal, &previous[i], nullptr);
}

bool entered() { return state.entered != 0; }

bool take_interrupt() { return take(state.interrupts); }
bool take_resize() { return take(state.resized); }
bool take_continued() { return take(state.continued); }

} // namespace screen::terminal_modes
