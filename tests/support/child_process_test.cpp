// The runner every whole-program test stands on: what a child is given
// (streams, environment, folder, limits, a terminal) and how its end is
// told, each case a small shell command or routine whose result shows it.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/test_scratch_folder.h"
#include "tests/support/files.h"

namespace {

using namespace std::string_literals;
using test_support::ChildEnd;
using test_support::ChildProcess;
using test_support::Spawn;
using test_support::Stream;

// Goes through sh so that a case can use pipes, redirections, `$$` and expansions; a command given
// as a plain list, such as {"cat"}, names its program directly.
std::vector<std::string> shell(const std::string& line) { return {"sh", "-c", line}; }

TEST(ChildProcess, StreamsAndEnds) {
    struct Case {
        const char* what;
        Spawn spawn;
        ChildEnd end;
        std::string out;
        // A case that names no error text still checks it: the child must then have written
        // nothing to its error stream.
        std::string err = "";
    };
    // An end is {true, exit status} or {false, signal number}. The `s` suffix keeps all five bytes
    // of "ab\0c\n"; as a plain C string it would stop after "ab". A Linux pipe holds 65536 bytes
    // by default, so with 300000 bytes `tr` would block on a pipe that nobody empties while the
    // child runs. The text expected for the closed output is dash's wording, which ties that case
    // to the system's sh.
    const Case cases[] = {
        {"an exit status", {.command = shell("exit 3")}, {true, 3}, ""},
        {"a signal", {.command = shell("kill -TERM $$")}, {false, SIGTERM}, ""},
        {"input from bytes, a zero among them", {.command = {"cat"}, .input = Stream::bytes("ab\0c\n"s)}, {true, 0},
         "ab\0c\n"s},
        {"input from nothing", {.command = {"cat"}}, {true, 0}, ""},
        {"output and error apart", {.command = shell("echo o; echo e >&2")}, {true, 0}, "o\n", "e\n"},
        {"more output than a pipe holds", {.command = shell("head -c 300000 /dev/zero | tr '\\0' x")}, {true, 0},
         std::string(300000, 'x')},
        {"output closed", {.command = shell("echo o || exit 9"), .output = Stream::closed()}, {true, 9}, "",
         "sh: 1: echo: echo: I/O error\n"},
        {"output thrown away", {.command = shell("echo o"), .output = Stream::null()}, {true, 0}, ""},
        {"a command not found", {.command = {"dvanast-no-such-command"}}, {true, 127}, ""},
        {"a folder that is not there", {.command = {"true"}, .folder = "/dvanast-no-such-folder"}, {true, 126}, ""},
        {"a routine", {.routine = [] { return ::write(STDOUT_FILENO, "r", 1) == 1 ? 7 : 1; }}, {true, 7}, "r"},
        {"an alarm after a second", {.command = {"sleep", "30"}, .limits = {.seconds = 1}}, {false, SIGALRM}, ""},
    };
    // The end is awaited before the streams are compared, so that the texts are those of a
    // finished child.
    for (const Case& c : cases) {
        ChildProcess child(c.spawn);
        EXPECT_EQ(child.wait(), c.end) << c.what;
        EXPECT_EQ(child.out(), c.out) << c.what;
        EXPECT_EQ(child.err(), c.err) << c.what;
    }
    // One number for both kinds of end: 3 stays 3, while SIGKILL (9) gives 1009, beyond the 255
    // that an exit status can reach.
    EXPECT_EQ((ChildEnd{true, 3}).code(), 3);
    EXPECT_EQ((ChildEnd{false, SIGKILL}).code(), 1000 + SIGKILL);
}

// The variables are set in the test process itself, since that is what a child inherits from, and
// removed at the end so that later tests in the same process don't see them.
TEST(ChildProcess, EnvironmentSetRemovedOrClean) {
    ::setenv("DVANAST_CHILD_KEPT", "kept", 1);
    ::setenv("DVANAST_CHILD_GONE", "there", 1);
    // `${NAME-none}`, without a colon, gives "none" just for an unset variable; one set to nothing
    // would print as empty, so removing is told apart from emptying.
    const auto line = shell("echo \"${DVANAST_CHILD_KEPT-none} ${DVANAST_CHILD_GONE-none} ${DVANAST_CHILD_NEW-none}\"");
    struct Case {
        const char* what;
        bool clean;
        std::string out;
    };
    for (const Case& c : {Case{"the test's own, changed", false, "kept none new\n"},
                          Case{"a clean one, changed", true, "none none new\n"}}) {
        // KEPT is left out of the changes, so it alone shows whether the environment was
        // inherited; nullopt removes a name, and NEW is added in both cases.
        ChildProcess child({.command = line,
                            .clean_environment = c.clean,
                            .environment = {{"DVANAST_CHILD_GONE", std::nullopt}, {"DVANAST_CHILD_NEW", "new"}}});
        EXPECT_EQ(child.wait(), (ChildEnd{true, 0})) << c.what;
        EXPECT_EQ(child.out(), c.out) << c.what;
    }
    ::unsetenv("DVANAST_CHILD_KEPT");
    ::unsetenv("DVANAST_CHILD_GONE");
}

// The files of its folder before and after, every kind of entry read back
// without opening a FIFO or following a link.
TEST(ChildProcess, FilesOfItsFolderBeforeAndAfter) {
    common::testing::ScratchFolder folder("dvanast-child");
    folder.put("a.txt", "x\r\n");
    EXPECT_EQ(test_support::files_in(folder.path()), (std::map<std::string, std::string>{{"a.txt", "x\r\n"}}));
    // The `&&` chain makes any failed step the child's exit status, so the folder's contents are
    // compared after a run known to be complete.
    ChildProcess child({.command = shell("cat a.txt a.txt > b.txt && mkfifo f && ln -s /dev/zero z && mkdir d"),
                        .folder = folder.path()});
    EXPECT_EQ(child.wait(), (ChildEnd{true, 0})) << child.err();
    const std::map<std::string, std::string> expected = {
        {"a.txt", "x\r\n"}, {"b.txt", "x\r\nx\r\n"}, {"f", "<fifo>"}, {"z", "-> /dev/zero"}, {"d", "<folder>"}};
    EXPECT_EQ(test_support::files_in(folder.path()), expected);
    EXPECT_EQ(test_support::read_file(folder.path() / "b.txt"), "x\r\nx\r\n");
    // A missing file reads as "", just as an empty one does; files_in tells the two apart, as it
    // lists only entries that exist.
    EXPECT_EQ(test_support::read_file(folder.path() / "none"), "");
}

TEST(ChildProcess, StillRunningAfterATimeoutThenKilled) {
    ChildProcess child({.command = {"sleep", "30"}});
    EXPECT_FALSE(child.ended());
    // Running out of time gives nullopt and leaves the child running and still usable: the same
    // object is then signalled and waited for again.
    EXPECT_EQ(child.wait_for(50), std::nullopt);
    child.signal(SIGKILL);
    EXPECT_EQ(child.wait_for(10000), (ChildEnd{false, SIGKILL}));
}

// On a terminal the child is the foreground job of a session of its own,
// its three streams the terminal; a stop and a continue are seen, and the
// leader ends as the child does.
TEST(ChildProcess, OnAPseudoTerminalAsAShellsForegroundJob) {
    ChildProcess job({.routine =
                          [] {
                              const bool on_terminal = ::isatty(0) && ::isatty(1) && ::isatty(2);
                              const bool foreground = ::tcgetpgrp(0) == ::getpgrp();
                              // The child leads its own process group but not the session, so
                              // another process is the session's leader, as a shell is for its
                              // jobs.
                              const bool own_group = ::getpgrp() == ::getpid() && ::getsid(0) != ::getpid();
                              if (::write(STDOUT_FILENO, "ok", 2) != 2) return 1;
                              return on_terminal && foreground && own_group ? 0 : 1;
                          },
                      .terminal = test_support::TerminalSize{20, 60}});
    EXPECT_EQ(job.wait(), (ChildEnd{true, 0}));
    // What the child wrote is read from the terminal's descriptor; the poll keeps the read from
    // blocking, and its ASSERT ends the test after five seconds without output.
    pollfd p{job.terminal(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    char shown[16] = {};
    EXPECT_EQ(std::string(shown, static_cast<std::size_t>(::read(job.terminal(), shown, sizeof shown))), "ok");

    ChildProcess sleeper({.command = {"sleep", "30"}, .terminal = test_support::TerminalSize{}});
    // Tries for at least ten seconds, calling ended() each round with its result unused, and asks
    // once more after the loop so that a change in the last round still counts.
    auto until = [&](auto seen) {
        for (int i = 0; i < 10000 && !seen(); ++i) {
            sleeper.ended();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seen();
    };
    // SIGTSTP's default stop does not happen in an orphaned process group, which a child leading
    // its own session would be in; this step therefore relies on the separate session leader.
    sleeper.signal(SIGTSTP);
    EXPECT_TRUE(until([&] { return sleeper.stopped(); })) << "stopped";
    sleeper.signal(SIGCONT);
    // The continue has to come before SIGTERM: a stopped process would not act on that signal
    // until it was continued.
    EXPECT_TRUE(until([&] { return !sleeper.stopped(); })) << "continued";
    sleeper.signal(SIGTERM);
    EXPECT_EQ(sleeper.wait_for(10000), (ChildEnd{false, SIGTERM}));
}

} // namespace
