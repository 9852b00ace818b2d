// For the bad-input tables: one built program run in a folder of its own
// files, through the scripted backend when it has a screen, and everything
// a person could look at afterwards: the exit status, what it wrote on
// standard output, the last screen, and every file of the folder.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "common/test_scratch_folder.h"

namespace bad_input {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fixture of tests/bad_input/fixtures.
inline std::string fixture(const std::string& name) {
    fs::path path = fs::path(DVANAST_SOURCE_DIR) / "tests" / "bad_input" / "fixtures" / name;
    if (!fs::is_regular_file(path)) ADD_FAILURE() << "no fixture " << name;
    return read_file(path);
}

// Every entry of the folder: a file's bytes, "-> target" for a symbolic
// link (never followed: it may point at a device), "<folder>" for a folder,
// "<fifo>" for a FIFO (never opened: it would wait for a writer).
inline std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink()) files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) files[name] = "<folder>";
        else if (entry.is_fifo()) files[name] = "<fifo>";
        else files[name] = read_file(entry.path());
    }
    return files;
}

struct Run {
    int status = -1;         // exit status, or 1000 + the signal that ended it
    std::string out;         // standard output
    std::string err;         // standard error
    std::vector<std::string> screen; // the last screen's rows without trailing blanks and
                                     // without the blank rows at the bottom (screen programs)
};

// "Runtime error 106 at 9CEA:0018." becomes "Runtime error 106 at ####:####.":
// what the location's numbers designate is the program's own affair.
inline std::string mask_location(const std::string& text) {
    static const std::regex location("(Runtime error [0-9]{3} at )[0-9A-F]{4}:[0-9A-F]{4}\\.");
    return std::regex_replace(text, location, "$1####:####.");
}

