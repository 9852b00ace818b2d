// The tmux side of a terminal run: the server is started from a clean
// environment (so nothing of the test's own session, DISPLAY included,
// reaches the pane), and every tmux command goes to the run's own socket.
#include "tests/terminal/tmux_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace terminal_test {

namespace fs = std::filesystem;
using test_support::read_file;

namespace {

// The pane's shell: job control on, so the program is the terminal's
// foreground job as it is under an interactive shell; a line on the screen
// before the program, to be found in the scrollback afterwards; the
// bookkeeping files outside the program's working folder.
// A watchdog ends the server (and with it the program) should the test
// itself be killed before it could.
constexpr std::string_view runner = R"((sleep 900; tmux kill-server) > /dev/null 2>&1 &
set -m
cd work || exit 1
echo "before ${1##*/}"
stty -a > ../stty-before
"$1"
status=$?
stty -a > ../stty-after
echo "$status" > ../status.new && mv ../status.new ../status
exec sleep 1000000
)";

// The pause between two looks at the pane or at the status file, shared by the three waiting loops
// below.
constexpr auto poll_interval = std::chrono::milliseconds(50);

// `stty -a` without the terminal's size, which a test may change on purpose.
std::string without_size(const std::string& settings) {
    // With GNU stty, "speed 38400 baud; rows 30; columns 80; line = 0;" becomes "speed 38400 baud;
    // line = 0;". Text without the pattern comes back unchanged.
    static const std::regex size("rows [0-9]+; columns [0-9]+; ");
    return std::regex_replace(settings, size, "");
}

} // namespace

fs::path sample(std::string_view name) {
    return fs::path(DVANAST_SOURCE_DIR) / "sample" / name;
}

// The order matters: tmux() uses socket_ and environment_, and the pane's shell needs run.sh and
// the work folder as soon as it starts, so the session is created last.
TmuxRun::TmuxRun(const Start& start)
    : program_(start.program), columns_(start.columns), rows_(start.rows),
      last_(start.columns, start.rows) {
    // mkdtemp overwrites the six X's in place, so it needs a writable string and not a temporary
    // path.
    std::string templ = (fs::temp_directory_path() / "dvanast-tmux-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a scratch folder");
    scratch_ = templ;
    work_ = scratch_ / "work";
    fs::create_directory(work_);
    for (const fs::path& f : start.files)
        fs::copy_file(f, work_ / f.filename());
    {
        // The inner block closes the stream, so the whole script is on disk before bash opens it.
        std::ofstream script(scratch_ / "run.sh", std::ios::binary);
        script << runner;
    }
    // mkdtemp made the folder's name unique, so using it as the socket's name keeps parallel runs
    // on separate servers.
    socket_ = scratch_.filename().string();
    environment_ = {{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", scratch_.string()}, {"LANG", "C.UTF-8"}};
    // The sanitizers' settings of the test run (suppressions) reach the programs too.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) environment_.emplace_back(name, v);
    // Entries must contain '='. The split is at the first one, so "A=b=c" gives the name A and the
    // value "b=c".
    for (const std::string& e : start.environment)
        environment_.emplace_back(e.substr(0, e.find('=')), e.substr(e.find('=') + 1));

    const std::string program = (fs::path(DVANAST_BIN_DIR) / start.program).string();
    // The lone ";" separates two tmux commands in one call, so remain-on-exit is set along with
    // the session and a script that stops early still leaves its pane to look at. The pane starts
    // in the scratch folder because the script enters work itself and writes its notes one level
    // up.
    tmux({"new-session",
          "-d",
          "-s",
          "run",
          "-x",
          std::to_string(columns_),
          "-y",
          std::to_string(rows_),
          "-c",
          scratch_.string(),
          "bash",
          "--norc",
          "--noprofile",
          (scratch_ / "run.sh").string(),
          program,
          ";",
          "set-option",
          "-g",
          "remain-on-exit",
          "on"});
}

// The server goes first, since the shell and the program work inside the folder. The error_code
// overload keeps a failed removal from throwing out of the destructor.
TmuxRun::~TmuxRun() {
    tmux({"kill-server"});
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
}

// Returns what tmux printed. The exit status is not looked at here, so callers have to cope with
// empty output.
std::string TmuxRun::tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return test_support::run_to_end({.command = std::move(args),
                                     .clean_environment = true,
                                     .environment = environment_,
                                     .error = test_support::Stream::inherited()})
        .out();
}

// All names go in one send-keys call, which lets a test press two keys at once, as with {"x",
// "y"}.
void TmuxRun::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"send-keys", "-t", "run"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

// With -l tmux looks up no key names: "Enter" is typed as five letters.
void TmuxRun::type(std::string_view text) {
    tmux({"send-keys", "-t", "run", "-l", std::string(text)});
}

// screen() parses with columns_ and rows_, so they must follow the window. last() keeps the old
// size until the next look.
void TmuxRun::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "run", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    columns_ = columns;
    rows_ = rows;
}

