// Starting a child: every file and pipe the child gets is opened here,
// before the fork, close-on-exec, so that no other child started meanwhile
// keeps one open (a pipe's reader would never see its end); the child only
// moves them onto its standard streams, sets its environment, folder and
// limits, and runs. On a pseudo-terminal a session leader plays the shell:
// the child runs in a process group of its own in the foreground, so that
// a stop signal stops it as it would under a shell with job control (a
// process group without a parent in the session is orphaned, and the
// kernel drops its stops); the leader reports the child's stops and end as
// its own.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace test_support {

namespace {

// A file of the run's own under the temporary folder, removed at once: it
// lives as long as its descriptor.
int unnamed_file() {
    std::string pattern = (fs::temp_directory_path() / "dvanast-child-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("no file for a child's stream");
    ::unlink(pattern.c_str());
    return fd;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write a child's input");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

constexpr int closed_stream = -1;
constexpr int inherited_stream = -2;

// The descriptor the child takes as one standard stream, or one of the two
// above. A captured one is a pipe whose reading end goes into `test_end`.
int open_stream(const Stream& stream, bool for_input, int* test_end = nullptr) {
    int fd = -1;
    int ends[2];
    switch (stream.kind) {
    case Stream::Kind::null:
        fd = ::open("/dev/null", (for_input ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        break;
    case Stream::Kind::captured:
        if (for_input || !test_end || ::pipe2(ends, O_CLOEXEC) != 0) break;
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        *test_end = ends[0];
        fd = ends[1];
        break;
    case Stream::Kind::bytes:
        fd = unnamed_file();
        write_all(fd, stream.text);
        ::lseek(fd, 0, SEEK_SET);
        break;
    case Stream::Kind::file:
        fd = for_input ? ::open(stream.text.c_str(), O_RDONLY | O_CLOEXEC)
                       : ::open(stream.text.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        break;
    case Stream::Kind::closed:
        return closed_stream;
    case Stream::Kind::inherited:
        return inherited_stream;
    }
    if (fd < 0) throw std::runtime_error("cannot open a child's stream " + stream.text);
    return fd;
}

// In the child, once its streams are in place: the rest of the spawn, then
// the command or the routine. Never returns.
[[noreturn]] void become(const Spawn& spawn) {
    if (spawn.clean_environment) ::clearenv();
    for (const auto& [name, value] : spawn.environment) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    if (!spawn.folder.empty() && ::chdir(spawn.folder.c_str()) != 0) ::_exit(126);
    const Limits& limits = spawn.limits;
    const rlimit memory{limits.memory, limits.memory};
    if (limits.memory != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    const rlimit file_size{limits.file_size, limits.file_size};
    if (limits.file_size != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(126);
    const rlimit no_core{0, 0};
    if (!limits.core_file && ::setrlimit(RLIMIT_CORE, &no_core) != 0) ::_exit(126);
    if (spawn.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    if (limits.seconds != 0) ::alarm(limits.seconds);
    if (spawn.routine) ::_exit(spawn.routine());
    std::vector<char*> argv;
    for (const std::string& word : spawn.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (argv.size() > 1) ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void put_stream(int fd, int number) {
    if (fd == closed_stream) ::close(number);
    else if (fd != inherited_stream) ::dup2(fd, number);
}

// The session leader: waits for the child and ends as it ends.
[[noreturn]] void lead(pid_t program) {
    for (;;) {
        int status = 0;
        if (::waitpid(program, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            ::_exit(127);
        }
        if (WIFSTOPPED(status)) {
            ::raise(SIGSTOP); // until the test continues both
        } else if (WIFEXITED(status)) {
            ::_exit(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            ::signal(WTERMSIG(status), SIG_DFL);
            ::raise(WTERMSIG(status));
            ::_exit(128 + WTERMSIG(status));
        }
    }
}

} // namespace

fs::path built_program(std::string_view name) { return fs::path(DVANAST_BIN_DIR) / name; }

ChildProcess::ChildProcess(const Spawn& spawn) {
    std::fflush(nullptr); // nothing buffered is written twice
    if (!spawn.terminal) {
        const int streams[] = {open_stream(spawn.input, true), open_stream(spawn.output, false, &out_.fd),
                               open_stream(spawn.error, false, &err_.fd)};
        pid_ = program_ = ::fork();
        if (pid_ == 0) {
            for (int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) put_stream(streams[number], number);
            become(spawn);
        }
        for (int fd : streams)
            if (fd >= 0) ::close(fd);
        if (pid_ < 0) throw std::runtime_error("cannot fork");
        pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        return;
    }

    winsize size{};
    size.ws_row = static_cast<unsigned short>(spawn.terminal->rows);
    size.ws_col = static_cast<unsigned short>(spawn.terminal->columns);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pseudo-terminal");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave_, &settings_before_);
    flags_before_ = ::fcntl(slave_, F_GETFL);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(report[0]);
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        const pid_t program = ::fork();
        if (program == 0) {
            ::close(report[1]);
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_IGN); // a background group may take the terminal only so
            ::tcsetpgrp(slave_, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
            for (int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave_, number);
            ::close(master_); // a routine, which runs on without an exec, holds neither
            ::close(slave_);
            become(spawn);
        }
        ::close(master_);
        ::setpgid(program, program);
        const ssize_t sent = ::write(report[1], &program, sizeof program);
        if (sent != sizeof program) ::_exit(127);
        lead(program);
    }
    ::close(report[1]);
    if (pid_ > 0) {
        ssize_t got;
        do got = ::read(report[0], &program_, sizeof program_);
        while (got < 0 && errno == EINTR);
        if (got != sizeof program_) program_ = -1;
    }
    ::close(report[0]);
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      program_(std::exchange(other.program_, -1)), pid_fd_(std::exchange(other.pid_fd_, -1)),
      out_{std::exchange(other.out_.fd, -1), std::move(other.out_.text)},
      err_{std::exchange(other.err_.fd, -1), std::move(other.err_.text)}, master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)), settings_before_(other.settings_before_),
      flags_before_(other.flags_before_), stopped_(other.stopped_), end_(other.end_) {}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !end_) {
        if (program_ > 0 && program_ != pid_) ::kill(program_, SIGKILL);
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (int fd : {pid_fd_, out_.fd, err_.fd, master_, slave_})
        if (fd >= 0) ::close(fd);
}

void ChildProcess::signal(int signal) const {
    if (program_ <= 0 || end_) return;
    ::kill(program_, signal);
    if (signal == SIGCONT && pid_ != program_) ::kill(pid_, SIGCONT); // the leader stopped with it
}

void ChildProcess::signal_group(int signal) const {
    if (master_ >= 0 && program_ > 0 && !end_) ::kill(-program_, signal);
}

void ChildProcess::note(int raw) {
    if (WIFSTOPPED(raw)) stopped_ = true;
    else if (WIFCONTINUED(raw)) stopped_ = false;
    else end_ = WIFEXITED(raw) ? ChildEnd{true, WEXITSTATUS(raw)} : ChildEnd{false, WTERMSIG(raw)};
}

void ChildProcess::Capture::take() {
    char buf[65536];
    while (fd >= 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return; // nothing more for now
        if (n == 0) {
            ::close(fd); // every writer is gone
            fd = -1;
            return;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::ended() {
    out_.take();
    err_.take();
    int raw = 0;
    while (!end_ && pid_ > 0 && ::waitpid(pid_, &raw, WNOHANG | WUNTRACED | WCONTINUED) == pid_) note(raw);
    if (end_) {
        out_.take(); // the last written before the end
        err_.take();
    }
    return end_.has_value();
}

ChildEnd ChildProcess::wait() {
    while (!wait_for(60'000)) {
    }
    return *end_;
}

// Sleeps until the child ends or writes, or the deadline: on its pidfd and
// pipes, or in short steps where the system has no pidfd.
std::optional<ChildEnd> ChildProcess::wait_for(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ended()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watched[] = {{pid_fd_, POLLIN, 0}, {out_.fd, POLLIN, 0}, {err_.fd, POLLIN, 0}};
        const int step = pid_fd_ >= 0 ? static_cast<int>(left.count()) : std::min(static_cast<int>(left.count()), 1);
        ::poll(watched, 3, step);
    }
    return end_;
}

const std::string& ChildProcess::out() const {
    out_.take();
    return out_.text;
}

const std::string& ChildProcess::err() const {
    err_.take();
    return err_.text;
}

ChildProcess run_to_end(const Spawn& spawn) {
    ChildProcess child(spawn);
    child.wait();
    return child;
}

Spawn program_in(std::string_view name, const fs::path& folder) {
    return {.command = {built_program(name).string()},
            .folder = folder,
            .environment = {{"DVANAST_KEYS", std::nullopt}, {"DVANAST_DUMP", std::nullopt}}};
}

} // namespace test_support
