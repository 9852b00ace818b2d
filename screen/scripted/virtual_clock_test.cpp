// The virtual clock of scripted runs: delays move it exactly, a blocking
// read moves it to the next key, a busy poll idles 1 ms only when nothing
// else moved the clock since the poll before, snapshots are taken during
// the wait that passes their time, and a run whose keys ran out ends at 124.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/random.h"
#include "screen/console/console.h"
#include "screen/scripted/scripted_run.h"
#include "screen/testing/screen_rows.h"

namespace screen {
namespace {

namespace fs = std::filesystem;

using screen::testing::trimmed_row;

// A file that cannot be opened gives an empty string and no error, so a test that needs the file
// has to check for content.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh, empty folder for one test's snapshots.
fs::path scratch(const std::string& name) {
    // The folder is only cleared away here; write_snapshot makes it when the first snapshot is
    // written. The process id keeps test programs running side by side out of each other's files.
    fs::path p = fs::temp_directory_path() / ("dvanast_clock_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(p);
    return p;
}

TEST(VirtualClock, EachOperationMovesTheClockByTheRules) {
    // The clock as each step leaves it; the only key comes at 100 ms.
    std::vector<long long> times;
    // Waits add up, so y is due at 1100 ms, well past the 121 ms at which the block ends.
    auto run = run_scripted(
        [&](Console& con) {
            // The comma operator finishes the console call before the time is noted, so each step
            // adds one entry: eleven steps, eleven times.
            auto now = [&] { times.push_back(con.now() / nanos_per_ms); };
            con.delay_ms(5), now();      // a delay: 5
            con.key_waiting(), now();    // first poll after the delay: no idling
            con.key_waiting(), now();    // poll after poll: 1 ms
            con.key_waiting(), now();    //   and another
            con.write("drawing takes no time"), now();
            con.key_waiting(), now();    // still poll after poll
            con.delay_ms(0), now();      // a zero delay moves nothing,
            con.key_waiting(), now();    //   so this poll idles
            con.read_key(), now();       // a blocking read: to the key's time
            con.delay_ms(1), now();
            con.delay_ms(20), now();
        },
        "wait 100 x wait 1000 y");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(times, (std::vector<long long>{5, 5, 6, 7, 7, 8, 8, 9, 100, 101, 121}));
}

// A poll right after a delay must not idle: 1 ms more in each round would push the end off the
// multiples of 200 expected here.
TEST(VirtualClock, APacedLoopKeepsItsExactTiming) {
    struct Case {
        const char* script;
        int rounds;          // draw and delay rounds before key_waiting is true
        long long time_ms;
    };
    // A key is noticed at the first poll after the delay that reaches it. Keys at 999 and 1000 are
    // both found after round five, while one at 1001 needs a sixth round, ending at 1200. A key
    // due at 0 still costs one round, because the loop polls only after its delay.
    const std::vector<Case> cases = {
        {"wait 1000 x", 5, 1000},   // the key arrives exactly as the fifth delay ends
        {"wait 1001 x", 6, 1200},
        {"wait 999 x", 5, 1000},
        {"x", 1, 200},
    };
    for (const auto& c : cases) {
        int rounds = 0;
        auto run = run_scripted(
            [&](Console& con) {
                do {
                    con.write("*");
                    con.delay_ms(200);
                    ++rounds;
                } while (!con.key_waiting());
            },
            c.script);
        EXPECT_EQ(run.status, 0) << c.script;
        EXPECT_EQ(rounds, c.rounds) << c.script;
        EXPECT_EQ(run.time_ms, c.time_ms) << c.script;
        // The stars on the screen count the rounds a second time, apart from the counter in the
        // block.
        EXPECT_EQ(trimmed_row(run.text, 1), std::string(static_cast<std::size_t>(c.rounds), '*'));
    }
}

// Eight polls are made: the first does not idle, the other seven idle 1 ms each, and the last one
// returns true and so is not counted.
TEST(VirtualClock, ABusyLoopEndsWhenTheKeyComes) {
    long long polls = 0;
    auto run = run_scripted(
        [&](Console& con) {
            while (!con.key_waiting()) ++polls;
        },
        "wait 7 x");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.time_ms, 7);
    EXPECT_EQ(polls, 7); // at 0, 1, ... 6; the poll that reaches 7 finds the key
}

TEST(VirtualClock, SnapshotsAreTakenDuringTheWaitThatPassesTheirTime) {
    fs::path dir = scratch("snaps");
    auto run = run_scripted(
        [](Console& con) {
            con.write("A");
            con.delay_ms(100);
            con.write("B");
            con.delay_ms(100);
            con.write("C");
            con.read_key();
            con.write("D");
        },
        "snap zero wait 100 snap at100 wait 50 snap mid wait 100 snap later x", dir.string());
    EXPECT_EQ(run.status, 0);
    struct Shot {
        const char* name;
        const char* row1;
        long long time_ms;
    };
    // A snapshot shows what was drawn before the wait that passes it. "zero" is due at 0 but is
    // taken in the first delay, after A was written; "at100" falls due as that delay ends, before
    // B; "mid" lies inside the second delay; "later" is passed by the blocking read. D takes no
    // time, so "final" is at 250 too.
    const std::vector<Shot> shots = {
        {"zero", "A", 0}, {"at100", "A", 100}, {"mid", "AB", 150}, {"later", "ABC", 250}, {"final", "ABCD", 250},
    };
    for (const auto& s : shots) {
        std::string txt = slurp(dir / (std::string(s.name) + ".txt"));
        // Stops here when the snapshot is missing, before the row is compared.
        ASSERT_FALSE(txt.empty()) << s.name;
        std::string first = txt.substr(0, txt.find('\n'));
        EXPECT_EQ(first, s.row1 + std::string(80 - std::string(s.row1).size(), ' ')) << s.name;
        std::string json = slurp(dir / (std::string(s.name) + ".json"));
        // The comma closes the number, so a time that merely begins with the same digits does not
        // match.
        EXPECT_NE(json.find("\"time_ms\":" + std::to_string(s.time_ms) + ","), std::string::npos)
            << s.name << ": " << json;
    }
    fs::remove_all(dir);
}

// The script holds no key, yet the blocking read first moves the clock on to the snapshot at 500
// and only then ends the run.
TEST(VirtualClock, SnapshotsAfterTheLastKeyAreTakenWhileTheProgramWaits) {
    fs::path dir = scratch("late");
    auto run = run_scripted([](Console& con) { con.write("w"), con.read_key(); }, "wait 500 snap late", dir.string());
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.time_ms, 500);
    EXPECT_TRUE(fs::exists(dir / "late.txt"));
    fs::remove_all(dir);
}

TEST(VirtualClock, TheRunStopsWithStatus124WhenItWaitsForAKeyThatNeverComes) {
    struct Case {
        const char* what;
        std::function<void(Console&)> block;
        const char* script;
        long long time_ms;
    };
    // The clock stays where the last wait left it. The typed line gets its two digits at 10 but no
    // Enter, so it waits on. In the poll loop the snapshot at 250 is still to come at the polls at
    // 100 and 200; the third delay passes it, and the poll at 300 finds nothing left.
    const std::vector<Case> cases = {
        {"a read after the last key", [](Console& con) { con.read_key(), con.read_key(); }, "wait 30 a", 30},
        {"a read with no keys at all", [](Console& con) { con.read_key(); }, "", 0},
        {"a typed line never ended", [](Console& con) { con.read_typed_line(); }, "wait 10 \"12\"", 10},
        {"a poll after the last event", [](Console& con) {
             // The loop has no exit of its own; only the end of the script stops it.
             for (;;) {
                 con.delay_ms(100);
                 con.key_waiting();
             }
         },
         "wait 250 snap s", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = scratch("end");
        auto run = run_scripted(c.block, c.script, dir.string());
        EXPECT_EQ(run.status, 124);
        EXPECT_EQ(run.time_ms, c.time_ms);
        EXPECT_NE(run.message.find("key script ended"), std::string::npos) << run.message;
        // The message is meant as one line on standard error, so it must hold no line feed.
        EXPECT_EQ(run.message.find('\n'), std::string::npos);
        // The final snapshot shows the screen as it stands: no "^C".
        EXPECT_EQ(slurp(dir / "final.txt").find("^C"), std::string::npos);
        // The closing brace pins the whole number and shows that the status is the last entry.
        EXPECT_NE(slurp(dir / "final.json").find("\"exit\":124}"), std::string::npos);
        fs::remove_all(dir);
    }
}

// The keys a, b and c are all due at 0. The single read takes a and the block returns, so the
// clock never moves towards d, and the unread keys do not change the status.
TEST(VirtualClock, KeysAfterTheEndOfTheProgramAreLeftUnread) {
    auto run = run_scripted([](Console& con) { con.read_key(); }, "a b c wait 100 d");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.time_ms, 0);
}

TEST(VirtualClock, TimeOfDayIsTheClockLinePlusTheVirtualTime) {
    struct Case {
        const char* script;
        unsigned delay;
        common::TimeOfDay expected;
    };
    // The day starts at noon unless a clock line sets it, and milliseconds are cut down to
    // hundredths: 1234 ms adds 1.23 s. From 23:59:59.95, 70 ms adds 7 hundredths and passes
    // midnight to 0.02. From 10:59:59.99, 9 ms adds nothing, while 10 ms adds one hundredth and
    // carries through to 11:00.
    const std::vector<Case> cases = {
        {"", 0, {12, 0, 0, 0}},
        {"", 1234, {12, 0, 1, 23}},
        {"clock 07:08:09.10", 0, {7, 8, 9, 10}},
        {"clock 23:59:59.95", 70, {0, 0, 0, 2}},
        {"clock 10:59:59.99", 9, {10, 59, 59, 99}},
        {"clock 10:59:59.99", 10, {11, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        common::TimeOfDay t;
        run_scripted(
            [&](Console& con) {
                con.delay_ms(c.delay);
                // Read inside the block, because the console is gone once run_scripted returns.
                t = con.time_of_day();
            },
            c.script);
        EXPECT_EQ(t.hour, c.expected.hour) << c.script << " +" << c.delay;
        EXPECT_EQ(t.minute, c.expected.minute) << c.script << " +" << c.delay;
        EXPECT_EQ(t.second, c.expected.second) << c.script << " +" << c.delay;
        EXPECT_EQ(t.hundredths, c.expected.hundredths) << c.script << " +" << c.delay;
    }
}

// The four numbers are foreground, background, column and row. Cells far from the cursor have the
// start colours too, and writing x at column 40 moves the cursor to 41.
TEST(ScriptedRun, StartLineSetsTheScreenTheProgramFinds) {
    auto run = run_scripted([](Console& con) { con.write("x"); }, "start 14 1 40 12");
    EXPECT_EQ(run.text.at(40, 12), (Cell{'x', 14, 1}));
    EXPECT_EQ(run.text.at(1, 1), (Cell{' ', 14, 1}));
    EXPECT_EQ(run.text.at(80, 25), (Cell{' ', 14, 1}));
    EXPECT_EQ(run.text.cursor_x(), 41);
    EXPECT_EQ(run.text.cursor_y(), 12);

    // With no start line the program finds 7 on 0 and the cursor at the top left.
    auto plain = run_scripted([](Console&) {}, "");
    EXPECT_EQ(plain.text.at(1, 1), (Cell{' ', 7, 0}));
    EXPECT_EQ(plain.text.cursor_x(), 1);
    EXPECT_EQ(plain.text.cursor_y(), 1);
}

TEST(ScriptedRun, GraphicsOpensUnlessTheScriptSaysNographics) {
    struct Case {
        const char* script;
        bool opens;
    };
    for (const auto& c : std::vector<Case>{{"", true}, {"nographics", false}}) {
        // 99 is neither 0 nor negative, so a result that was never stored fails in both cases.
        int result = 99;
        auto run = run_scripted(
            [&](Console& con) {
                con.open_graphics("d:\\zq\\gdv");
                result = con.graphics_result();
                con.fill_bar(10, 10, 20, 20);
            },
            c.script);
        EXPECT_EQ(run.graphics_open, c.opens) << c.script;
        EXPECT_EQ(result == 0, c.opens) << c.script;
        if (!c.opens) {
            EXPECT_LT(result, 0);
        }
        // The bar is drawn without set_fill, so 15 is the fill colour graphics opens with. When
        // graphics did not open, the same call leaves the framebuffer at 0.
        EXPECT_EQ(run.graphics.at(15, 15), c.opens ? 15 : 0) << c.script;
    }
}

// The first read returns the negative code and clears it, so a program that needs the code twice
// has to keep it.
TEST(ScriptedRun, GraphicsResultIsResetByReadingIt) {
    std::vector<int> results;
    run_scripted(
        [&](Console& con) {
            con.open_graphics("x");
            results.push_back(con.graphics_result());
            results.push_back(con.graphics_result());
        },
        "nographics");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_LT(results[0], 0);
    EXPECT_EQ(results[1], 0);
}

TEST(ScriptedRun, TwoRunsInOneProcessGiveTheSameResult) {
    auto block = [](Console& con) {
        common::Random random;
        // The seed comes from the virtual time of day, so two runs with the same clock line draw
        // the same numbers whatever the real time is.
        random.seed_random_from_clock(con.time_of_day());
        for (int i = 0; i < 5; ++i) {
            con.write_whole(random.random_below(100), 4);
            con.delay_ms(33);
        }
        while (!con.key_waiting()) con.delay_ms(10);
    };
    // The five delays take 165 ms; steps of 10 ms then pass the key at 400, and the poll at 405
    // finds it.
    auto first = run_scripted(block, "clock 08:30:15.50 wait 400 x");
    auto second = run_scripted(block, "clock 08:30:15.50 wait 400 x");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.time_ms, second.time_ms);
    EXPECT_EQ(trimmed_row(first.text, 1), trimmed_row(second.text, 1));
    // Five numbers below 100, each right-aligned in 4 columns, fill exactly 20, and the last
    // column is a digit, so trimming removes none of them.
    EXPECT_EQ(trimmed_row(first.text, 1).size(), 20u);
}

} // namespace
} // namespace screen
