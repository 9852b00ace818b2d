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

#include "common/file_output.h"
#include "common/run_error.h"

namespace common {

namespace {

constexpr int break_status = 255;

extern "C" void end_at_break(int) {
    remove_unfinished_files();
    ::_exit(break_status);
}

// SIGTERM and SIGHUP: the handler is taken away as it is entered
// (SA_RESETHAND), so the signal raised again ends the process as it would have.
extern "C" void end_at_signal(int signal) {
    remove_unfinished_files();
    ::raise(signal);
}

// Puts the signal handlers in place for one run and the previous ones back after it.
class SignalHandlers {
public:
    SignalHandlers() {
        set(SIGINT, end_at_break, 0, previous_[0]);
        set(SIGTERM, end_at_signal, SA_RESETHAND, previous_[1]);
        set(SIGHUP, end_at_signal, SA_RESETHAND, previous_[2]);
        // A file over the size limit, or a closed pipe, fails the write
        // instead, which is reported as the run-time error it is.
        set(SIGXFSZ, SIG_IGN, 0, previous_[3]);
        set(SIGPIPE, SIG_IGN, 0, previous_[4]);
    }
    ~SignalHandlers() {
        ::sigaction(SIGINT, &previous_[0], nullptr);
        ::sigaction(SIGTERM, &previous_[1], nullptr);
        ::sigaction(SIGHUP, &previous_[2], nullptr);
        ::sigaction(SIGXFSZ, &previous_[3], nullptr);
        ::sigaction(SIGPIPE, &previous_[4], nullptr);
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

private:
    static void set(int signal, void (*handler)(int), int flags, struct sigaction& previous) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &previous);
    }

    struct sigaction previous_[5] {};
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
