// The test X server: Xvfb started with -displayfd, which writes the display
// number it took on a pipe once it accepts clients, so the tests wait for
// exactly that and never guess a free number.
#include "screen/testing/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace screen::harness {

bool have_tool(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

XServer::XServer(const std::string& screen_size) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]); // made before the fork: the child only execs
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_size.c_str(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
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
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace screen::harness
