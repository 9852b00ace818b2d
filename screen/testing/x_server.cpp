// The test X server: Xvfb started with -displayfd, which writes the display
// number it took on a pipe once it accepts clients, so the tests wait for
// exactly that and never guess a free number.
#include "screen/testing/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace screen::harness {

bool have_tool(const char* tool) {
    const auto found = test_support::run_to_end({.command = {"sh", "-c", std::string("command -v ") + tool},
                                                 .output = test_support::Stream::null(),
                                                 .error = test_support::Stream::null()});
    return found.end() == test_support::ChildEnd{true, 0};
}

XServer::XServer(const std::string& screen_size) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC); // the write end alone goes to the server
    server_.emplace(test_support::Spawn{
        .command = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen_size, "-nolisten", "tcp"},
        .output = test_support::Stream::null(),
        .error = test_support::Stream::null()});
    ::close(fds[1]);
    std::string number;
    char ch;
    // Ends at the newline, or at end of file when Xvfb could not start.
    for (;;) {
        const ssize_t n = ::read(fds[0], &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1 || ch == '\n') break;
        number += ch;
    }
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (server_) {
        server_->signal(SIGTERM); // it removes its lock file and socket
        server_->wait();
    }
}

} // namespace screen::harness
