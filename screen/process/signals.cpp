// The handlers and the one static State they read. Handlers call only
// write, unlink, rename, tcsetattr, tcgetpgrp, getpgrp, waitpid, sigaction,
// sigprocmask, raise and _exit.
#include "screen/process/signals.h"

#include "common/ending_signals.h"
#include "common/file_output.h"
#include "common/interrupts.h"
#include "screen/process/growing_file.h"
#include "screen/process/terminal_guard.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace screen::process::signals {

namespace {

struct State {
    int in_fd = -1, out_fd = -1;
    termios original{}, raw{};
    std::array<char, 256> bytes{};
    std::size_t length = 0;
    std::array<char, max_extra_put_back> extra{}; // written before the bytes
    std::size_t extra_length = 0;
    volatile sig_atomic_t guarded = 0; // between guard_terminal and release_terminal
    volatile sig_atomic_t raw_on = 0;  // the terminal is in raw mode now
    volatile sig_atomic_t breaks = 0, resized = 0, continued = 0;
    int guard_fd = -1; // to the guard process (terminal_guard.h)
    volatile pid_t guard_pid = -1; // the guard, until it is waited for
};

State state;

void write_now(const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(state.out_fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void write_bytes_now() {
    write_now(state.extra.data(), state.extra_length);
    write_now(state.bytes.data(), state.length);
}

// Tells the guard process what the terminal is now. Safe in a handler.
void tell_guard(char what) {
    if (state.guard_fd < 0) return;
    while (write(state.guard_fd, &what, 1) < 0 && errno == EINTR) {
    }
}

// The terminal as it was, the put-back bytes first. Safe in a handler.
void put_back() {
    if (!state.raw_on) return;
    state.raw_on = 0;
    write_bytes_now();
    tcsetattr(state.in_fd, TCSANOW, &state.original);
    tell_guard(process::guard_put_back);
}

void on_break(int) { state.breaks = 1; }

void on_resize(int) { state.resized = 1; }

// A guard that died before the run's end (killed on its own) is waited
// for, so that it does not stay behind as a zombie. Its descriptor stays
// open until the release: a write to it fails, and no file opened later
// can take its number.
void on_child(int) {
    const int saved = errno;
    const pid_t guard = state.guard_pid;
    if (guard > 0 && waitpid(guard, nullptr, WNOHANG) == guard) state.guard_pid = -1;
    errno = saved;
}

void on_continue(int) {
    const int saved = errno;
    // Raw again, unless the process was continued in the background: then
    // the terminal is left alone (it is raw again when it comes to the front).
    if (state.guarded && tcgetpgrp(state.in_fd) == getpgrp()) {
        tell_guard(process::guard_raw);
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
        // good must not make it raw again just before the end, and no other
        // ending (a repeat of this one included) may cut the clean-up short.
        sigaddset(&a.sa_mask, SIGCONT);
        sigaddset(&a.sa_mask, SIGTSTP);
        common::add_ending_signals(a.sa_mask);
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
    put_growing_files_in_place();
    common::remove_unfinished_files();
    put_back();
    _exit(128 + signal);
}

// Then the signal's own end, a core dump included.
void on_fatal(int signal) {
    put_growing_files_in_place();
    common::remove_unfinished_files();
    put_back();
    common::end_by_signal(signal);
}

struct Handled {
    int signal;
    void (*handler)(int);
    bool terminal_only; // only a run in a terminal takes it
};

// No SA_RESTART: a wait in poll or a sleep wakes up to act on the signal.
// Every signal whose default is to end the process is here, so that none
// can leave the terminal raw: those that stand for a fault of the program
// (or dump core by default) end it by their own default once the terminal
// is back, the others end it with 128 + the signal. A full file (SIGXFSZ)
// and a closed pipe (SIGPIPE) are ignored, so that the write fails and the
// failure is reported as it is. The real-time signals are added at install.
constexpr std::array<Handled, 26> fixed_signals{{
    {SIGINT, on_break, false},
    {SIGWINCH, on_resize, true},
    {SIGCHLD, on_child, true},
    {SIGCONT, on_continue, true},
    {SIGTSTP, on_stop, true},
    {SIGTERM, on_end, false},
    {SIGHUP, on_end, false},
    {SIGUSR1, on_end, false},
    {SIGUSR2, on_end, false},
    {SIGALRM, on_end, false},
    {SIGVTALRM, on_end, false},
    {SIGPROF, on_end, false},
    {SIGIO, on_end, false},
    {SIGPWR, on_end, false},
    {SIGSTKFLT, on_end, false},
    {SIGSEGV, on_fatal, false},
    {SIGBUS, on_fatal, false},
    {SIGFPE, on_fatal, false},
    {SIGILL, on_fatal, false},
    {SIGABRT, on_fatal, false},
    {SIGQUIT, on_fatal, false},
    {SIGSYS, on_fatal, false},
    {SIGTRAP, on_fatal, false},
    {SIGXCPU, on_fatal, false},
    {SIGXFSZ, nullptr, false}, // nullptr: ignored
    {SIGPIPE, nullptr, false},
}};

// The handlers installed, by signal number, with what was there before.
constexpr int signal_slots = 65;
std::array<struct sigaction, signal_slots> previous{};
std::array<bool, signal_slots> installed{};

void install_one(int signal, void (*handler)(int)) {
    if (signal <= 0 || signal >= signal_slots || installed[static_cast<std::size_t>(signal)]) return;
    // A guard's end is no event of the run: nothing is woken up by it.
    const int flags = handler == on_child ? SA_RESTART | SA_NOCLDSTOP : 0;
    set_handler(signal, handler ? handler : SIG_IGN, flags, &previous[static_cast<std::size_t>(signal)]);
    installed[static_cast<std::size_t>(signal)] = true;
}

void at_exit() { release_terminal(true); }

// A guard that cannot be started is said once in a process, on standard
// error, before the terminal goes raw: the run goes on without it.
void say_no_guard(int error) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "%s: the terminal's guard cannot be started (%s): a kill -9 would leave the terminal raw\n",
                 program_invocation_short_name, std::strerror(error));
}

// The guard let go ends at once; it is waited for a little while, and one
// that does not end (stopped from outside) is left to the system.
void wait_for_guard() {
    const pid_t guard = state.guard_pid;
    state.guard_pid = -1;
    if (guard <= 0) return;
    for (int tries = 0; tries < 200; ++tries) {
        const pid_t r = waitpid(guard, nullptr, WNOHANG);
        if (r == guard || (r < 0 && errno != EINTR)) return;
        const timespec a_millisecond{0, 1000000};
        nanosleep(&a_millisecond, nullptr);
    }
}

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
    for (const Handled& h : fixed_signals)
        if (scope == Scope::terminal || !h.terminal_only) install_one(h.signal, h.handler);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install_one(s, on_end);
    static const bool registered = std::atexit(at_exit) == 0;
    (void)registered;
    common::set_interrupt_check(break_noted);
}

void uninstall() {
    release_terminal(true);
    common::set_interrupt_check(nullptr);
    for (int s = 1; s < signal_slots; ++s) {
        if (!installed[static_cast<std::size_t>(s)]) continue;
        sigaction(s, &previous[static_cast<std::size_t>(s)], nullptr);
        installed[static_cast<std::size_t>(s)] = false;
    }
}

void guard_terminal(const TerminalGuard& guard) {
    state.guarded = 0;
    state.extra_length = 0;
    state.in_fd = guard.in_fd;
    state.out_fd = guard.out_fd;
    state.original = guard.original;
    state.raw = guard.raw;
    state.length = std::min(guard.put_back_bytes.size(), state.bytes.size() - 1);
    std::memcpy(state.bytes.data(), guard.put_back_bytes.data(), state.length);
    state.raw_on = 0;
    state.guarded = 1;
    // The guard is told raw before the terminal is: a death in between
    // leaves it to find the settings not raw, and do nothing.
    if (state.guard_fd < 0) {
        const StartedGuard started = start_terminal_guard(state.in_fd, state.out_fd, state.original, state.raw,
                                                          std::string_view(state.bytes.data(), state.length));
        state.guard_pid = started.pid;
        state.guard_fd = started.fd;
        if (started.fd < 0) say_no_guard(started.error);
    }
    tell_guard(process::guard_raw);
    // Keys typed before the start stay queued, as on the PC.
    if (tcsetattr(state.in_fd, TCSADRAIN, &state.raw) == 0) state.raw_on = 1;
}

void release_terminal(bool write_bytes) {
    if (!state.guarded) return;
    // Off before the settings go back, so that a continue arriving in
    // between (a Ctrl+Z the restored settings let through) cannot make the
    // terminal raw again after the guard was let go.
    state.guarded = 0;
    if (write_bytes) {
        put_back();
    } else if (state.raw_on) {
        state.raw_on = 0;
        tcsetattr(state.in_fd, TCSADRAIN, &state.original);
    }
    // The guard goes: the terminal is the run's no more.
    tell_guard(process::guard_put_back);
    if (state.guard_fd >= 0) close(state.guard_fd);
    state.guard_fd = -1;
    wait_for_guard();
}

void set_extra_put_back(std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), state.extra.size());
    // No handler may find the bytes half copied.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    // No bytes (the palette given back already) may come without a buffer.
    if (n > 0) std::memcpy(state.extra.data(), bytes.data(), n);
    state.extra_length = n;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (state.guard_fd < 0) return;
    // One write, shorter than a pipe's atomic size: the guard never reads half of it.
    std::array<char, 3 + max_extra_put_back> told{guard_extra, static_cast<char>(n & 0xff), static_cast<char>(n >> 8)};
    if (n > 0) std::memcpy(told.data() + 3, bytes.data(), n);
    while (write(state.guard_fd, told.data(), 3 + n) < 0 && errno == EINTR) {
    }
}

bool terminal_guarded() { return state.guarded != 0; }

bool take_break() { return take(state.breaks); }
bool break_noted() { return state.breaks != 0; }
bool take_resize() { return take(state.resized); }
bool take_continued() { return take(state.continued); }

FlagSignalsHeld::FlagSignalsHeld() {
    sigset_t flagged;
    sigemptyset(&flagged);
    for (int s : {SIGINT, SIGWINCH, SIGCONT}) sigaddset(&flagged, s);
    sigprocmask(SIG_BLOCK, &flagged, &outside_);
}

FlagSignalsHeld::~FlagSignalsHeld() { sigprocmask(SIG_SETMASK, &outside_, nullptr); }

} // namespace screen::process::signals
