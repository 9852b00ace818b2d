// The dice on their own: every face with its frame and colour, the whole
// screen of show_dice, and the throws of the never-seeded generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/scripted/scripted_run.h"
#include "triple_dice/dice_test_screen.h"
#include "triple_dice/triple_dice.h"

namespace triple_dice {
namespace {

struct FaceCase {
    int value;
    int colour;
};

class DiceFace : public ::testing::TestWithParam<FaceCase> {};

// The die drawn at (40, 13) on a cyan screen: a frame of code page 437 line
// characters around the pips, all in the die's colour, nothing else touched.
TEST_P(DiceFace, FrameAndPipsInTheDieColour) {
    const FaceCase c = GetParam();
    auto run = screen::run_scripted(
        [&](screen::Console& con) {
            con.set_background_colour(3);
            con.set_text_colour(7);
            con.clear_screen();
            TripleDice game{con};
            game.draw_die(static_cast<std::uint8_t>(c.value), 40, 13, c.colour);
        },
        "");
    ASSERT_EQ(run.status, 0);
    const auto& face = testing::pips[static_cast<std::size_t>(c.value - 1)];
    const std::string expected[5] = {
        "\xDA\xC4\xC4\xC4\xBF",
        "\xB3" + face[0] + "\xB3",
        "\xB3" + face[1] + "\xB3",
        "\xB3" + face[2] + "\xB3",
        "\xC0\xC4\xC4\xC4\xD9",
    };
    for (int y = 1; y <= screen::TextScreen::rows; ++y)
        for (int x = 1; x <= screen::TextScreen::columns; ++x) {
            const auto& cell = run.text.at(x, y);
            const bool in_box = x >= 38 && x <= 42 && y >= 11 && y <= 15;
            const char want = in_box ? expected[y - 11][static_cast<std::size_t>(x - 38)] : ' ';
            ASSERT_EQ(cell.ch, static_cast<std::uint8_t>(want)) << "column " << x << ", row " << y;
            ASSERT_EQ(cell.fg, in_box ? c.colour : 7) << "column " << x << ", row " << y;
            ASSERT_EQ(cell.bg, 3) << "column " << x << ", row " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Values, DiceFace,
                         ::testing::Values(FaceCase{1, 4}, FaceCase{2, 2}, FaceCase{3, 1},
                                           FaceCase{4, 14}, FaceCase{5, 15}, FaceCase{6, 9}),
                         [](const auto& param_info) { return "value_" + std::to_string(param_info.param.value); });

// show_dice on a screen with a magenta background: the three boxes in red,
// green and blue, the labels in blue, no background set anywhere, and the
// cursor left after the sum.
TEST(DiceShow, BoxesLabelsAndColours) {
    auto run = screen::run_scripted(
        [](screen::Console& con) {
            con.set_background_colour(5);
            TripleDice game{con};
            game.d1 = 6;
            game.d2 = 2;
            game.d3 = 5;
            game.attempts = 3;
            game.sum = 243000;
            con.write("old text");
            game.show_dice();
        },
        "");
    ASSERT_EQ(run.status, 0);
    const auto shot = testing::shot_of(run.text);
    EXPECT_EQ(testing::die_value(shot, 30), 6);
    EXPECT_EQ(testing::die_value(shot, 40), 2);
    EXPECT_EQ(testing::die_value(shot, 50), 5);
    for (int y = 1; y <= 25; ++y) {
        switch (y) {
        case 5: EXPECT_EQ(shot.text(y), "    Pocet pokusov: 3"); break;
        case 7: EXPECT_EQ(shot.text(y), "    Vyhrana suma: 243000"); break;
        case 11: case 15: EXPECT_EQ(shot.text(y), std::string(27, ' ') + "#####     #####     #####"); break;
        case 12: case 13: case 14: break; // the faces, read above
        default: EXPECT_EQ(shot.text(y), "") << "row " << y;
        }
    }
    struct Span { int from, to, y, fg; };
    const Span coloured[] = {{28, 32, 11, 4}, {38, 42, 11, 2}, {48, 52, 11, 1}, {28, 32, 15, 4},
                             {38, 42, 15, 2}, {48, 52, 15, 1}, {5, 20, 5, 1},   {5, 24, 7, 1}};
    for (const auto& s : coloured)
        for (int x = s.from; x <= s.to; ++x) EXPECT_EQ(shot.fg(x, s.y), s.fg) << x << "," << s.y;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(shot.bg(x, y), 5) << x << "," << y;
    EXPECT_EQ(run.text.cursor_x(), 25);
    EXPECT_EQ(run.text.cursor_y(), 7);
}

// The generator is never seeded: the same throws in every run.
TEST(DiceRoll, TheFirstFourteenThrows) {
    const std::vector<std::array<int, 3>> throws = {
        {1, 1, 6}, {2, 2, 5}, {2, 1, 3}, {3, 1, 3}, {1, 6, 1}, {2, 6, 3}, {5, 2, 5},
        {6, 5, 2}, {1, 2, 3}, {2, 5, 2}, {3, 1, 6}, {2, 5, 6}, {3, 6, 5}, {1, 1, 1}};
    for (int run_number = 1; run_number <= 2; ++run_number) {
        std::vector<std::array<int, 3>> seen;
        auto run = screen::run_scripted(
            [&](screen::Console& con) {
                TripleDice game{con};
                for (std::size_t i = 0; i < throws.size(); ++i) {
                    game.roll_dice();
                    seen.push_back({game.d1, game.d2, game.d3});
                }
            },
            "");
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(seen, throws) << "run " << run_number;
    }
}

} // namespace
} // namespace triple_dice
