// The signals whose default ends the process, and the end of a process by
// one of them once its handler has cleaned up. A handler is never reset as
// it is entered (SA_RESETHAND): the default would then be back before the
// signal is held, and a second one sent right after the first (`timeout`
// sends two, a hang-up often comes twice) would end the process before the
// clean-up. Instead the handler runs with every ending signal held, and
// puts the default back itself once it is done.
#pragma once

#include <signal.h>

#include <array>

namespace common {

// Every signal whose default ends the process, but SIGINT (Ctrl+Break, which
// each entry ends in its own way), SIGXFSZ and SIGPIPE (ignored, so that the
// write they would stop fails and is reported), and the real-time signals
// (SIGRTMIN to SIGRTMAX, known only at run time).
inline constexpr std::array<int, 19> ending_signals = {
    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
    SIGSTKFLT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU};

// Adds SIGINT, every ending signal and the real-time signals to `set`: the
// mask of an ending handler, so that no other ending cuts its clean-up short.
void add_ending_signals(sigset_t& set);

// For a handler whose clean-up is done: ends the process by `signal` as its
// default action would (a core dump included), however many more are on
// their way. Safe in a handler; never returns.
[[noreturn]] void end_by_signal(int signal);

} // namespace common
