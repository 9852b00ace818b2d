// The one way tests start another process: a built program (or any
// command, or a routine of the test in a forked copy of itself) in a
// working folder of its choosing, with the environment changed as told,
// its standard streams from and into files or pipes (or on a new
// pseudo-terminal as a shell's foreground job), under limits, and its end
// as a status. What it writes into a pipe is read whenever the test looks
// at it (ended, wait, out), so a child that writes more than a pipe holds
// waits until the test next looks. Test code only.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

// build/bin/`name`: one of our built programs.
fs::path built_program(std::string_view name);

// Where a standard stream of the child comes from or goes.
struct Stream {
    enum class Kind {
        null,      // /dev/null
        captured,  // a pipe to the test, read back by out() and err()
        bytes,     // standard input only: these bytes, then the end of the file
        file,      // the file at the path: read, or made anew for output
        closed,    // not open at all
        inherited, // the test's own
    };
    Kind kind = Kind::null;
    std::string text = {}; // the bytes, or the path

    static Stream null() { return {Kind::null}; }
    static Stream captured() { return {Kind::captured}; }
    static Stream bytes(std::string bytes) { return {Kind::bytes, std::move(bytes)}; }
    static Stream file(const fs::path& path) { return {Kind::file, path.string()}; }
    static Stream closed() { return {Kind::closed}; }
    static Stream inherited() { return {Kind::inherited}; }
};

// What a run may take. An alarm outlives the exec, so a run that would wait
// for ever ends with SIGALRM instead of holding up the suite.
struct Limits {
    rlim_t memory = 0;                // its address space in bytes (0: no limit)
    unsigned seconds = 0;             // ended by SIGALRM after this (0: never)
    rlim_t file_size = RLIM_INFINITY; // the largest file it may write
    bool core_file = true;            // false: a crash leaves no core file
};

// A build under AddressSanitizer reserves terabytes of address space at
// the start of every program, so no run of it can be given a memory limit.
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

// The size of a pseudo-terminal.
struct TerminalSize {
    int rows = 25;
    int columns = 80;
};

struct Spawn {
    // What runs: a command (its first word a path, or a name looked for on
    // the PATH of the child's environment), or else a routine of the test,
    // in a forked copy of the test, whose value is the exit status.
    std::vector<std::string> command = {};
    std::function<int()> routine = nullptr;
    fs::path folder = {}; // the working directory; empty: the test's own
    // The test's environment (none with `clean_environment`), then each
    // variable set, or removed when its value is none.
    bool clean_environment = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};
    Stream input = Stream::null();
    Stream output = Stream::captured();
    Stream error = Stream::captured();
    // On a new pseudo-terminal of this size instead of the three streams: it
    // is the child's standard input, output, error and controlling terminal;
    // the child runs in a process group of its own in the foreground, and a
    // session leader waits for it as a shell with job control does.
    std::optional<TerminalSize> terminal = std::nullopt;
    Limits limits = {};
    // As root, the run gives up its rights first (to the user nobody), so
    // that a read-only file or folder is one for it.
    bool unprivileged = false;
};

// How a child ended: its exit status, or the signal that ended it.
struct ChildEnd {
    bool exited = false;
    int status = 0; // the exit status when exited, else the signal
    // One number for a table: the exit status, or 1000 + the signal.
    int code() const { return exited ? status : 1000 + status; }
    friend bool operator==(const ChildEnd&, const ChildEnd&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ChildEnd& end) {
        return out << (end.exited ? "exit status " : "signal ") << end.status;
    }
};

class ChildProcess {
public:
    // Started here. A stream that cannot be opened, or no fork, is an
    // exception; a child that cannot start ends at once with 127 (no such
    // command) or 126 (its folder, limits or rights refused).
    explicit ChildProcess(const Spawn& spawn);
    ~ChildProcess(); // a child still running is killed and waited for
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process running the command or routine (on a pseudo-terminal, not
    // its session leader); -1 when none could be started.
    pid_t pid() const { return program_; }
    // A signal to it; SIGCONT continues the session leader too.
    void signal(int signal) const;
    // On a terminal, where the child leads a process group of its own: a
    // signal to that whole group, as `kill -SIG -PGID` sends it. Elsewhere
    // the child is in the test's own group, and nothing is sent.
    void signal_group(int signal) const;

    // True once it has ended; never waits. Notes a stop and a continue too.
    bool ended();
    // Whether it was stopped when last looked at.
    bool stopped() const { return stopped_; }
    // Its end, waiting for it as long as it takes.
    ChildEnd wait();
    // Its end, or none when it is still running after `timeout_ms`.
    std::optional<ChildEnd> wait_for(int timeout_ms);
    const std::optional<ChildEnd>& end() const { return end_; }

    // What it wrote so far on a captured standard output and error.
    const std::string& out() const;
    const std::string& err() const;

    // On a pseudo-terminal: the test's side (what the child writes is read
    // here, what is written here is typed), non-blocking; and the child's
    // side, kept open so that its settings can be read after the end too.
    // -1 without one.
    int terminal() const { return master_; }
    int child_terminal() const { return slave_; }
    // The terminal's settings and the file status flags of the child's side
    // as they were before the child started.
    const termios& settings_before() const { return settings_before_; }
    int flags_before() const { return flags_before_; }

private:
    // A captured stream: the test's end of its pipe, and what came so far.
    struct Capture {
        int fd = -1;
        std::string text;
        void take(); // what the pipe holds now, never waiting
    };
    void note(int raw_status);
    pid_t pid_ = -1;     // the process waited for: the program, or its session leader
    pid_t program_ = -1; // the process running the command or routine
    int pid_fd_ = -1;    // readable once pid_ has ended
    mutable Capture out_, err_;
    int master_ = -1, slave_ = -1;
    termios settings_before_{};
    int flags_before_ = 0;
    bool stopped_ = false;
    std::optional<ChildEnd> end_;
};

// Starts `spawn` and waits for its end.
ChildProcess run_to_end(const Spawn& spawn);

// One of our built programs started in `folder` as a person starts it
// there, with no arguments, no key script and no snapshots (DVANAST_KEYS
// and DVANAST_DUMP removed); a test adds what its run needs.
Spawn program_in(std::string_view name, const fs::path& folder);

} // namespace test_support
