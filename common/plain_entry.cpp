// run_main, the entry of the two text file tools. They have no screen and no terminal
// modes to restore, so Ctrl+Break needs no cleanup: the handler ends the
// process on the spot, doing nothing a signal handler may not do.
#include "common/run_main.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/run_error.h"

namespace common {

namespace {

constexpr int break_status = 255;

extern "C" void end_at_break(int) { ::_exit(break_status); }

// Puts the Ctrl+Break handler in place for one run and the previous one back after it.
class BreakHandler {
public:
    BreakHandler() {
        struct sigaction action {};
        action.sa_handler = end_at_break;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~BreakHandler() { ::sigaction(SIGINT, &previous_, nullptr); }
    BreakHandler(const BreakHandler&) = delete;
    BreakHandler& operator=(const BreakHandler&) = delete;

private:
    struct sigaction previous_ {};
};

// The report goes to standard output, ended by the system's line end.
void report(const RunError& e) {
    std::string line = run_error_message(e) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

int run_main(const PlainMainBlock& main_block) {
    BreakHandler break_handler;
    try {
        main_block();
    } catch (const RunError& e) {
        report(e);
        return e.code;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace common
