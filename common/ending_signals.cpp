// The default put back and the signal raised again, let in alone: the
// process ends as that signal ends it, and any other ending signal waiting
// behind it stays held.
#include "common/ending_signals.h"

#include <unistd.h>

namespace common {

void add_ending_signals(sigset_t& set) {
    sigaddset(&set, SIGINT);
    for (int signal : ending_signals) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
}

void end_by_signal(int signal) {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(signal, &by_default, nullptr);
    // Held while its handler runs, the signal waits until it is let in below.
    raise(signal);
    sigset_t alone;
    sigemptyset(&alone);
    sigaddset(&alone, signal);
    sigprocmask(SIG_UNBLOCK, &alone, nullptr);
    _exit(128 + signal); // for a signal whose default would not have ended the process
}

} // namespace common
