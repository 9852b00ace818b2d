// Every way a built program can end gives the terminal back: each row runs
// a real executable as the foreground job of a pseudo-terminal, ends it one
// way, and checks how it ended and that the terminal's settings, the file
// flags of its standard input, the cursor and the colours of what the shell
// writes next are afterwards what they were before. Signals come from
// outside, as a shell, a closing window, a supervisor or a crash reporter
// would send them. Then the terminal's guard on its own: killed alone, and
// not startable at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/test_scratch_folder.h"
#include "screen/testing/vterm_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

using screen::harness::ChildEnd;
using screen::harness::PtyChild;
using screen::harness::VirtualTerminal;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

const Environment environment = {{"TERM", "xterm-256color"}, {"COLORTERM", ""}, {"DVANAST_KEYS", ""}, {"TMUX", ""}};

// The program's executable on a terminal of 30 x 80, started with no
// arguments and no core file on a crash.
test_support::Spawn program(const std::string& name, const Environment& variables = environment) {
    test_support::Spawn spawn = test_support::program_in(name, {});
    spawn.environment.insert(spawn.environment.end(), variables.begin(), variables.end());
    spawn.terminal = test_support::TerminalSize{30, 80};
    spawn.limits.core_file = false;
    return spawn;
}

bool given_back(const PtyChild& child) {
    return screen::harness::settings_differences(child.settings_before(), child.settings_now()).empty() &&
           child.flags_now() == child.flags_before();
}

// The shell's prompt after the end comes in the terminal's own colours.
bool prompt_in_plain_colours(PtyChild& child) {
    child.terminal().feed("\r\n$ ");
    const auto [column, row] = child.terminal().cursor();
    const screen::harness::ShownCell dollar = child.terminal().cell(column - 2, row);
    return dollar.ch == U'$' && dollar.fg == -1 && dollar.bg == -1 && !dollar.reverse;
}

struct Row {
    std::string what;
    const char* program;
    std::string running;                 // on the screen once the program runs
    std::function<void(PtyChild&)> end;  // what ends it
    ChildEnd ended;
    std::string after;                   // on the screen after the end ("" for nothing new)
};

void type(PtyChild& c, const char* keys) { c.type(keys); }

// Stopped by the shell's suspend, the terminal is given back at once; continued,
// the program is raw again and runs on until a key ends it.
void stop_then_continue(PtyChild& c) {
    c.send_signal(SIGTSTP);
    EXPECT_TRUE(c.wait_until([&](const VirtualTerminal&) { return c.stopped(); })) << "stopped";
    EXPECT_TRUE(given_back(c)) << "given back while stopped";
    c.send_signal(SIGCONT);
    EXPECT_TRUE(c.wait_until([&](const VirtualTerminal&) { return !c.stopped() && !given_back(c); }))
        << "raw again once continued";
    c.type("k");
}

// A shell's kill of a stopped job: SIGTERM while stopped, then SIGCONT so
// that it is delivered. Both handlers run, in either order.
void stop_then_kill(PtyChild& c, int signal) {
    c.send_signal(SIGTSTP);
    EXPECT_TRUE(c.wait_until([&](const VirtualTerminal&) { return c.stopped(); })) << "stopped";
    c.send_signal(signal);
    c.send_signal(SIGCONT);
}