PaneScreen TmuxRun::screen() {
    // The cells and the cursor in one go, so that they belong together.
    std::string out = tmux({"capture-pane", "-t", "run", "-p", "-e", "-N", ";", "display-message",
                            "-p", "-t", "run", "#{cursor_x} #{cursor_y}"});
    // The cursor's line is the last one, so the search starts before the final newline. For
    // "ab\ncd\n4 6\n" (10 characters) it starts at 8 and finds 5: "4 6" is the cursor and the
    // first 6 characters are the screen.
    std::size_t end = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
    std::istringstream at(end == std::string::npos ? out : out.substr(end + 1));
    int x = -1, y = -1;
    at >> x >> y;
    last_ = PaneScreen::parse(
        std::string_view(out).substr(0, end == std::string::npos ? 0 : end + 1), columns_, rows_);
    // tmux counts from 0, PaneScreen from 1: "4 6" becomes (5, 7). With empty output both stay -1
    // and the cursor becomes (0, 0), which is no cell.
    last_.set_cursor(x + 1, y + 1);
    return last_;
}

bool TmuxRun::wait_for(const std::function<bool(const PaneScreen&)>& holds, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Looking comes before the deadline check, so the pane is examined at least once, even
        // with `seconds` at 0.
        if (holds(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

bool TmuxRun::wait_for_steady(const std::function<bool(const PaneScreen&)>& holds, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::optional<PaneScreen> previous;
    for (int same = 0;;) {
        PaneScreen s = screen();
        // Counts looks equal to the one before: three equal pictures give 0, 1, 2 and success. A
        // change, or `holds` failing, starts again from 0.
        same = holds(s) && previous && s == *previous ? same + 1 : 0;
        if (same == 2) return true;
        previous = s;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

std::optional<int> TmuxRun::wait_for_end(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The script writes status.new and renames it, so this file never exists half written. It
        // comes after stty-after, which is therefore complete too. A program killed by signal 15
        // is noted by bash as 143.
        if (fs::exists(scratch_ / "status"))
            return std::atoi(read_file(scratch_ / "status").c_str());
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(poll_interval);
    }
}

std::string TmuxRun::stty_before() const {
    return read_file(scratch_ / "stty-before");
}
// Call this after wait_for_end has given a status; before that the file may be absent or still
// being written.
std::string TmuxRun::stty_after() const {
    return read_file(scratch_ / "stty-after");
}

// Asks tmux afresh and leaves last() untouched.
std::pair<int, int> TmuxRun::cursor() {
    std::istringstream at(tmux({"display-message", "-p", "-t", "run", "#{cursor_x} #{cursor_y}"}));
    int x = -1, y = -1;
    at >> x >> y;
    return {x + 1, y + 1};
}

// pane_pid is the shell's, so the program is sought among its children. The script's watchdog is a
// child as well, hence the comparison by name.
int TmuxRun::program_pid() {
    std::string shell = tmux({"display-message", "-p", "-t", "run", "#{pane_pid}"});
    // The newline must go, as the number becomes part of a path.
    shell.erase(shell.find_last_not_of('\n') + 1);
    std::istringstream children(read_file("/proc/" + shell + "/task/" + shell + "/children"));
    std::string name = program_.substr(0, 15); // the kernel keeps 15 characters of a name
    for (std::string pid; children >> pid;)
        if (read_file("/proc/" + pid + "/comm") == name + "\n") return std::atoi(pid.c_str());
    return 0;
}

std::string TmuxRun::history() {
    return tmux({"capture-pane", "-t", "run", "-p", "-S", "-", "-E", "-1"});
}

bool TmuxRun::cursor_visible() {
    return tmux({"display-message", "-p", "-t", "run", "#{cursor_flag}"}) == "1\n";
}

// The wait comes first because the later checks need the files written after the program. A failed
// ASSERT_TRUE leaves only this function, and the calling test goes on.
void expect_clean_end(TmuxRun& run, int status, const PaneScreen* picture) {
    std::optional<int> ended = run.wait_for_end();
    ASSERT_TRUE(ended.has_value()) << "the program did not end; the pane shows:\n"
                                   << run.screen().dump();
    EXPECT_EQ(*ended, status) << run.screen().dump();
    // Without this check, two empty settings files would compare as equal.
    EXPECT_FALSE(run.stty_before().empty());
    EXPECT_EQ(without_size(run.stty_after()), without_size(run.stty_before()))
        << "the terminal's settings changed";
    EXPECT_TRUE(run.cursor_visible()) << "the cursor is hidden after the program";
    EXPECT_GT(run.cursor().second, 25) << "the prompt would stand in the picture";
    EXPECT_NE(run.history().find("before " + run.program()), std::string::npos)
        << "what the terminal showed before the program is not in its scrollback";
    if (picture) {
        PaneScreen after = run.screen();
        EXPECT_TRUE(after == *picture) << "the last picture changed at the end; before:\n"
                                       << picture->dump() << "after:\n"
                                       << after.dump();
    }
}

} // namespace terminal_test
