// FileOutput: the new file beside the old one, and the rename that puts it
// in the old one's place. Every call is made again when a signal interrupts
// it (common/interrupts.h), but for close(), which on this system frees the
// descriptor even when interrupted (so it is never made twice).
#include "common/file_output.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "common/interrupts.h"
#include "common/run_error.h"

namespace common {

namespace {

constexpr std::size_t buffer_size = 64 * 1024;

// The new files not yet renamed, for remove_unfinished_files(). A slot's
// path is written before it is marked used, and it is marked free before it
// is used again, so a handler never reads a path half written. The programs
// write one file at a time; a ninth at once is written as well, only not
// removed by a handler.
struct Unfinished {
    volatile std::sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};
Unfinished unfinished[8];

int note_unfinished(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(unfinished)); ++i) {
        if (unfinished[i].used) continue;
        std::memcpy(unfinished[i].path, path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        unfinished[i].used = 1;
        return i;
    }
    return -1;
}

void forget_unfinished(int slot) {
    if (slot >= 0) unfinished[slot].used = 0;
}

// "dir/name" gives "dir/" and "name"; a bare name is in ".".
std::string folder_of(const std::string& name) {
    auto slash = name.find_last_of('/');
    return slash == std::string::npos ? "." : name.substr(0, slash + 1);
}
std::string base_of(const std::string& name) {
    auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A plain create's permission bits: 0666 less the umask (read, and put back at once).
mode_t created_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes ".NAME.XXXXXX" beside the name: six random letters and digits, the
// file made only if no such name was there (so never through a link
// planted under it), readable and writable by its owner alone until it is
// given its bits. The descriptor, or -1 and errno.
int make_new_file(const std::string& name, std::string& path) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string folder = folder_of(name);
    std::string start = (folder == "." ? std::string() : folder) + "." + base_of(name) + ".";
    for (int tries = 0; tries < 100; ++tries) {
        unsigned char random[6];
        // getentropy, not getrandom: the web page's C library has only the first.
        if (::getentropy(random, sizeof random) != 0) return -1;
        path = start;
        for (unsigned char r : random) path += letters[r % (sizeof letters - 1)];
        int fd = retry_interrupted([&] {
            return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        });
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Every signal that can be held is held while it stands; errno passes through.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() {
        const int saved = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = saved;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_ {};
};

// The previous file's owner and group for the new file, as far as the
// system allows: a user who may not give a file away keeps it, and that is no failure.
void give_owner(int fd, uid_t owner, gid_t group) {
    if (::fchown(fd, owner, group) == 0) return;
    [[maybe_unused]] int group_alone = ::fchown(fd, static_cast<uid_t>(-1), group);
}

// A new file could not be made beside the name for want of the folder
// itself: no right to add a name there, or no free inode. A plain write
// of the file already there would still succeed.
bool folder_has_no_room(int code, const std::string& folder) {
    if (code == EACCES || code == EPERM) return true;
    if (code != ENOSPC && code != EDQUOT) return false;
    struct statvfs fs {};
    return ::statvfs(folder.c_str(), &fs) == 0 && fs.f_favail == 0;
}

// Every byte, however many calls it takes; false and errno on a failure.
bool write_all(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = retry_interrupted([&] { return ::write(fd, bytes, size); });
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void remove_unfinished_files() {
    for (auto& u : unfinished) {
        if (!u.used) continue;
        ::unlink(u.path);
        u.used = 0;
    }
}

FileOutput::~FileOutput() { discard(); }

void FileOutput::create(const std::string& name, std::source_location where) { open_new(name, false, where); }

void FileOutput::append(const std::string& name, std::source_location where) { open_new(name, true, where); }

void FileOutput::open_new(const std::string& name, bool copy_contents, std::source_location where) {
    discard();
    if (!buffer_) buffer_ = std::make_unique<unsigned char[]>(buffer_size); // before anything is made
    errno = 0;
    struct stat old {};
    bool exists = retry_interrupted([&] { return ::lstat(name.c_str(), &old); }) == 0;
    if (!exists && errno != ENOENT) fail(system_code(), where);
    if (!exists && copy_contents) fail(system_code(ENOENT), where);
    if (exists && S_ISDIR(old.st_mode)) fail(system_code(EISDIR), where);
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return open_in_place(name, copy_contents, where);

    mode_t mode = created_mode();
    uid_t owner = static_cast<uid_t>(-1);
    gid_t group = static_cast<gid_t>(-1);
    if (exists && S_ISREG(old.st_mode)) {
        // A file its user may not write is not replaced either.
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) fail(system_code(), where);
        mode = old.st_mode & 0777;
        owner = old.st_uid;
        group = old.st_gid;
        // A file of more than one name is one file: its other names see what
        // is written only when it is written in place.
        if (old.st_nlink > 1) return open_in_place(name, copy_contents, where);
    }

    // The file whose contents are copied, closed however the open ends.
    struct Source {
        int fd = -1;
        ~Source() {
            if (fd >= 0) ::close(fd);
        }
    } source;
    if (copy_contents) {
        // Through a link, the file it leads to is copied, and the copy is as
        // protected as that file: the new file takes its bits and owner.
        // Not blocking: a FIFO there is turned down at once below, not
        // after a wait for its writer.
        source.fd = retry_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
        if (source.fd < 0) fail(system_code(), where);
        struct stat st {};
        if (::fstat(source.fd, &st) != 0) fail(system_code(), where);
        if (S_ISDIR(st.st_mode)) fail(system_code(EISDIR), where);
        if (!S_ISREG(st.st_mode)) fail(system_code(ESPIPE), where); // endless, or no end to find
        mode = st.st_mode & 0777;
        owner = st.st_uid;
        group = st.st_gid;
    }

    std::string path;
    int fd = -1;
    {
        // No ending signal between the file made and its name noted: its
        // handler would leave the file behind.
        const SignalsHeld held;
        fd = make_new_file(name, path);
        if (fd >= 0) registered_ = note_unfinished(path);
    }
    if (fd < 0) {
        const int code = errno;
        // Where the folder takes no new file, a writable file there is
        // written in place, as a plain write would: better than no file.
        if (exists && S_ISREG(old.st_mode) && folder_has_no_room(code, folder_of(name)))
            return open_in_place(name, copy_contents, where);
        fail(system_code(code), where);
    }
    name_ = name;
    folder_ = folder_of(name);
    new_name_ = path;
    fd_ = fd;
    capacity_ = buffer_size;
    used_ = 0;

    // The owner where the system lets it (as root, or a group of one's own),
    // then the bits, which a change of owner may have cleared.
    if (owner != static_cast<uid_t>(-1)) give_owner(fd_, owner, group);
    if (::fchmod(fd_, mode) != 0) give_up(system_code(), where);

    while (source.fd >= 0) {
        errno = 0;
        ssize_t n = retry_interrupted([&] { return ::read(source.fd, buffer_.get(), capacity_); });
        if (n < 0) give_up(system_code(), where);
        if (n == 0) break;
        used_ = static_cast<std::size_t>(n);
        flush(where);
    }
}

void FileOutput::open_in_place(const std::string& name, bool at_end, std::source_location where) {
    int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (at_end ? O_APPEND : 0);
    errno = 0;
    int fd = retry_interrupted([&] { return ::open(name.c_str(), flags); });
    if (fd < 0) fail(system_code(), where);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = system_code();
        ::close(fd);
        fail(code, where);
    }
    // A regular file is emptied only once it is open: a device or a FIFO
    // has nothing to empty.
    regular_in_place_ = S_ISREG(st.st_mode);
    if (regular_in_place_ && !at_end && retry_interrupted([&] { return ::ftruncate(fd, 0); }) != 0) {
        const int code = system_code();
        ::close(fd);
        fail(code, where);
    }
    name_ = name;
    folder_.clear();
    new_name_.clear();
    fd_ = fd;
    capacity_ = buffer_size;
    used_ = 0;
}

void FileOutput::write(std::string_view bytes, std::source_location where) {
    if (bytes.size() > capacity_ - used_) flush(where);
    if (bytes.size() > capacity_) {
        errno = 0;
        if (!write_all(fd_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            give_up(system_code(), where);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FileOutput::flush(std::source_location where) {
    errno = 0;
    if (!write_all(fd_, buffer_.get(), used_)) give_up(system_code(), where);
    used_ = 0;
}

void FileOutput::close(std::source_location where) {
    flush(where);
    errno = 0;
    if (new_name_.empty()) {
        // Written in place: nothing to rename; a device or a FIFO has nothing to sync either.
        int fd = fd_;
        fd_ = -1;
        capacity_ = 0;
        if (regular_in_place_ && retry_interrupted([&] { return ::fsync(fd); }) != 0) {
            const int code = system_code();
            ::close(fd);
            fail(code, where);
        }
        if (::close(fd) != 0 && errno != EINTR) fail(system_code(), where);
        return;
    }
    if (retry_interrupted([&] { return ::fsync(fd_); }) != 0) give_up(system_code(), where);
    int fd = fd_;
    fd_ = -1;
    // Interrupted, the descriptor is closed all the same, and the data is on the disk already.
    if (::close(fd) != 0 && errno != EINTR) give_up(system_code(), where);
    errno = 0;
    if (retry_interrupted([&] { return ::rename(new_name_.c_str(), name_.c_str()); }) != 0)
        give_up(system_code(), where);
    forget_unfinished(registered_);
    registered_ = -1;
    new_name_.clear();
    capacity_ = 0;

    // The rename itself lasts once the folder is synced. A folder that cannot
    // be opened for it (no right to read it) or synced (a file system that
    // has no such thing) is left to the system: the file is in place already.
    int folder = retry_interrupted([&] { return ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0) return;
    errno = 0;
    int synced = retry_interrupted([&] { return ::fsync(folder); });
    int code = system_code();
    ::close(folder);
    if (synced != 0 && code != EINVAL && code != EROFS) fail(code, where);
}

[[noreturn]] void FileOutput::give_up(int code, std::source_location where) {
    discard();
    fail(code, where);
}

void FileOutput::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!new_name_.empty()) ::unlink(new_name_.c_str());
    new_name_.clear();
    forget_unfinished(registered_);
    registered_ = -1;
    capacity_ = 0;
    used_ = 0;
}

} // namespace common
