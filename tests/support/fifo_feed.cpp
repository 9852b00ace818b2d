// The FIFO writers: plain calls, since they run alone in a child of their own.
#include "tests/support/fifo_feed.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

namespace {

void pause_for(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// The pieces with a pause before each but the first; false when a write failed.
bool write_pieces(int fd, const std::vector<std::string>& pieces, long pause_ms) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) pause_for(pause_ms);
        if (::write(fd, pieces[i].data(), pieces[i].size()) != static_cast<ssize_t>(pieces[i].size())) return false;
    }
    return true;
}

} // namespace

Spawn feeding(const std::function<void()>& feed) {
    return {.routine = [feed] {
        feed();
        return 0;
    }};
}

void feed_fifo(const std::filesystem::path& fifo, const std::vector<std::string>& pieces, long pause_ms, bool stay) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    if (write_pieces(fd, pieces, pause_ms) && stay) pause_for(3600 * 1000);
    ::close(fd);
}

void feed_fifo_each_open(const std::filesystem::path& fifo, const std::vector<std::string>& pieces, int times) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, fifo.c_str(), IN_CLOSE_NOWRITE) < 0) return;
    for (int round = 0; round < times; ++round) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        write_pieces(fd, pieces, 20);
        ::close(fd);
        alignas(inotify_event) char events[4096];
        while (::read(watch, events, sizeof events) < 0 && errno == EINTR) {
        }
    }
    ::close(watch);
}

} // namespace test_support