// Reads a whole pipe.
inline std::string drain(int fd) {
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// What a run may take: its address space in bytes (0: no limit), and the
// seconds after which it is ended by SIGALRM (0: none), so that a run that
// would wait for ever ends (1014 for a text tool, 142 for a screen program)
// instead of holding up the suite.
struct Limits {
    rlim_t memory = 0;
    unsigned seconds = 0;
    rlim_t file_size = RLIM_INFINITY; // the largest file it may write
};

// Built with AddressSanitizer (the build in build-asan/), a program reserves
// terabytes of address space at its start, so no run can be given a memory
// limit, and it runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized_build = true;
#else
inline constexpr bool sanitized_build = false;
#endif
#else
inline constexpr bool sanitized_build = false;
#endif
inline constexpr bool memory_limits_work = !sanitized_build;

// What a run is given besides its working folder.
struct Launch {
    std::string key_path;  // DVANAST_KEYS ("" for none)
    std::string dump_path; // DVANAST_DUMP ("" for none)
    bool unprivileged = false;
    Limits limits = {};
    std::string standard_output; // a file for it instead of the pipe; "closed" for none at all
    std::string standard_input;  // a file for it instead of /dev/null
    std::vector<std::pair<std::string, std::string>> environment = {}; // set for it ("" unsets)
};

// Runs build/bin/`program` in `folder` with standard input from /dev/null;
// the status, standard output and standard error (no screen).
inline Run launch(const std::string& program, const fs::path& folder, const Launch& how) {
    const std::string path = std::string(DVANAST_BIN_DIR) + "/" + program;
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) ADD_FAILURE() << "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        // Standard input first: an open after standard output is closed
        // would take its number.
        int in = ::open(how.standard_input.empty() ? "/dev/null" : how.standard_input.c_str(), O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        if (how.standard_output == "closed") {
            ::close(STDOUT_FILENO);
        } else if (!how.standard_output.empty()) {
            const int out = ::open(how.standard_output.c_str(), O_WRONLY);
            ::dup2(out, STDOUT_FILENO);
        } else {
            ::dup2(out_pipe[1], STDOUT_FILENO);
        }
        if (!how.key_path.empty()) ::setenv("DVANAST_KEYS", how.key_path.c_str(), 1);
        else ::unsetenv("DVANAST_KEYS");
        if (!how.dump_path.empty()) ::setenv("DVANAST_DUMP", how.dump_path.c_str(), 1);
        else ::unsetenv("DVANAST_DUMP");
        for (const auto& [name, value] : how.environment) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        if (how.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(122);
        rlimit memory{how.limits.memory, how.limits.memory};
        if (how.limits.memory != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(123);
        if (how.limits.seconds != 0) ::alarm(how.limits.seconds); // an alarm outlives the exec
        rlimit file_size{how.limits.file_size, how.limits.file_size};
        if (how.limits.file_size != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(124);
        ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    Run run;
    run.out = drain(out_pipe[0]); // small outputs: standard error cannot fill its pipe meanwhile
    run.err = drain(err_pipe[0]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    return run;
}

// Runs build/bin/`program` with `folder` as its working directory and the
// key script `keys` (screen programs; "" for the text tools, which have no
// screen). With `unprivileged`, a run as root gives up its rights first
// (to the user nobody), so that a read-only file or folder is one for it.
inline Run run_program(const std::string& program, const fs::path& folder, const std::string& keys,
                       bool unprivileged = false, Limits limits = {}) {
    // The keys and snapshots go outside the working folder, whose files are compared.
    common::testing::ScratchFolder dump("dvanast-bad-input");
    dump.put("keys", keys);
    const std::string dump_path = (dump.path() / "snaps").string();
    Launch how;
    if (!keys.empty()) {
        how.key_path = (dump.path() / "keys").string();
        how.dump_path = dump_path;
    }
    how.unprivileged = unprivileged;
    how.limits = limits;
    Run run = launch(program, folder, how);
    if (!keys.empty()) {
        std::string shown = read_file(fs::path(dump_path) / "final.txt");
        std::size_t start = 0;
        for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string row = shown.substr(start, end - start);
            row.erase(row.find_last_not_of(' ') + 1);
            run.screen.push_back(mask_location(row));
        }
        if (run.screen.size() != 25) ADD_FAILURE() << program << ": no final screen of 25 rows";
        while (!run.screen.empty() && run.screen.back().empty()) run.screen.pop_back();
    }
    run.out = mask_location(run.out);
    return run;
}

// A writer of a FIFO while a program runs: `feed` runs in a process of its
// own (a FIFO's open waits for the other end, so the writer cannot be the
// test itself, which waits for the program), and that process is ended when
// the feeder goes, also when `feed` never ends of itself.
class Feeder {
public:
    explicit Feeder(const std::function<void()>& feed) {
        pid_ = ::fork();
        if (pid_ == 0) {
            feed();
            ::_exit(0);
        }
    }
    ~Feeder() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

private:
    pid_t pid_ = -1;
};

inline void pause_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// For a Feeder: opens the FIFO (waiting for its reader), writes the pieces
// with a pause before each but the first, and closes it; with `stay`, the
// writer keeps the FIFO open instead, so the reader never sees its end.
inline void feed_fifo(const fs::path& fifo, const std::vector<std::string>& pieces, long pause = 50,
                      bool stay = false) {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) pause_ms(pause);
        if (::write(fd, pieces[i].data(), pieces[i].size()) != static_cast<ssize_t>(pieces[i].size())) break;
    }
    if (stay) pause_ms(3600 * 1000);
    ::close(fd);
}

// For a Feeder: the same text for each of `times` opens of the FIFO by its
// reader. Each round closes its end, so the reader sees the end of the
// text, and waits for the reader to close its own (the close shows as an
// inotify event on the FIFO) before it opens again: a writer back too soon
// would run on into the read before.
inline void feed_fifo_each_open(const fs::path& fifo, const std::vector<std::string>& pieces, int times) {
    int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, fifo.c_str(), IN_CLOSE_NOWRITE) < 0) return;
    for (int round = 0; round < times; ++round) {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) pause_ms(20);
            if (::write(fd, pieces[i].data(), pieces[i].size()) != static_cast<ssize_t>(pieces[i].size())) break;
        }
        ::close(fd);
        alignas(inotify_event) char events[4096];
        while (::read(watch, events, sizeof events) < 0 && errno == EINTR) {
        }
    }
    ::close(watch);
}

// A file expected afterwards: its bytes, where each '@' stands for one
// letter "a" to "z" (the scrambler's random letters).
inline bool matches_with_letters(const std::string& expected, const std::string& actual) {
    if (expected.size() != actual.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == '@') {
            if (actual[i] < 'a' || actual[i] > 'z') return false;
        } else if (expected[i] != actual[i]) {
            return false;
        }
    }
    return true;
}

// The folder holds exactly these files, each as expected; in the file
// named `scrambled` each '@' is any letter.
inline void expect_files(const fs::path& folder, const std::map<std::string, std::string>& expected,
                         const std::string& what, const std::string& scrambled = "kfilmy.txt") {
    auto actual = files_in(folder);
    for (const auto& [name, bytes] : expected) {
        auto found = actual.find(name);
        if (found == actual.end()) {
            ADD_FAILURE() << what << ": no " << name << " afterwards";
            continue;
        }
        bool same = name == scrambled ? matches_with_letters(bytes, found->second) : bytes == found->second;
        EXPECT_TRUE(same)
            << what << ": " << name << " holds\n" << ::testing::PrintToString(found->second)
            << "\nexpected\n" << ::testing::PrintToString(bytes);
    }
    for (const auto& [name, bytes] : actual)
        if (!expected.contains(name)) ADD_FAILURE() << what << ": an unexpected file " << name;
}

} // namespace bad_input
