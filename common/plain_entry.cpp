// run_main, the entry of the two text file tools. They have no screen and no
// terminal modes to restore, so a Ctrl+Break needs little cleanup: the
// handler removes the new file of an unfinished output and ends the process
// on the spot, doing nothing a signal handler may not do.
#include "common/run_main.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <unistd.h>

#include "common/ending_signals.h"
#include "common/file_output.h"
#include "common/run_error.h"

namespace common {

namespace {

constexpr int break_status = 255;

extern "C" void end_at_break(int) {
    remove_unfinished_files();
    ::_exit(break_status);
}

// Every other signal whose default ends the process: it ends the process as
// it would have, only without the unfinished new file beside an output.
extern "C" void end_at_signal(int signal) {
    remove_unfinished_files();
    end_by_signal(signal);
}

// Puts the signal handlers in place for one run and the previous ones back after it.
class SignalHandlers {
public:
    SignalHandlers() {
        set(SIGINT, end_at_break);
        for (int signal : ending_signals) set(signal, end_at_signal);
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) set(signal, end_at_signal);
        // A file over the size limit, or a closed pipe, fails the write
        // instead, which is reported as the run-time error it is.
        set(SIGXFSZ, SIG_IGN);
        set(SIGPIPE, SIG_IGN);
    }
    ~SignalHandlers() {
        for (int signal = 1; signal < slots; ++signal)
            if (set_[static_cast<std::size_t>(signal)]) ::sigaction(signal, &previous_[static_cast<std::size_t>(signal)], nullptr);
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

private:
    static constexpr int slots = 65;

    // Each handler runs with every ending held, so that none cuts another's
    // clean-up short, a repeat of its own signal included.
    void set(int signal, void (*handler)(int)) {
        if (signal <= 0 || signal >= slots) return;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        add_ending_signals(action.sa_mask);
        ::sigaction(signal, &action, &previous_[static_cast<std::size_t>(signal)]);
        set_[static_cast<std::size_t>(signal)] = true;
    }

    struct sigaction previous_[slots] {};
    bool set_[slots] {};
};

// The report goes to standard output, ended by the system's line end. It is
// made in a buffer of its own and written past the stream, so it takes no
// memory: it also reports running out of it.
void report(const RunError& e) {
    char line[64];
    std::size_t n = format_run_error_message(e, line, sizeof line - 2);
    line[n++] = '\r';
    line[n++] = '\n';
    std::fflush(stdout); // what the block wrote comes first
    for (std::size_t done = 0; done < n;) {
        ssize_t w = ::write(STDOUT_FILENO, line + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
}

} // namespace

int run_main(const PlainMainBlock& main_block) {
    SignalHandlers handlers;
    try {
        main_block();
    } catch (const RunError& e) {
        report(e);
        return e.code;
    } catch (const std::bad_alloc&) {
        RunError e = out_of_memory_error();
        report(e);
        return e.code;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace common
