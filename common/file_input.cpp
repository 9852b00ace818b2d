// The buffered reading of FileInput. Every call is made again when a signal
// interrupts it (common/interrupts.h).
#include "common/file_input.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/interrupts.h"
#include "common/run_error.h"

namespace common {

namespace {

// 64 KiB: a few system calls for the programs' whole files, and little
// memory even for the three files the scrambler holds open at once.
constexpr std::size_t buffer_size = 64 * 1024;

} // namespace

FileInput::~FileInput() { close(); }

void FileInput::open(const std::string& name, std::source_location where) {
    close();
    // The buffer first: running out of memory for it loses no descriptor.
    if (!buffer_) buffer_ = std::make_unique<unsigned char[]>(buffer_size);
    errno = 0;
    int fd = retry_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) fail(system_code(), where); // a missing file is ENOENT, error 2
    struct stat st {};
    // A folder opens for reading, but holds no text: said at the open, as a missing file is.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int code = S_ISDIR(st.st_mode) ? system_code(EISDIR) : system_code();
        ::close(fd);
        fail(code, where);
    }
    fd_ = fd;
    next_ = filled_ = 0;
    ended_ = false;
}

void FileInput::close() {
    // A file read and not written has nothing left to lose: its close is not checked.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    next_ = filled_ = 0;
    ended_ = false;
}

int FileInput::refill(std::source_location where) {
    if (ended_ || fd_ < 0) return -1;
    errno = 0;
    ssize_t n = retry_interrupted([&] { return ::read(fd_, buffer_.get(), buffer_size); });
    if (n < 0) fail(system_code(), where);
    next_ = 0;
    filled_ = static_cast<std::size_t>(n);
    if (n == 0) {
        ended_ = true;
        return -1;
    }
    return buffer_[0];
}

} // namespace common