TEST(EveryExit, GivesTheTerminalBack) {
    std::vector<Row> table = {
        {"normal end", "star_wave", "*", [](PtyChild& c) { type(c, "k"); }, {true, 0}, ""},
        {"run-time error", "star_shapes", "Zadaj pocet hviezdiciek: ", [](PtyChild& c) { type(c, "300\r"); },
         {true, 201}, "Runtime error 201 at "},
        {"Ctrl+Break", "star_wave", "*", [](PtyChild& c) { type(c, "\x1c"); }, {true, 255}, "^C"},
        {"Ctrl+Break at a typed line", "star_shapes", "Zadaj pocet hviezdiciek: ",
         [](PtyChild& c) { type(c, "12\x1c"); }, {true, 255}, "^C"},
        {"SIGTERM", "star_wave", "*", [](PtyChild& c) { c.send_signal(SIGTERM); }, {true, 128 + SIGTERM}, ""},
        {"SIGHUP", "triple_dice", "Pocet pokusov: ", [](PtyChild& c) { c.send_signal(SIGHUP); },
         {true, 128 + SIGHUP}, ""},
        {"SIGSEGV", "star_wave", "*", [](PtyChild& c) { c.send_signal(SIGSEGV); }, {false, SIGSEGV}, ""},
        {"SIGSEGV at a typed line", "star_shapes", "Zadaj pocet hviezdiciek: ",
         [](PtyChild& c) { c.send_signal(SIGSEGV); }, {false, SIGSEGV}, ""},
        {"SIGTSTP, SIGCONT, then a key", "star_wave", "*", stop_then_continue, {true, 0}, ""},
        {"SIGTSTP, SIGCONT while the dice roll, then Ctrl+Break", "triple_dice", "Pocet pokusov: ",
         [](PtyChild& c) {
             stop_then_continue(c);
             c.type("\x1c");
         },
         {true, 255}, "^C"},
        {"SIGTSTP, then SIGTERM and SIGCONT", "star_wave", "*", [](PtyChild& c) { stop_then_kill(c, SIGTERM); },
         {true, 128 + SIGTERM}, ""},
        {"SIGTSTP, then SIGHUP and SIGCONT", "triple_dice", "Pocet pokusov: ",
         [](PtyChild& c) { stop_then_kill(c, SIGHUP); }, {true, 128 + SIGHUP}, ""},
    };
    // Every other signal whose default ends the process: the terminal is
    // given back first. A full file and a closed pipe are ignored (the
    // write they would stop fails instead), so the program goes on.
    for (int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN + 3})
        table.push_back({"signal " + std::string(strsignal(signal)), "star_wave", "*", [signal](PtyChild& c) { c.send_signal(signal); },
                         {true, 128 + signal}, ""});
    for (int signal : {SIGTRAP, SIGXCPU})
        table.push_back({"signal " + std::string(strsignal(signal)), "star_wave", "*", [signal](PtyChild& c) { c.send_signal(signal); },
                         {false, signal}, ""});
    // The deaths no handler sees: the terminal's guard gives it back,
    // while it was raw; a job stopped first had given it back already.
    table.push_back({"SIGKILL", "star_wave", "*", [](PtyChild& c) { c.send_signal(SIGKILL); }, {false, SIGKILL}, ""});
    table.push_back({"SIGKILL at a typed line", "star_shapes", "Zadaj pocet hviezdiciek: ",
                     [](PtyChild& c) { c.send_signal(SIGKILL); }, {false, SIGKILL}, ""});
    table.push_back({"SIGTSTP, then SIGKILL", "star_wave", "*", [](PtyChild& c) { stop_then_kill(c, SIGKILL); },
                     {false, SIGKILL}, ""});
    // A kill of the program's whole process group (a supervisor, `kill -9
    // %1`) spares the guard, which is in a group of its own.
    table.push_back({"kill -9 of the process group", "star_wave", "*",
                     [](PtyChild& c) { c.send_signal_to_group(SIGKILL); }, {false, SIGKILL}, ""});
    table.push_back({"kill -9 of the process group at a typed line", "star_shapes", "Zadaj pocet hviezdiciek: ",
                     [](PtyChild& c) { c.send_signal_to_group(SIGKILL); }, {false, SIGKILL}, ""});
    for (int signal : {SIGXFSZ, SIGPIPE})
        table.push_back({"signal " + std::string(strsignal(signal)), "star_wave", "*",
                         [signal](PtyChild& c) {
                             c.send_signal(signal);
                             type(c, "k");
                         },
                         {true, 0}, ""});
    for (const Row& row : table) {
        PtyChild child(program(row.program));
        ASSERT_TRUE(child.wait_until([&](const VirtualTerminal& t) { return t.shows(row.running); }))
            << row.what << ": " << row.program << " never showed " << row.running;
        ASSERT_TRUE(child.wait_until([&](const VirtualTerminal&) { return !given_back(child); }))
            << row.what << ": the terminal is raw while the program runs";
        row.end(child);
        auto end = child.wait_end(20000);
        ASSERT_TRUE(end) << row.what << ": still running";
        EXPECT_EQ(*end, row.ended) << row.what;
        // A guard may give the terminal back just after the end.
        child.settle([](const PtyChild& c) { return given_back(c) && c.terminal().cursor_visible(); });
        EXPECT_EQ(screen::harness::settings_differences(child.settings_before(), child.settings_now()), "")
            << row.what;
        EXPECT_EQ(child.flags_now(), child.flags_before()) << row.what;
        if (!row.after.empty()) {
            EXPECT_TRUE(child.terminal().shows(row.after)) << row.what;
        }
        EXPECT_TRUE(child.terminal().cursor_visible()) << row.what;
        EXPECT_FALSE(child.terminal().alternate_screen_used()) << row.what;
        EXPECT_TRUE(prompt_in_plain_colours(child)) << row.what;
    }
}

// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> found;
    for (pid_t child; in >> child;) found.push_back(child);
    return found;
}

bool process_exists(pid_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

// A guard killed on its own is waited for by the program (no zombie stays
// behind), and the run goes on to its normal end.
TEST(TerminalGuard, OneKilledAloneIsWaitedFor) {
    PtyChild child(program("star_wave"));
    ASSERT_TRUE(child.wait_until([&](const VirtualTerminal& t) { return t.shows("*"); }));
    ASSERT_TRUE(child.wait_until([&](const VirtualTerminal&) { return !given_back(child); }));
    const std::vector<pid_t> guards = children_of(child.program());
    ASSERT_EQ(guards.size(), 1u) << "star_wave runs with its terminal's guard";
    const pid_t guard = guards[0];
    EXPECT_NE(getpgid(guard), getpgid(child.program())) << "the guard is in a process group of its own";
    ASSERT_EQ(kill(guard, SIGKILL), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process_exists(guard) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(process_exists(guard)) << "the killed guard is still there (a zombie)";
    child.type("k");
    auto end = child.wait_end(20000);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (ChildEnd{true, 0}));
    EXPECT_TRUE(given_back(child));
    EXPECT_TRUE(child.terminal().cursor_visible());
}

// Under a process limit no guard can be started: a line on standard error
// says so, and the run goes on without it. As root, the limit holds only
// for another user, so the program runs as nobody.
TEST(TerminalGuard, OneThatCannotBeStartedIsSaidOnce) {
    common::testing::ScratchFolder io("dvanast-guard");
    const std::string errors = io.file("err");
    test_support::Spawn spawn = program("star_wave");
    const std::string path = spawn.command.front();
    // Standard error into a file opened before the rights are given up.
    spawn.routine = [&] {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || dup2(err, STDERR_FILENO) < 0) return 120;
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 121;
        rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) return 122;
        // Built with the sanitizers, the leak check at the end starts a
        // thread, which the limit forbids as well.
        const char* sanitizer = getenv("ASAN_OPTIONS");
        const std::string options = sanitizer && *sanitizer ? std::string(sanitizer) + ":" : "";
        setenv("ASAN_OPTIONS", (options + "detect_leaks=0").c_str(), 1);
        execl(path.c_str(), "star_wave", static_cast<char*>(nullptr));
        return 127;
    };
    PtyChild child(spawn);
    ASSERT_TRUE(child.wait_until([&](const VirtualTerminal& t) { return t.shows("*"); }));
    ASSERT_TRUE(child.wait_until([&](const VirtualTerminal&) { return !given_back(child); }));
    EXPECT_TRUE(children_of(child.program()).empty());
    child.type("k");
    auto end = child.wait_end(20000);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (ChildEnd{true, 0}));
    EXPECT_TRUE(given_back(child));
    EXPECT_EQ(test_support::read_file(errors),
              "star_wave: the terminal's guard cannot be started (Resource temporarily unavailable): "
              "a kill -9 would leave the terminal raw\n");
}

} // namespace

namespace {

// A terminal that can do nothing (TERM=dumb, or no TERM at all) gets no
// control sequence: the run goes as in pipe mode, says so in one line, and
// prints its last screen as plain text at the end.
TEST(DumbTerminal, RunsAsAPipeAndSaysSo) {
    for (const char* term : {"dumb", ""}) {
        SCOPED_TRACE(std::string("TERM=") + term);
        PtyChild child(program("star_wave", {{"TERM", term}, {"COLORTERM", ""}, {"DVANAST_KEYS", ""}, {"TMUX", ""}}));
        const std::string note = std::string("star_wave: TERM is ") + (*term ? "dumb" : "not set") + ", so no screen is drawn";
        ASSERT_TRUE(child.wait_until([&](const VirtualTerminal& t) { return t.shows(note); }));
        child.type("x\n"); // a typed line: the terminal stays as it was, cooked
        const auto end = child.wait_end(20000);
        ASSERT_TRUE(end);
        EXPECT_EQ(*end, (ChildEnd{true, 0}));
        EXPECT_TRUE(given_back(child));
        int stars = 0;
        for (int y = 1; y <= 30; ++y)
            for (int x = 1; x <= 80; ++x)
                if (child.terminal().cell(x, y).ch == U'*') {
                    ++stars;
                    EXPECT_EQ(child.terminal().cell(x, y).fg, -1) << "a colour was set at " << x << "," << y;
                }
        EXPECT_GT(stars, 0) << "the last screen is printed";
        EXPECT_FALSE(child.terminal().alternate_screen_used());
    }
}

} // namespace
