// The handlers and the one static State they read. Handlers call only
// write, tcsetattr, tcgetpgrp, getpgrp, sigaction, sigprocmask, raise and _exit.
#include "screen/core/signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace screen::core::signals {

namespace {

struct State {
    int in_fd = -1, out_fd = -1;
    termios original{}, raw{};
    std::array<char, 256> bytes{};
    std::size_t length = 0;
    volatile sig_atomic_t guarded = 0; // between guard_terminal and release_terminal
    volatile sig_atomic_t raw_on = 0;  // the terminal is in raw mode now
    volatile sig_atomic_t breaks = 0, resized = 0, continued = 0;
};

State state;

void write_bytes_now() {
    const char* p = state.bytes.data();
    std::size_t n = state.length;
    while (n > 0) {
        const ssize_t w = write(state.out_fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The terminal as it was, the put-back bytes first. Safe in a handler.
void put_back() {
    if (!state.raw_on) return;
    state.raw_on = 0;
    write_bytes_now();
    tcsetattr(state.in_fd, TCSANOW, &state.original);
}

void on_break(int) { state.breaks = 1; }

void on_resize(int) { state.resized = 1; }

void on_continue(int) {
    const int saved = errno;
    // Raw again, unless the process was continued in the background: then
    // the terminal is left alone (it is raw again when it comes to the front).
    if (state.guarded && tcgetpgrp(state.in_fd) == getpgrp()) {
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
        for (int s : {SIGCONT, SIGTSTP, SIGTERM, SIGHUP}) sigaddset(&a.sa_mask, s);
    }
    a.sa_flags = flags;
    sigaction(signal, &a, previous);
}

void on_stop(int) {
    const int saved = errno;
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
    bool in_pipe_runs;
};

constexpr int reset_hand = static_cast<int>(SA_RESETHAND);

// No SA_RESTART: a wait in poll or a sleep wakes up to act on the signal.
constexpr std::array<Handled, 13> handled{{
    {SIGINT, on_break, 0, true},
    {SIGWINCH, on_resize, 0, false},
    {SIGCONT, on_continue, 0, false},
    {SIGTSTP, on_stop, 0, false},
    {SIGTERM, on_end, 0, false},
    {SIGHUP, on_end, 0, false},
    {SIGSEGV, on_fatal, reset_hand, false},
    {SIGBUS, on_fatal, reset_hand, false},
    {SIGFPE, on_fatal, reset_hand, false},
    {SIGILL, on_fatal, reset_hand, false},
    {SIGABRT, on_fatal, reset_hand, false},
    {SIGQUIT, on_fatal, reset_hand, false},
    {SIGSYS, on_fatal, reset_hand, false},
}};

std::array<struct sigaction, handled.size()> previous{};
std::array<bool, handled.size()> installed{};

void at_exit() { release_terminal(true); }

bool take(volatile sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}

} // namespace

void install(Scope scope) {
    uninstall();
    state.breaks = 0;
    state.resized = 0;
    state.continued = 0;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (scope == Scope::pipe && !handled[i].in_pipe_runs) continue;
        set_handler(handled[i].signal, handled[i].handler, handled[i].flags, &previous[i]);
        installed[i] = true;
    }
    static const bool registered = std::atexit(at_exit) == 0;
    (void)registered;
}

void uninstall() {
    release_terminal(true);
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (!installed[i]) continue;
        sigaction(handled[i].signal, &previous[i], nullptr);
        installed[i] = false;
    }
}

void guard_terminal(const TerminalGuard& guard) {
    state.guarded = 0;
    state.in_fd = guard.in_fd;
    state.out_fd = guard.out_fd;
    state.original = guard.original;
    state.raw = guard.raw;
    state.length = std::min(guard.put_back_bytes.size(), state.bytes.size() - 1);
    std::memcpy(state.bytes.data(), guard.put_back_bytes.data(), state.length);
    state.raw_on = 0;
    state.guarded = 1;
    // Keys typed before the start stay queued, as on the PC.
    if (tcsetattr(state.in_fd, TCSADRAIN, &state.raw) == 0) state.raw_on = 1;
}

void release_terminal(bool write_bytes) {
    if (!state.guarded) return;
    if (write_bytes) {
        put_back();
    } else if (state.raw_on) {
        state.raw_on = 0;
        tcsetattr(state.in_fd, TCSADRAIN, &state.original);
    }
    state.guarded = 0;
}

bool terminal_guarded() { return state.guarded != 0; }

bool take_break() { return take(state.breaks); }
bool take_resize() { return take(state.resized); }
bool take_continued() { return take(state.continued); }
void note_break() { state.breaks = 1; }

FlagSignalsHeld::FlagSignalsHeld() {
    sigset_t flagged;
    sigemptyset(&flagged);
    for (int s : {SIGINT, SIGWINCH, SIGCONT}) sigaddset(&flagged, s);
    sigprocmask(SIG_BLOCK, &flagged, &outside_);
}

FlagSignalsHeld::~FlagSignalsHeld() { sigprocmask(SIG_SETMASK, &outside_, nullptr); }

} // namespace screen::core::signals
