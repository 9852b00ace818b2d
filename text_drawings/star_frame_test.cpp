// star_frame as a person sees it: the yellow frame on green, then random
// stars inside it in any colour but green. The expected stars are worked
// out here from the generator's rules with the seed the pinned clock gives:
// the colour first (drawn again while green), then a column from 3 to 78,
// then a row from 3 to 23.
#include "text_drawings/star_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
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

constexpr int green = 2, yellow = 14;

bool on_frame(int x, int y) {
    bool rows = (y == 2 || y == 24) && x >= 2 && x <= 79;
    bool sides = (x == 2 || x == 79) && y >= 2 && y <= 24;
    return rows || sides;
}
bool inside(int x, int y) { return x >= 3 && x <= 78 && y >= 3 && y <= 23; }

// The screen once the frame is drawn: blank green in the start foreground.
Picture set_up(int start_fg) {
    Picture p(cell(' ', start_fg, green));
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (on_frame(x, y)) p.at(x, y) = cell('*', yellow, green);
    return p;
}

struct Star {
    int colour, x, y;
    int green_draws; // colours drawn green and thrown away before this one
};
std::vector<Star> random_stars(const Clock& clock, int steps) {
    common::Random r;
    r.set_seed(clock.seed());
    std::vector<Star> stars;
    for (int i = 0; i < steps; ++i) {
        Star s{};
        while ((s.colour = static_cast<int>(r.random_below(16))) == green) ++s.green_draws;
        s.x = static_cast<int>(r.random_below(76)) + 3;
        s.y = static_cast<int>(r.random_below(21)) + 3;
        stars.push_back(s);
    }
    return stars;
}

Picture after_steps(const Clock& clock, int steps, int start_fg = 7) {
    Picture p = set_up(start_fg);
    for (const auto& s : random_stars(clock, steps)) p.at(s.x, s.y) = cell('*', s.colour, green);
    return p;
}

struct RunCase {
    Clock clock;
    int key_ms;
    int steps;
};

TEST(StarFrame, StarsFallWhereTheClockSeededGeneratorPutsThem) {
    const RunCase table[] = {
        {{10, 20, 30, 40}, 0, 1},      // a key waiting at start: one star
        {{10, 20, 30, 40}, 300, 1},
        {{10, 20, 30, 40}, 301, 2},
        {{0, 0, 0, 0}, 12000, 40},
        {{23, 59, 59, 99}, 600000, 2000},
        {{12, 0, 0, 0}, 149850, 500},  // the script's default time of day
    };
    for (const auto& c : table) {
        std::string s = script(c.clock, c.key_ms);
        SCOPED_TRACE(s);
        auto run = screen::run_scripted(star_frame::star_frame, s);
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(run.time_ms, 300 * c.steps);
        EXPECT_TRUE(same_screen(run.text, after_steps(c.clock, c.steps)));
    }
}

TEST(StarFrame, TheSetUpKeepsTheStartForegroundUnderTheGreen) {
    Clock clock{8, 15, 0, 0};
    auto run = screen::run_scripted(star_frame::star_frame, script(clock, 0, "start 13 6 5 5"));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(same_screen(run.text, after_steps(clock, 1, 13)));
}

TEST(StarFrame, AGreenColourIsDrawnAgainBeforeThePlace) {
    // Times of day whose first colour comes out green once, found by the rules.
    std::vector<Clock> clocks;
    for (int s = 0; s < 60 && clocks.size() < 3; ++s)
        for (int h = 0; h < 100 && clocks.size() < 3; ++h) {
            Clock c{12, 0, s, h};
            if (random_stars(c, 1)[0].green_draws > 0) clocks.push_back(c);
        }
    ASSERT_FALSE(clocks.empty());
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock.token());
        auto run = screen::run_scripted(star_frame::star_frame, script(clock, 0));
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_TRUE(same_screen(run.text, after_steps(clock, 1)));
    }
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
    for (int y = 1; y <= 25; ++y) caret_c = caret_c || drawings_test::row_text(run.text, y).find("^C") != std::string::npos;
    EXPECT_TRUE(caret_c);
    EXPECT_LE(run.time_ms, 900);
}

} // namespace
