// The dice gamble in a real terminal, with one key pressed during each of
// the first five throws, each key sent once the throw stands on the screen:
// doubles on throws 1, 2, 4 and 5, nothing on throw 3, and the final screen
// with the dice 1, 6, 1, no attempts left and the sum 16000, until Enter;
// an arrow key, or two keys at once, spending two throws.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/terminal/tmux_run.h"
#include "triple_dice/dice_pips.h"

namespace terminal_test {
namespace {

using triple_dice::testing::pips;
constexpr std::array<int, 3> centres{30, 40, 50};
constexpr std::array<int, 3> box_colours{4, 2, 1}; // red, green, blue

// The value a framed die around (x, 13) shows, 0 when there is none.
int die_value(const PaneScreen& s, int x) {
    if (s.text(x - 2, 11, 5) != "\u250c\u2500\u2500\u2500\u2510" ||
        s.text(x - 2, 15, 5) != "\u2514\u2500\u2500\u2500\u2518")
        return 0;
    for (int v = 1; v <= 6; ++v) {
        bool fits = true;
        for (int r = 0; r < 3 && fits; ++r)
            fits = s.text(x - 2, 12 + r, 5) == std::string("\u2502") + pips[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(r)] + "\u2502";
        if (fits) return v;
    }
    return 0;
}

std::array<int, 3> dice(const PaneScreen& s) {
    return {die_value(s, 30), die_value(s, 40), die_value(s, 50)};
}

std::string attempts_row(int n) {
    return "    Pocet pokusov: " + std::to_string(n);
}

struct Throw {
    std::array<int, 3> dice;
    bool double_win;
};

TEST(TripleDiceInTerminal, OneKeyInEachOfTheFirstFiveThrowsWins16000) {
    const Throw throws[] = {
        {{1, 1, 6}, true}, {{2, 2, 5}, true}, {{2, 1, 3}, false},
        {{3, 1, 3}, true}, {{1, 6, 1}, true},
    };
    TmuxRun run({.program = "triple_dice"});
    int attempts = 5;
    for (const Throw& t : throws) {
        ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) {
            return dice(s) == t.dice && s.row(5) == attempts_row(attempts) &&
                   s.cursor() == std::make_pair(23, 7); // behind the sum
        })) << "throw with "
            << attempts << " attempts\n"
            << run.last().dump();
        run.keys({"x"});
        if (t.double_win) {
            ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) {
                return s.text(35, 17, 15) == "Mas dvojnasobok" && dice(s) == t.dice;
            })) << run.last().dump();
            EXPECT_EQ(run.last().fg(35, 17), 1) << "the message is blue";
        }
        --attempts;
    }

    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
        return s.row(5) == attempts_row(0);
    })) << run.last().dump();
    PaneScreen end = run.last();
    EXPECT_EQ(dice(end), (std::array<int, 3>{1, 6, 1})) << end.dump();
    EXPECT_EQ(end.row(7), "    Vyhrana suma: 16000");
    EXPECT_EQ(end.row(17), "") << "no message on the final screen";
    EXPECT_EQ(end.fg(5, 5), 1) << "the labels are blue";
    EXPECT_EQ(end.fg(5, 7), 1);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_EQ(end.fg(centres[i] - 2, 11), box_colours[i]) << "box " << i + 1;
        EXPECT_EQ(end.fg(centres[i] + 2, 15), box_colours[i]) << "box " << i + 1;
    }
    EXPECT_EQ(end.fg(30, 13), 4) << "a pip in the colour of its box";
    EXPECT_EQ(end.fg(39, 12), 2);

    run.keys({"Enter"});
    expect_clean_end(run, 0, &end);
}

TEST(TripleDiceInTerminal, TwoCodesAtOnceSpendTwoThrows) {
    // An arrow key gives two codes, and two keys typed at once are two:
    // either way one is taken in throw 1 and the other in throw 2, both
    // doubles, and throw 3 stands with 3 attempts and 4000.
    const std::vector<std::vector<std::string>> presses{{"Up"}, {"x", "y"}};
    for (const std::vector<std::string>& keys : presses) {
        SCOPED_TRACE(keys.front());
        TmuxRun run({.program = "triple_dice"});
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
            return dice(s) == std::array<int, 3>{1, 1, 6} && s.row(5) == attempts_row(5);
        })) << run.last().dump();
        run.keys(keys);
        ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
            return dice(s) == std::array<int, 3>{2, 1, 3} && s.row(5) == attempts_row(3);
        })) << run.last().dump();
        EXPECT_EQ(run.last().row(7), "    Vyhrana suma: 4000");
        run.keys({"C-\\"});
        expect_clean_end(run, 255);
    }
}

} // namespace
} // namespace terminal_test
