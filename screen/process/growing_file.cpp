// GrowingFile: the new file, its slot for the handlers, and the rename.
#include "screen/process/growing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "common/ending_signals.h"

namespace screen::process {

namespace {

// The files a handler puts in place. A slot's paths are written before it
// is marked used, and it is marked free before they change, so a handler
// never reads a path half written. A run records into one file; a third at
// once is written as well, only not put in place by a handler.
struct Slot {
    volatile std::sig_atomic_t used = 0;
    char from[PATH_MAX] = {};
    char to[PATH_MAX] = {};
};
Slot slots[2];

int take_slot(const std::string& from, const std::string& to) {
    if (from.size() >= PATH_MAX || to.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].from, from.c_str(), from.size() + 1);
        std::memcpy(slots[i].to, to.c_str(), to.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void free_slot(int slot) {
    if (slot >= 0) slots[slot].used = 0;
}

// The ending signals held while it stands: their handlers rename the file,
// which must not end inside a write. errno passes through.
class EndingsHeld {
public:
    EndingsHeld() {
        sigset_t endings;
        sigemptyset(&endings);
        common::add_ending_signals(endings);
        sigdelset(&endings, SIGINT); // a Ctrl+Break only notes a flag
        ::pthread_sigmask(SIG_BLOCK, &endings, &previous_);
    }
    ~EndingsHeld() {
        const int saved = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = saved;
    }
    EndingsHeld(const EndingsHeld&) = delete;
    EndingsHeld& operator=(const EndingsHeld&) = delete;

private:
    sigset_t previous_{};
};

// The system's code of the failure just seen; never 0.
int failure() { return errno != 0 ? errno : EIO; }

// A plain create's permission bits: 0666 less the umask (read, and put back at once).
mode_t created_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void put_growing_files_in_place() {
    for (Slot& s : slots) {
        if (!s.used) continue;
        ::rename(s.from, s.to);
        s.used = 0;
    }
}

GrowingFile::~GrowingFile() {
    if (fd_ >= 0) close();
}

int GrowingFile::open(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    const std::size_t slash = name.rfind('/');
    std::string path = name.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                       name.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    {
        // No ending between the file made and its slot taken: its handler
        // would leave the file behind.
        const EndingsHeld held;
        fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (fd_ < 0) return failure();
        new_name_ = buffer.data();
        name_ = name;
        slot_ = take_slot(new_name_, name_);
    }
    failure_ = 0;
    if (::fchmod(fd_, created_mode()) != 0) discard(failure());
    return failure_;
}

void GrowingFile::write_at(std::size_t offset, std::string_view bytes) {
    if (fd_ < 0) return;
    const EndingsHeld held;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return discard(n < 0 ? failure() : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::size_t>(n);
    }
}

int GrowingFile::close() {
    if (fd_ < 0) return failure_;
    if (::fsync(fd_) != 0) {
        discard(failure());
        return failure_;
    }
    const EndingsHeld held;
    // Interrupted, the descriptor is closed all the same, and the bytes are on the disk already.
    int code = ::close(std::exchange(fd_, -1)) != 0 && errno != EINTR ? failure() : 0;
    if (code == 0 && ::rename(new_name_.c_str(), name_.c_str()) != 0) code = failure();
    if (code != 0) ::unlink(new_name_.c_str());
    free_slot(std::exchange(slot_, -1));
    return failure_ = code;
}

void GrowingFile::discard(int code) {
    const EndingsHeld held;
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    ::unlink(new_name_.c_str());
    free_slot(std::exchange(slot_, -1));
    if (failure_ == 0) failure_ = code;
}

} // namespace screen::process
