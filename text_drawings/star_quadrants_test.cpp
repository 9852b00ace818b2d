// star_quadrants as a person sees it: the cross on blue, then the random
// stars, each in the colour of its quadrant. A few screens of a pinned
// clock are worked out by hand; a long run is held to the rules a person
// checks by eye (no star on the cross or in column 80, each in its quadrant's colour).
#include "text_drawings/star_quadrants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/scripted/scripted_run.h"
#include "text_drawings/drawings_test_support.h"

namespace {

using drawings_test::cell;
using drawings_test::Clock;
using drawings_test::Picture;
using drawings_test::same_screen;
using drawings_test::script;
using drawings_test::Star;
using drawings_test::StarProgram;
using drawings_test::expect_first_stars;
using drawings_test::expect_pauses;

constexpr int blue = 1, yellow = 14;

struct Quadrant {
    int x1, x2, y1, y2, colour;
};
const Quadrant quadrants[] = {
    {1, 39, 1, 12, 2},    // top left, green
    {42, 79, 1, 12, 4},   // top right, red
    {1, 39, 14, 25, 12},  // bottom left, light red
    {42, 79, 14, 25, 11}, // bottom right, light cyan
};

// The quadrant colour of a place; 0 on the cross and in column 80.
int quadrant_colour(int x, int y) {
    for (const auto& q : quadrants)
        if (x >= q.x1 && x <= q.x2 && y >= q.y1 && y <= q.y2) return q.colour;
    return 0;
}

bool on_cross(int x, int y) { return y == 13 || x == 40 || x == 41; }

const StarProgram program{star_quadrants::star_quadrants, 150, blue, on_cross};

// Worked out by hand from the generator's rule with the seed of the pinned
// clock (10:20:30.40 gives seed 7720 * 65536 + 2580): the column from 1 to
// 79, then the row from 1 to 25; the colour is the quadrant's.
const std::vector<Star> stars_of_10_20_30_40 = {
    {12, 14, 20}, // bottom left, light red
    {11, 49, 21}, // bottom right, light cyan
    {2, 20, 10},  // top left, green
    {11, 68, 23}, // bottom right, light cyan
};

TEST(StarQuadrants, TheFirstStarsOfAPinnedClock) {
    expect_first_stars(program, {10, 20, 30, 40}, stars_of_10_20_30_40,
                       {
                           {0, 1},   // a key waiting at the start: one star, one pause
                           {150, 1}, // the key comes as the first pause ends
                           {151, 2},
                           {450, 3},
                           {451, 4},
                       });
}

TEST(StarQuadrants, TheSetUpKeepsTheStartForegroundUnderTheBlue) {
    auto run = screen::run_scripted(star_quadrants::star_quadrants, script({10, 20, 30, 40}, 0, "start 13 6 5 5"));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(same_screen(run.text, program.with_stars({stars_of_10_20_30_40[0]}, 13)));
}

TEST(StarQuadrants, EveryStepTakesItsPause) {
    expect_pauses(program, {
                               {{0, 0, 0, 0}, 6000, 6000},
                               {{23, 59, 59, 99}, 300000, 300000},
                               {{12, 0, 0, 0}, 74950, 75000}, // the script's default time of day
                           });
}

TEST(StarQuadrants, NoStarOnTheCrossOrInColumn80AndEachInItsQuadrantColour) {
    // Many steps with no expectation worked out: the rules a person checks by eye.
    auto run = screen::run_scripted(star_quadrants::star_quadrants, script({7, 7, 7, 7}, 1500000));
    ASSERT_EQ(run.status, 0) << run.message;
    int stars = 0;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            SCOPED_TRACE("column " + std::to_string(x) + ", row " + std::to_string(y));
            const auto& c = run.text.at(x, y);
            EXPECT_EQ(c.bg, blue);
            if (on_cross(x, y)) {
                EXPECT_EQ(c, cell('*', yellow, blue));
            } else if (x == 80) {
                EXPECT_EQ(c.ch, ' ');
            } else if (c.ch == '*') {
                EXPECT_EQ(c.fg, quadrant_colour(x, y));
                ++stars;
            } else {
                EXPECT_EQ(c.ch, ' ');
            }
        }
    // 10000 steps over the 1848 places off the cross: nearly all have their star.
    EXPECT_GT(stars, 1800);
}

TEST(StarQuadrants, AStepOnTheCrossDrawsNothingButTakesItsPause) {
    // 12:00:00.11: the first place is column 6, row 13, on the cross.
    auto run = screen::run_scripted(star_quadrants::star_quadrants, script({12, 0, 0, 11}, 0));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.time_ms, 150);
    EXPECT_TRUE(same_screen(run.text, program.set_up()));
}

TEST(StarQuadrants, CtrlBreakDuringAPauseEndsWithCaretC) {
    auto run = screen::run_scripted(star_quadrants::star_quadrants, "clock 10:20:30.40 wait 200 Break");
    EXPECT_EQ(run.status, 255);
    bool caret_c = false;
    for (int y = 1; y <= 25; ++y) caret_c = caret_c || drawings_test::row(run.text, y).find("^C") != std::string::npos;
    EXPECT_TRUE(caret_c);
    EXPECT_LE(run.time_ms, 450);
}

} // namespace
