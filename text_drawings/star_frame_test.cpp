// star_frame as a person sees it: the yellow frame on green, then random
// stars inside it in any colour but green. A few screens of a pinned clock
// are worked out by hand; a long run is held to the rules a person checks
// by eye (no star on the frame or outside it, never green).
#include "text_drawings/star_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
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

constexpr int green = 2, yellow = 14;

bool on_frame(int x, int y) {
    bool rows = (y == 2 || y == 24) && x >= 2 && x <= 79;
    bool sides = (x == 2 || x == 79) && y >= 2 && y <= 24;
    return rows || sides;
}
bool inside(int x, int y) { return x >= 3 && x <= 78 && y >= 3 && y <= 23; }

const StarProgram program{star_frame::star_frame, 300, green, on_frame};

// Worked out by hand from the generator's rule with the seed of the pinned
// clock (10:20:30.40 gives seed 7720 * 65536 + 2580): the colour, the
// column from 3 to 78, the row from 3 to 23. The first colour drawn comes
// out green and is drawn again (light red), so a program that kept the
// green, or took the column from the green's number, shows another picture.
const std::vector<Star> stars_of_10_20_30_40 = {
    {12, 49, 19}, // light red
    {3, 30, 21},  // cyan
    {14, 62, 17}, // yellow
    {8, 16, 4},   // dark grey
};

TEST(StarFrame, TheFirstStarsOfAPinnedClock) {
    expect_first_stars(program, {10, 20, 30, 40}, stars_of_10_20_30_40,
                       {
                           {0, 1},   // a key waiting at the start: one star, one pause
                           {300, 1}, // the key comes as the first pause ends
                           {301, 2},
                           {900, 3},
                           {901, 4},
                       });
}

TEST(StarFrame, TheSetUpKeepsTheStartForegroundUnderTheGreen) {
    // 08:15:00.00: the first star is light cyan, column 51, row 12.
    auto run = screen::run_scripted(star_frame::star_frame, script({8, 15, 0, 0}, 0, "start 13 6 5 5"));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(same_screen(run.text, program.with_stars({{11, 51, 12}}, 13)));
}

TEST(StarFrame, EveryStepTakesItsPause) {
    expect_pauses(program, {
                               {{0, 0, 0, 0}, 12000, 12000},
                               {{23, 59, 59, 99}, 600000, 600000},
                               {{12, 0, 0, 0}, 149850, 150000}, // the script's default time of day
                           });
}

TEST(StarFrame, NoStarOnTheFrameOrOutsideAndNeverGreen) {
    // Many steps with no expectation worked out: the rules a person checks by eye.
    auto run = screen::run_scripted(star_frame::star_frame, script({7, 7, 7, 7}, 3000000));
    ASSERT_EQ(run.status, 0) << run.message;
    std::set<int> colours;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            SCOPED_TRACE("column " + std::to_string(x) + ", row " + std::to_string(y));
            const auto& c = run.text.at(x, y);
            EXPECT_EQ(c.bg, green);
            if (on_frame(x, y)) {
                EXPECT_EQ(c, cell('*', yellow, green));
            } else if (!inside(x, y)) {
                EXPECT_EQ(c.ch, ' ');
            } else if (c.ch == '*') {
                EXPECT_NE(c.fg, green);
                colours.insert(c.fg);
            } else {
                EXPECT_EQ(c.ch, ' ');
            }
        }
    // 10000 stars over 1596 places: every colour but green shows, black,
    // light green and yellow among them.
    const std::set<int> all_but_green = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(colours, all_but_green);
}

TEST(StarFrame, CtrlBreakDuringAPauseEndsWithCaretC) {
    auto run = screen::run_scripted(star_frame::star_frame, "clock 10:20:30.40 wait 400 Break");
    EXPECT_EQ(run.status, 255);
    bool caret_c = false;
    for (int y = 1; y <= 25; ++y) caret_c = caret_c || drawings_test::row(run.text, y).find("^C") != std::string::npos;
    EXPECT_TRUE(caret_c);
    EXPECT_LE(run.time_ms, 900);
}

} // namespace
