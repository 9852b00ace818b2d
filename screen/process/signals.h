// Every signal handler of the layer, in one place. Handlers only note a
// flag, put the terminal back (write and tcsetattr), and end or stop the
// process; everything they touch is set up before they are installed.
//
//   SIGINT            Ctrl+Break noted (take_break)
//   SIGWINCH          the terminal's size is to be measured again (take_resize)
//   SIGCHLD           a terminal guard that died is waited for (no zombie)
//   SIGTSTP           the terminal put back, then the process stops;
//   SIGCONT           raw again and a full redraw noted (take_continued)
//   SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
//   SIGPWR, SIGSTKFLT and the real-time signals
//                     the terminal put back, exit with 128 + the signal
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP, SIGXCPU
//                     the terminal put back, then the signal's own end
//   SIGXFSZ, SIGPIPE  ignored: the write fails, and its failure is reported
// Every ending first puts a recording of the run in place (growing_file.h)
// and removes the unfinished new files of the run's outputs (an output file
// is renamed over its name only once it is complete).
// While handlers are installed, a file operation that a signal interrupts
// gives up as a Ctrl+Break when one is noted (common/interrupts.h).
//
// A pipe run (no terminal) takes all but SIGWINCH, SIGCHLD, SIGCONT and SIGTSTP. The
// terminal is also put back at exit. One run, and one terminal, per process at a time.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace screen::process::signals {

enum class Scope {
    pipe,     // no terminal: no resize, stop or continue of its own
    terminal, // the whole table above
};

// Installs the handlers of `scope`, keeping the previous ones for uninstall.
void install(Scope scope);
// The previous handlers back; the terminal guard off (put back first when raw).
void uninstall();

// Sets `raw` on `in_fd`'s terminal and guards it: from now on every ending
// (and a stop) writes `put_back_bytes` (at most 255) to `out_fd` and sets
// `original` again; a continue sets `raw` again. Keys typed before stay
// queued. The guard process (terminal_guard.h) is started with the first
// guard; when it cannot be, a line on standard error says so, once.
struct TerminalGuard {
    int in_fd = -1, out_fd = -1;
    termios original{}, raw{};
    std::string_view put_back_bytes;
};
void guard_terminal(const TerminalGuard& guard);
// What puts back what the run changed of the guarded terminal besides
// its modes (its palette), from now on written before the put-back bytes
// by every ending and stop, and by the guard process (at most
// max_extra_put_back; empty: nothing). A new guard starts with none.
void set_extra_put_back(std::string_view bytes);
// The terminal's own settings again, now: the bytes written first when
// `write_bytes`; the guard off. Does nothing when no terminal is guarded.
void release_terminal(bool write_bytes);
bool terminal_guarded();

// Events the handlers noted since the last take.
bool take_break();
bool break_noted(); // a break noted and not yet taken, left for the take
bool take_resize();
bool take_continued();

// The signals whose handlers only note a flag (break, resize, continue),
// held back while a wait looks at the flags and let in only inside its
// ppoll, so that one arriving between the look and the wait is not left
// waiting with it until the next key.
class FlagSignalsHeld {
public:
    FlagSignalsHeld();
    ~FlagSignalsHeld();
    FlagSignalsHeld(const FlagSignalsHeld&) = delete;
    FlagSignalsHeld& operator=(const FlagSignalsHeld&) = delete;
    // The mask to wait with: the one from before, the flag signals let in.
    const sigset_t& outside() const { return outside_; }

private:
    sigset_t outside_;
};

} // namespace screen::process::signals
