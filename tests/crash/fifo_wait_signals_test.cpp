// Signals while film_fees waits in the open of its film file, a FIFO whose
// writer has not come yet. A resize in a terminal interrupts the wait, and
// the open is made again: the table comes once the writer does. A
// Ctrl+Break in the pipe mode ends the run as a Ctrl+Break (255, "^C"), at
// once or once the writer has come and the next screen output is made,
// never as a failed open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "common/test_scratch_folder.h"
#include "screen/testing/vterm_harness.h"
#include "tests/crash/crash_run.h"
#include "tests/support/child_process.h"
#include "tests/support/fifo_feed.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string films = "Hra;Edo;1 2 5\r\nDom;Edo Vlkolinsky;9 1 5\r\n";
const std::string key = "1 1\r\n9 2\r\n";

// The folder of a film_fees run whose film file is a FIFO.
void put_fifo_films(const common::testing::ScratchFolder& folder) {
    folder.put("kodovanie.txt", key);
    ASSERT_EQ(::mkfifo(folder.file("filmy.txt").c_str(), 0600), 0);
}

// True once the process waits in the open of a FIFO for its writer.
bool waits_for_a_writer(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    in >> where;
    return where == "wait_for_partner";
}

bool wait_until_waiting(pid_t pid, int ms = 10000) {
    for (int i = 0; i < ms; ++i) {
        if (waits_for_a_writer(pid)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(FifoWaitSignals, AResizeInATerminalIsNoFailure) {
    common::testing::ScratchFolder folder("dvanast-fifo-wait");
    put_fifo_films(folder);
    test_support::Spawn spawn = test_support::program_in("film_fees", folder.path());
    spawn.environment.insert(spawn.environment.end(), {{"TERM", "xterm-256color"}, {"COLORTERM", ""}, {"TMUX", ""}});
    spawn.terminal = test_support::TerminalSize{25, 80};
    screen::harness::PtyChild child(spawn);
    const pid_t pid = child.program();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_until_waiting(pid)) << "film_fees never waited for its film file";
    for (int i = 0; i < 4; ++i) {
        child.resize(i % 2 == 0 ? 30 : 25, i % 2 == 0 ? 100 : 80);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(wait_until_waiting(pid, 2000)) << "film_fees gave up its wait";
    // The film file is read three times: the table, the fees, the scrambler.
    test_support::ChildProcess feeder(
        test_support::feeding([&] { test_support::feed_fifo_each_open(folder.path() / "filmy.txt", {films}, 3); }));
    auto shows = [](const std::string& text) {
        return [text](const screen::harness::VirtualTerminal& t) {
            for (int y = 1; y <= t.rows(); ++y)
                if (t.row_text(y).find(text) != std::string::npos) return true;
            return false;
        };
    };
    EXPECT_TRUE(child.wait_until(shows("Honore Eda Vlkolinskeho za filmy:")));
    child.type("x");
    auto end = child.wait_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, (screen::harness::ChildEnd{true, 0}));
    EXPECT_FALSE(shows("Runtime error")(child.terminal()));
    EXPECT_TRUE(test_support::matches_with_letters("@Hra;Edo;1 2 5\r\n", folder.get("kfilmy.txt")));
    EXPECT_EQ(folder.get("filmy1.txt"), "Hra;Edo;1 2 5\r\n");
}

TEST(FifoWaitSignals, ACtrlBreakInThePipeModeIsACtrlBreak) {
    common::testing::ScratchFolder folder("dvanast-fifo-wait");
    put_fifo_films(folder);
    test_support::ChildProcess run(crash::piped("film_fees", folder.path()));
    ASSERT_TRUE(wait_until_waiting(run.pid())) << "film_fees never waited for its film file";
    run.signal(SIGINT);
    // The writer comes a while later, unless the run has ended at once: a
    // writer there at once would end the wait before the signal does.
    for (int i = 0; i < 200 && !run.ended(); ++i) std::this_thread::sleep_for(1ms);
    std::string fifo = folder.file("filmy.txt");
    for (int i = 0; i < 5000 && !run.ended(); ++i) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // ENXIO while no reader is there
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, films.data(), films.size()), static_cast<ssize_t>(films.size()));
            ::close(fd);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(run.wait(), (test_support::ChildEnd{true, 255}));
    std::string out = run.out();
    EXPECT_NE(out.find("^C"), std::string::npos) << out;
    EXPECT_EQ(out.find("Runtime error"), std::string::npos) << out;
    EXPECT_FALSE(folder.has("kfilmy.txt"));
}

} // namespace
