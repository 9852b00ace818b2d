/*
 * Puts bytes at a name by way of a temporary file in the same folder, or straight into a device or
 * FIFO. Both ways share one write loop and return 0 or the first error met. The rename comes last,
 * after write and close have succeeded, so a failure leaves an existing file as it was.
 */
#include "screen/scripted/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace screen {

namespace {

// The system's code of the failure just seen; never 0.
int failure() { return errno != 0 ? errno : EIO; }

// A write may take only part of the bytes; the loop drops that part and goes on, and repeats a
// call that a signal interrupted.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? failure() : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int write_directly(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return failure();
    int error = write_all(fd, bytes);
    // Closing can report a late write error, but an earlier one is kept.
    if (::close(fd) != 0 && error == 0) error = failure();
    return error;
}

} // namespace

int write_whole_file(const std::string& path, std::string_view bytes) {
    struct stat st {};
    // lstat sees a link itself, not its target, so a link to a device is replaced too.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) return write_directly(path, bytes);
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // rename cannot cross file systems, hence the same folder.
    std::string temp = folder + "." + name + ".XXXXXX";
    std::vector<char> buf(temp.begin(), temp.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return failure();
    temp.assign(buf.data());
    ::fchmod(fd, 0644);
    int error = write_all(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = failure();
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = failure();
    if (error != 0) ::unlink(temp.c_str());
    return error;
}

} // namespace screen
