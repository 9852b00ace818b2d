// star_quadrants as a person sees it: the cross on blue, then the random
// stars, each in the colour of its quadrant. The expected stars are worked
// out here from the generator's rules with the seed the pinned clock gives:
// a column from 1 to 79, then a row from 1 to 25, no star on the cross.
#include "text_drawings/star_quadrants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/random.h"
#include "screen/scripted/scripted_run.h"
#include "text_drawings/drawings_test_support.h"

namespace {

using drawings_test::cell;
using drawings_test::Clock;
using drawings_test::Picture;
using drawings_test::same_screen;
using drawings_test::script;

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

// The screen once the cross is drawn: blank blue in the start foreground.
Picture set_up(int start_fg) {
    Picture p(cell(' ', start_fg, blue));
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (on_cross(x, y)) p.at(x, y) = cell('*', yellow, blue);
    return p;
}

struct Place {
    int x, y;
};
std::vector<Place> random_places(const Clock& clock, int steps) {
    common::Random r;
    r.set_seed(clock.seed());
    std::vector<Place> places;
    for (int i = 0; i < steps; ++i) {
        int x = static_cast<int>(r.random_below(79)) + 1;
        int y = static_cast<int>(r.random_below(25)) + 1;
        places.push_back({x, y});
    }
    return places;
}

Picture after_steps(const Clock& clock, int steps, int start_fg = 7) {
    Picture p = set_up(start_fg);
    for (const auto& s : random_places(clock, steps))
        if (!on_cross(s.x, s.y)) p.at(s.x, s.y) = cell('*', quadrant_colour(s.x, s.y), blue);
    return p;
}

// The key arrives at `key_ms`; the program tests for it after each step's pause.

struct RunCase {
    Clock clock;
    int key_ms;
    int steps;
};

TEST(StarQuadrants, StarsFallWhereTheClockSeededGeneratorPutsThem) {
    const RunCase table[] = {
        {{10, 20, 30, 40}, 0, 1},      // a key waiting at start: one step
        {{10, 20, 30, 40}, 150, 1},
        {{10, 20, 30, 40}, 151, 2},
        {{0, 0, 0, 0}, 6000, 40},
        {{23, 59, 59, 99}, 300000, 2000},
        {{12, 0, 0, 0}, 74950, 500},   // the script's default time of day
    };
    for (const auto& c : table) {
        std::string s = script(c.clock, c.key_ms);
        SCOPED_TRACE(s);
        auto run = screen::run_scripted(star_quadrants::star_quadrants, s);
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(run.time_ms, 150 * c.steps);
        EXPECT_TRUE(same_screen(run.text, after_steps(c.clock, c.steps)));
    }
}

TEST(StarQuadrants, TheSetUpKeepsTheStartForegroundUnderTheBlue) {
    Clock clock{8, 15, 0, 0};
    auto run = screen::run_scripted(star_quadrants::star_quadrants, script(clock, 0, "start 13 6 5 5"));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(same_screen(run.text, after_steps(clock, 1, 13)));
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
    // A time of day whose first place lies on the cross, found by the rules.
    Clock clock{12, 0, 0, 0};
    bool found = false;
    for (int s = 0; s < 60 && !found; ++s)
        for (int h = 0; h < 100 && !found; ++h) {
            clock.second = s;
            clock.hundredths = h;
            Place p = random_places(clock, 1)[0];
            found = on_cross(p.x, p.y);
        }
    ASSERT_TRUE(found);
    auto run = screen::run_scripted(star_quadrants::star_quadrants, script(clock, 0));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.time_ms, 150);
    EXPECT_TRUE(same_screen(run.text, set_up(7)));
}

TEST(StarQuadrants, CtrlBreakDuringAPauseEndsWithCaretC) {
    auto run = screen::run_scripted(star_quadrants::star_quadrants, "clock 10:20:30.40 wait 200 Break");
    EXPECT_EQ(run.status, 255);
    bool caret_c = false;
    for (int y = 1; y <= 25; ++y) caret_c = caret_c || drawings_test::row_text(run.text, y).find("^C") != std::string::npos;
    EXPECT_TRUE(caret_c);
    EXPECT_LE(run.time_ms, 450);
}

} // namespace
