// For the tests of broken-off runs: a built program started in a folder of
// its own, with the bytes of standard input given and its output kept
// apart, so that the test may watch its files and send it signals while it
// runs; the new files it is writing; and the check that a file is the
// previous one or the complete new one.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/test_scratch_folder.h"
#include "tests/bad_input/program_run.h"

namespace crash {

namespace fs = std::filesystem;

// A program running in `folder`: standard input the bytes `input` (a file
// elsewhere, so a screen program runs in its pipe mode), standard output
// and error into files elsewhere.
class Running {
public:
    Running(const std::string& program, const fs::path& folder, const std::string& input = "")
        : io_("dvanast-crash-io") {
        io_.put("in", input);
        std::string path = std::string(DVANAST_BIN_DIR) + "/" + program;
        std::string in = io_.file("in"), out = io_.file("out"), err = io_.file("err");
        pid_ = ::fork();
        if (pid_ == 0) {
            int in_fd = ::open(in.c_str(), O_RDONLY);
            int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(120);
            ::dup2(in_fd, STDIN_FILENO);
            ::dup2(out_fd, STDOUT_FILENO);
            ::dup2(err_fd, STDERR_FILENO);
            ::unsetenv("DVANAST_KEYS");
            if (::chdir(folder.c_str()) != 0) ::_exit(121);
            ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(122);
        }
    }
    ~Running() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    pid_t pid() const { return pid_; }
    // Nothing once it has been waited for: its number may be another's by then.
    void send(int signal) const {
        if (!status_) ::kill(pid_, signal);
    }

    // The exit status, or 1000 + the signal that ended it.
    int wait() {
        if (!status_) {
            int raw = 0;
            while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
            }
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        }
        return *status_;
    }
    // True once the program has ended (it is then waited for).
    bool ended() {
        if (status_) return true;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        return true;
    }
    std::string out() const { return io_.get("out"); }

private:
    common::testing::ScratchFolder io_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The new files being written in place of `name`: ".NAME." and six characters.
inline std::vector<fs::path> new_files_of(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    std::string start = "." + name + ".";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        std::string n = entry.path().filename().string();
        if (n.size() == start.size() + 6 && n.starts_with(start)) found.push_back(entry.path());
    }
    return found;
}

// How far the writing of `name` has come: the size of its new file, or of
// the file itself when it grows in place (as a writer of old did), so a
// watcher sees the writing either way.
inline std::uintmax_t written_size(const fs::path& folder, const std::string& name) {
    std::uintmax_t size = 0;
    auto grow = [&](const fs::path& path) {
        std::error_code failed;
        auto now = fs::file_size(path, failed);
        if (!failed) size = std::max(size, now);
    };
    for (const auto& path : new_files_of(folder, name)) grow(path);
    grow(folder / name);
    return size;
}

// A file afterwards: the previous one or the complete new one, byte for byte
// (in the new one, `is_new` may allow the random letters of a scrambled file).
enum class Outcome { previous, complete, other };

inline std::ostream& operator<<(std::ostream& out, Outcome o) {
    return out << (o == Outcome::previous ? "the previous file" : o == Outcome::complete ? "the complete new file" : "another file");
}

template <class IsNew>
Outcome outcome_of(const fs::path& file, const std::optional<std::string>& previous, IsNew is_new) {
    std::error_code missing;
    if (!fs::is_regular_file(fs::symlink_status(file, missing))) return previous ? Outcome::other : Outcome::previous;
    std::string bytes = bad_input::read_file(file);
    if (previous && bytes == *previous) return Outcome::previous;
    return is_new(bytes) ? Outcome::complete : Outcome::other;
}

} // namespace crash
