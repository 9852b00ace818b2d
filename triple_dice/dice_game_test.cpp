// Whole runs of triple_dice on the virtual clock. Each case is a timeline of
// moments: keys pressed at a moment, and what a person sees then (the three
// dice, the attempts, the winnings and the win message), read from
// snapshots taken half-way through each second; then how the run ends.
// Then single throws scored from chosen seeds, and Ctrl+Break.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/random.h"
#include "screen/scripted/scripted_run.h"
#include "triple_dice/dice_test_screen.h"
#include "triple_dice/triple_dice.h"

namespace triple_dice {
namespace {

using Throw = std::array<int, 3>;

struct Moment {
    int at_ms;              // on the virtual clock
    std::string keys;       // pressed at that moment, after the snapshot
    Throw dice;             // what the screen shows then
    int attempts;
    int sum;
    std::string message;    // at column 35 of row 17, "" for none
};

struct GameCase {
    const char* name;
    std::vector<Moment> moments;
    std::string tail;       // script after the last moment
    int status;             // 124: stopped waiting for a key it never got
    long long end_ms;       // the virtual clock at the end
};

const std::string dvoj = "Mas dvojnasobok", troj = "Mas trojnasobok";

// The throws of the first passes: (1,1,6) (2,2,5) (2,1,3) (3,1,3) (1,6,1)
// (2,6,3) (5,2,5) (6,5,2) (1,2,3) (2,5,2) (3,1,6) (2,5,6) (3,6,5) (1,1,1).
const GameCase game_cases[] = {
    {"one_key_in_each_of_five_throws",
     {{500, "x", {1, 1, 6}, 5, 1000, ""},
      {1500, "", {1, 1, 6}, 5, 1000, dvoj}, // the win stays one more second
      {2500, "x", {2, 2, 5}, 4, 2000, ""},
      {3500, "", {2, 2, 5}, 4, 2000, dvoj},
      {4500, "x", {2, 1, 3}, 3, 4000, ""},  // no win, no extra second
      {5500, "x", {3, 1, 3}, 2, 4000, ""},
      {6500, "", {3, 1, 3}, 2, 4000, dvoj},
      {7500, "x", {1, 6, 1}, 1, 8000, ""},
      {8500, "", {1, 6, 1}, 1, 8000, dvoj},
      {9500, "", {1, 6, 1}, 0, 16000, ""}}, // the final screen, waiting for Enter
     "wait 1000 Enter", 0, 10500},
    {"no_keys_throws_every_second",
     {{500, "", {1, 1, 6}, 5, 1000, ""},   {1500, "", {2, 2, 5}, 5, 1000, ""},
      {2500, "", {2, 1, 3}, 5, 1000, ""},  {3500, "", {3, 1, 3}, 5, 1000, ""},
      {4500, "", {1, 6, 1}, 5, 1000, ""},  {5500, "", {2, 6, 3}, 5, 1000, ""},
      {6500, "", {5, 2, 5}, 5, 1000, ""},  {7500, "", {6, 5, 2}, 5, 1000, ""},
      {8500, "", {1, 2, 3}, 5, 1000, ""},  {9500, "", {2, 5, 2}, 5, 1000, ""},
      {10500, "", {3, 1, 6}, 5, 1000, ""}, {11500, "", {2, 5, 6}, 5, 1000, ""},
      {12500, "", {3, 6, 5}, 5, 1000, ""}, {13500, "k", {1, 1, 1}, 5, 1000, ""},
      {14500, "", {1, 1, 1}, 5, 1000, troj},
      {15500, "", {4, 1, 4}, 4, 3000, ""}}, // the next throw, once the win message has had its second
     "", 124, 16000},
    {"several_keys_in_one_second_one_per_pass",
     {{500, "\"xyz\"", {1, 1, 6}, 5, 1000, ""},
      {1500, "", {1, 1, 6}, 5, 1000, dvoj},
      {2500, "", {2, 2, 5}, 4, 2000, ""},
      {3500, "", {2, 2, 5}, 4, 2000, dvoj},
      {4500, "", {2, 1, 3}, 3, 4000, ""},
      {5500, "", {3, 1, 3}, 2, 4000, ""}, // all three spent: the double goes unscored
      {6500, "", {1, 6, 1}, 2, 4000, ""}},
     "", 124, 7000},
    {"key_without_a_character_spends_two_attempts",
     {{500, "Up", {1, 1, 6}, 5, 1000, ""},
      {2500, "", {2, 2, 5}, 4, 2000, ""},
      {4500, "", {2, 1, 3}, 3, 4000, ""},
      {5500, "", {3, 1, 3}, 3, 4000, ""}},
     "", 124, 6000},
    {"waiting_enter_ends_the_final_wait_at_once",
     {{500, "\"abcde\" Enter", {1, 1, 6}, 5, 1000, ""}}, "", 0, 9000},
    {"final_wait_needs_enter",
     {{500, "\"abcde\"", {1, 1, 6}, 5, 1000, ""}, {9500, "x", {1, 6, 1}, 0, 16000, ""}}, "", 124, 9500},
};

std::string script_of(const GameCase& c) {
    std::string script = "start 14 5 1 1"; // yellow on magenta found at start
    int now = 0;
    for (std::size_t i = 0; i < c.moments.size(); ++i) {
        const Moment& m = c.moments[i];
        script += " wait " + std::to_string(m.at_ms - now) + " snap m" + std::to_string(i) + " " + m.keys;
        now = m.at_ms;
    }
    return script + " " + c.tail;
}

void expect_screen(const testing::Shot& s, const Moment& m) {
    EXPECT_EQ(testing::die_value(s, 30), m.dice[0]);
    EXPECT_EQ(testing::die_value(s, 40), m.dice[1]);
    EXPECT_EQ(testing::die_value(s, 50), m.dice[2]);
    EXPECT_EQ(s.text(5), "    Pocet pokusov: " + std::to_string(m.attempts));
    EXPECT_EQ(s.text(7), "    Vyhrana suma: " + std::to_string(m.sum));
    EXPECT_EQ(s.text(17), m.message.empty() ? "" : std::string(34, ' ') + m.message);
    for (std::size_t x = 0; x < m.message.size(); ++x) EXPECT_EQ(s.fg(35 + static_cast<int>(x), 17), 1);
    for (int y : {1, 2, 3, 4, 6, 8, 9, 10, 16, 18, 19, 20, 21, 22, 23, 24, 25})
        EXPECT_EQ(s.text(y), "") << "row " << y;
    // The background found at start is never changed.
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.bg(x, y), 5) << x << "," << y;
}

class DiceGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(DiceGame, ShowsEachThrowForItsSecond) {
    const GameCase& c = GetParam();
    const auto dir = std::filesystem::path(::testing::TempDir()) /
                     ("dice_game_" + std::to_string(getpid()) + "_" + c.name);
    std::filesystem::remove_all(dir);
    auto run = screen::run_scripted(triple_dice, script_of(c), dir.string());
    EXPECT_EQ(run.status, c.status) << run.message;
    EXPECT_EQ(run.time_ms, c.end_ms);
    for (std::size_t i = 0; i < c.moments.size(); ++i) {
        SCOPED_TRACE("at " + std::to_string(c.moments[i].at_ms) + " ms");
        expect_screen(testing::load_shot(dir.string(), "m" + std::to_string(i)), c.moments[i]);
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Timelines, DiceGame, ::testing::ValuesIn(game_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The final screen of five scored keys: the last throw, no attempts, 16000.
TEST(DiceGameEnd, FinalScreenAfterFiveKeys) {
    auto run = screen::run_scripted(triple_dice, "start 14 5 1 1 wait 500 \"abcde\" Enter");
    ASSERT_EQ(run.status, 0);
    expect_screen(testing::shot_of(run.text), {9000, "", {1, 6, 1}, 0, 16000, ""});
    const auto shot = testing::shot_of(run.text);
    for (auto [from, fg] : {std::pair{28, 4}, {38, 2}, {48, 1}})
        for (int y = 11; y <= 15; ++y)
            for (int x = from; x < from + 5; ++x) EXPECT_EQ(shot.fg(x, y), fg) << x << "," << y;
}

// One throw scored on its own, from a seed whose first throw shows the
// dice: every kind of pair doubles, three equal values triple (and only
// triple), and a win keeps its message on show one more second.
struct ScoreCase {
    Throw dice;
    bool key;               // a key waiting when the second is over (else one comes later)
    std::string message;
    int sum, attempts;
    long long end_ms;
};

const ScoreCase score_cases[] = {
    {{4, 4, 4}, true, troj, 3000, 4, 2000},
    {{3, 3, 5}, true, dvoj, 2000, 4, 2000}, // d1 = d2
    {{5, 3, 5}, true, dvoj, 2000, 4, 2000}, // d1 = d3
    {{2, 6, 6}, true, dvoj, 2000, 4, 2000}, // d2 = d3
    {{1, 2, 3}, true, "", 1000, 4, 1000},
    {{6, 5, 4}, true, "", 1000, 4, 1000},
    {{4, 4, 4}, false, "", 1000, 5, 1000},  // no key: nothing scored
};

std::uint32_t seed_throwing(const Throw& dice) {
    for (std::uint32_t seed = 0;; ++seed) {
        common::Random r;
        r.set_seed(seed);
        Throw t{};
        for (int& d : t) d = static_cast<int>(r.random_below(6)) + 1;
        if (t == dice) return seed;
    }
}

TEST(DiceScore, EachThrowScoresByItsEqualValues) {
    for (const auto& c : score_cases) {
        SCOPED_TRACE(std::to_string(c.dice[0]) + "," + std::to_string(c.dice[1]) + "," +
                     std::to_string(c.dice[2]) + (c.key ? " with a key" : " without a key"));
        int sum = 0, attempts = 0;
        auto run = screen::run_scripted(
            [&](screen::Console& con) {
                TripleDice game{con};
                game.random.set_seed(seed_throwing(c.dice));
                game.attempts = 5;
                game.sum = 1000;
                game.throw_and_score();
                sum = game.sum;
                attempts = game.attempts;
            },
            // Without a key in time, one comes later so that the script goes on.
            std::string("start 14 5 1 1 ") + (c.key ? "x" : "wait 1500 x"));
        EXPECT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(run.time_ms, c.end_ms);
        // Shown before the scoring: the throw, 5 attempts and 1000; then the message.
        expect_screen(testing::shot_of(run.text), {0, "", c.dice, 5, 1000, c.message});
    }
}

// Ctrl+Break while a throw is on show, or at the final wait for Enter: "^C"
// at the cursor, which stands after the sum, and status 255.
struct BreakCase {
    const char* name;
    std::string script;
    Throw dice;
    std::string sum_row;
    long long end_ms;
};

TEST(DiceBreak, CtrlBreakEndsWithCaretC) {
    const BreakCase cases[] = {
        {"during the second throw", "wait 1500 Break", {2, 2, 5}, "    Vyhrana suma: 1000^C", 2000},
        {"at the final wait", "wait 500 \"abcde\" wait 9500 \"ok\" wait 100 Break", {1, 6, 1},
         "    Vyhrana suma: 16000ok^C", 10100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = screen::run_scripted(triple_dice, "start 14 5 1 1 " + c.script);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.time_ms, c.end_ms);
        const auto shot = testing::shot_of(run.text);
        EXPECT_EQ(testing::die_value(shot, 30), c.dice[0]);
        EXPECT_EQ(testing::die_value(shot, 40), c.dice[1]);
        EXPECT_EQ(testing::die_value(shot, 50), c.dice[2]);
        EXPECT_EQ(shot.text(7), c.sum_row);
    }
}

} // namespace
} // namespace triple_dice
