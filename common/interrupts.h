// Calls to the system that a signal may interrupt. A signal that comes while
// a file operation waits (the open of a FIFO until its writer comes, a read
// from a slow device) can end the call early with EINTR; the file code then
// makes the call again, so that a window resize or a stop and continue never
// ends a run with a run-time error. A Ctrl+Break is the one signal that must
// end the wait: a program whose entry notes Ctrl+Break installs a check that
// tells whether one was noted, and an interrupted call then gives up by
// throwing Interrupted, which that entry ends as a Ctrl+Break.
#pragma once

#include <cerrno>

namespace common {

// A Ctrl+Break noted while a file operation waited. Thrown only when the
// installed check says so; the entry that installed the check ends the run
// as a Ctrl+Break (the check may have taken the noted break: this is it).
struct Interrupted {};

// Installs the check asked after every interrupted call; nullptr removes it,
// and every interrupted call is then simply made again.
void set_interrupt_check(bool (*check)());

// Throws Interrupted when a check is installed and says a Ctrl+Break was noted.
void after_interrupted_call();

// Makes `call` (a system call: -1 and errno on failure) again for as long as
// a signal interrupts it; its result, or -1 and errno for a real failure.
template <class Call> auto retry_interrupted(Call call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
        after_interrupted_call();
    }
}

} // namespace common
