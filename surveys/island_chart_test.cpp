// island_areas' graphics phase on the framebuffer: the bar chart of the
// fixed map bar by bar, the spiral's half circles and where they meet, the
// waits with plain and extended keys, and the failures of the chart and
// the spiral on other grids and arguments.
#include <gtest/gtest.h>

#include <vector>

#include "surveys/island_survey.h"
#include "surveys/survey_test_support.h"

namespace {

using island_areas::Survey;
using screen::Framebuffer;
using survey_test::Plan;

// Checks the graphics phase by reading pixels from the framebuffer left at the end of scripted
// runs. The chart tests run the text phase first, because the bars take their areas and count from
// it, and compare the picture with a table of edges and tops. The spiral tests call draw_spiral
// directly on a screen filled beforehand and compare it with half circles listed separately. The
// last tests run the whole program and use status and time to show which wait took which key.
struct Bar { int area, colour, x1, x2, top, label_x, label_y; };
// The width is 640 div 17 = 37, so bar k runs from (k - 1) * 37 to k * 37. The top is 480 - area *
// 400 / 37 cut to a whole number: area 12 gives 350.27, so 350. A label starts 37 div 2 = 18
// pixels from the left edge and 10 above the top.
const Bar fixed_map_bars[] = {
    {12, 2, 0, 37, 350, 18, 340},     {1, 3, 37, 74, 469, 55, 459},     {2, 4, 74, 111, 458, 92, 448},
    {37, 5, 111, 148, 80, 129, 70},   {24, 6, 148, 185, 220, 166, 210}, {1, 7, 185, 222, 469, 203, 459},
    {8, 8, 222, 259, 393, 240, 383},  {1, 9, 259, 296, 469, 277, 459},  {2, 10, 296, 333, 458, 314, 448},
    {18, 11, 333, 370, 285, 351, 275}, {26, 12, 370, 407, 198, 388, 188}, {1, 13, 407, 444, 469, 425, 459},
    {8, 14, 444, 481, 393, 462, 383}, {1, 15, 481, 518, 469, 499, 459}, {7, 1, 518, 555, 404, 536, 394},
    {3, 2, 555, 592, 447, 573, 437},  {1, 3, 592, 629, 469, 610, 459},
};

// The fixed map's text phase, then the chart; the chart's key ends the run.
Framebuffer fixed_map_chart() {
    // Enter ends the wait after the report and x the wait after the chart. The spiral is not
    // called, since it would clear the bars before the framebuffer is read.
    const auto run = screen::run_scripted(
        [](screen::Console& con) {
            Survey survey(con, island_areas::island_map);
            survey.text_phase();
            if (!survey::start_graphics(con)) return;
            survey.draw_island_chart();
        },
        "Enter x");
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(run.graphics_open);
    return run.graphics;
}

TEST(IslandChart, EachBarHasItsColourEdgesAndTop) {
    const Framebuffer fb = fixed_map_chart();
    for (const Bar& b : fixed_map_bars) {
        const int mid_x = (b.x1 + b.x2) / 2, mid_y = (b.top + 479) / 2;
        // Neighbouring bars share the column x2 = next x1, where the later bar paints over the
        // earlier one. Samples are taken one pixel inside the edges so that they belong to one bar
        // only.
        for (int x : {b.x1 + 1, mid_x, b.x2 - 1})
            for (int y : {b.top, mid_y, 479}) EXPECT_EQ(fb.at(x, y), b.colour) << "bar " << b.area << " at " << x << "," << y;
        // The label covers rows top - 10 to top - 3, so the row just above the bar must be dark.
        EXPECT_EQ(fb.at(b.x1 + 1, b.top - 1), 0) << "above bar from " << b.x1;
        EXPECT_EQ(fb.at(b.x2 - 1, b.top - 1), 0) << "above bar from " << b.x1;
    }
}

TEST(IslandChart, EachLabelStandsAboveTheMiddleOfItsBar) {
    const Framebuffer fb = fixed_map_chart();
    for (const Bar& b : fixed_map_bars) {
        const int length = b.area >= 10 ? 2 : 1;
        int white = 0;
        // The area searched stops short of both shared edges and of the bar's own top. This keeps
        // out the white of bar 14, whose colour is also 15, so white found here can only come from
        // a label.
        for (int y = b.top - 20; y < b.top; ++y)
            for (int x = b.x1 + 1; x < b.x2; ++x) {
                if (fb.at(x, y) != 15) continue;
                ++white;
                EXPECT_TRUE(x >= b.label_x && x < b.label_x + 8 * length && y >= b.label_y && y < b.label_y + 8)
                    << "a white pixel at " << x << "," << y << " outside the label of bar " << b.x1;
            }
        EXPECT_GT(white, 0) << "label of bar " << b.x1;
    }
}

TEST(IslandChart, WholePictureIsTitleBarsAndLabelsOfTheTable) {
    // Bars are painted from left to right as the program does it, because the shared columns take
    // the colour of the bar drawn last.
    Framebuffer expected;
    expected.draw_text_at(290, 20, "Rozlohy ostrovov");
    for (const Bar& b : fixed_map_bars) {
        expected.set_fill(1, b.colour);
        expected.fill_bar(b.x1, b.top, b.x2, 479);
        expected.draw_text_at(b.label_x, b.label_y, std::to_string(b.area));
    }
    EXPECT_EQ(survey_test::first_difference(fixed_map_chart(), expected), "");
}

// Whole-number division leaves a remainder: 17 * 37 = 629 is the last column painted, and the 10
// columns after it stay black.
TEST(IslandChart, ColumnsFrom630AreLeftEmpty) {
    const Framebuffer fb = fixed_map_chart();
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 630; x < 640; ++x) lit += fb.at(x, y) != 0;
    EXPECT_EQ(lit, 0);
}

// Three islands of 1, 2 and 3 cells share the width: 213 pixels a bar.
TEST(IslandChart, ThreeIslandsShareTheWholeWidth) {
    Plan plan = Plan::framed('.');
    // The islands lie on rows 2, 4 and 6 so that they do not touch, and the scan meets them in
    // order of size. With largest 3 the tops are 480 - 133.33 = 346, 480 - 266.67 = 213 and 480 -
    // 400 = 80, after cutting the fraction.
    plan.set(2, 2, '1').set(4, 2, '1').set(4, 3, '1').set(6, 2, '1').set(6, 3, '1').set(6, 4, '1');
    const auto run = screen::run_scripted(
        [&](screen::Console& con) {
            Survey survey(con, plan.picture());
            survey.text_phase();
            if (!survey::start_graphics(con)) return;
            survey.draw_island_chart();
        },
        "Enter x");
    ASSERT_EQ(run.status, 0) << run.message;
    struct Case { int colour, x1, x2, top; };
    const Case cases[] = {{2, 0, 213, 346}, {3, 213, 426, 213}, {4, 426, 639, 80}};
    for (const Case& k : cases) {
        EXPECT_EQ(run.graphics.at(k.x1 + 1, k.top), k.colour) << "bar from " << k.x1;
        EXPECT_EQ(run.graphics.at(k.x2 - 1, 479), k.colour) << "bar from " << k.x1;
        EXPECT_EQ(run.graphics.at(k.x1 + 1, k.top - 1), 0) << "bar from " << k.x1;
    }
}

// The chart's failures on other grids, through the whole program.
TEST(IslandChart, FewIslandsEndTheChartWithARunTimeError) {
    // The width has to fit a byte, so it may not exceed 255. One island gives 640 and two give
    // 320, both error 201, while three give 213. With no islands the division itself fails with
    // 200. All of this happens after graphics has opened, so graphics_open holds in the failing
    // cases too.
    struct Case { const char* name; Plan plan; int status; };
    const Case cases[] = {
        {"no islands: 640 div 0", Plan::framed('.'), 200},
        {"one island: width 640", Plan::framed('.').apart(1, '1'), 201},
        {"two islands: width 320", Plan::framed('.').apart(2, '1'), 201},
        {"three islands: width 213", Plan::framed('.').apart(3, '1'), 0},
        {"100 islands: width 6", Plan::framed('.').apart(100, '1'), 0},
    };
    for (const Case& k : cases) {
        const auto run = screen::run_scripted(
            [&](screen::Console& con) { Survey(con, k.plan.picture()).run(); }, "Enter x y");
        EXPECT_EQ(run.status, k.status) << k.name << run.message;
        EXPECT_TRUE(run.graphics_open) << k.name;
    }
}

// The centre line is y 240 for all halves. A lower half runs from 180 to 360 degrees and an upper
// one from 0 to 180.
struct HalfCircle { int cx, r; bool lower; };
// count 10, radius 100, step 10, in drawing order.
const HalfCircle spiral_halves[] = {
    {330, 100, true}, {320, 90, false}, {330, 80, true}, {320, 70, false}, {330, 60, true},
    {320, 50, false}, {330, 40, true},  {320, 30, false}, {330, 20, true}, {320, 10, false},
};

Framebuffer expected_spiral() {
    Framebuffer fb;
    for (const HalfCircle& h : spiral_halves) fb.draw_arc(h.cx, 240, h.lower ? 180 : 0, h.lower ? 360 : 180, h.r);
    return fb;
}

// left_unread starts at -1 so that a run which never got past the spiral cannot be mistaken for
// one that read the 0 of an extended key.
struct SpiralRun { screen::ScriptedRun run; int left_unread = -1; };

SpiralRun spiral_run(const std::string& script) {
    SpiralRun s;
    s.run = screen::run_scripted(
        [&](screen::Console& con) {
            Survey survey(con, island_areas::island_map);
            if (!survey::start_graphics(con)) return;
            con.set_fill(1, 4); // something for the spiral to clear away
            con.fill_bar(0, 0, 639, 479);
            survey.draw_spiral(10, 100, 10);
            // Reached only when draw_spiral has returned. The spiral only asks whether a key is
            // waiting, so this read gets the very key that stopped it.
            s.left_unread = con.read_key();
        },
        script);
    return s;
}

TEST(IslandSpiral, PictureIsTheTenHalfCirclesOnACleanScreen) {
    const SpiralRun s = spiral_run("wait 5 x");
    ASSERT_EQ(s.run.status, 0) << s.run.message;
    EXPECT_EQ(survey_test::first_difference(s.run.graphics, expected_spiral()), "");
}

TEST(IslandSpiral, HalfCirclesLieOnTheirCirclesOnTheirSideOnly) {
    const SpiralRun s = spiral_run("wait 5 x");
    const Framebuffer& fb = s.run.graphics;
    for (const HalfCircle& h : spiral_halves) {
        const int from = h.lower ? 180 : 0;
        // Angles are sampled every 15 degrees and a nearby pixel is accepted, which leaves room
        // for rounding in the arc.
        for (int a = from; a <= from + 180; a += 15)
            EXPECT_TRUE(survey_test::colour_near_circle_point(fb, h.cx, 240, h.r, a, 15))
                << "centre " << h.cx << " radius " << h.r << " angle " << a;
        // The other half of the same circle stays dark.
        for (int a : {60, 90, 120}) {
            const int away = h.lower ? a : a + 180;
            EXPECT_FALSE(survey_test::colour_near_circle_point(fb, h.cx, 240, h.r, away, 15))
                << "centre " << h.cx << " radius " << h.r << " angle " << away;
        }
    }
}

TEST(IslandSpiral, EachHalfBeginsWhereTheLastEnded) {
    const SpiralRun s = spiral_run("wait 5 x");
    // Where consecutive halves meet on the centre line, and the two free ends.
    const int joints[] = {230, 410, 250, 390, 270, 370, 290, 350, 310, 430, 330};
    for (int x : joints) EXPECT_EQ(s.run.graphics.at(x, 240), 15) << "x " << x;
    // Between the ends the centre line is dark: the spiral crosses it nowhere else.
    for (int x : {225, 240, 260, 280, 300, 320, 340, 360, 380, 400, 420, 435}) EXPECT_EQ(s.run.graphics.at(x, 240), 0) << "x " << x;
}

TEST(IslandSpiral, KeyThatStopsItIsLeftUnread) {
    // The time is when the key arrives. A key present from the start gives time 0 but still a
    // complete picture, since the check for a key comes after the pass.
    struct Case { const char* script; int left_unread; long long time_ms; };
    const Case cases[] = {
        {"wait 5 x", 'x', 5},
        {"wait 40 F7", 0, 40},  // the 0 of the extended key stops it
        {"x", 'x', 0},          // a key already waiting: one pass, then stop
    };
    for (const Case& k : cases) {
        const SpiralRun s = spiral_run(k.script);
        ASSERT_EQ(s.run.status, 0) << k.script << s.run.message;
        EXPECT_EQ(s.left_unread, k.left_unread) << k.script;
        EXPECT_EQ(s.run.time_ms, k.time_ms) << k.script;
        EXPECT_EQ(survey_test::first_difference(s.run.graphics, expected_spiral()), "") << k.script;
    }
}

TEST(IslandSpiral, RadiusBelowZeroIs201) {
    // The radius of half k is radius - (k - 1) * step and must not go below zero. With 100 and 10,
    // half 11 has radius 0 and passes, while half 12 would have -10 and ends in 201.
    struct Case { std::uint16_t count, radius, step; int status; };
    const Case cases[] = {
        {10, 100, 10, 0}, {11, 100, 10, 0}, {12, 100, 10, 201}, {2, 5, 10, 201}, {1, 0, 0, 0}, {3, 20, 10, 0},
    };
    for (const Case& k : cases) {
        const auto run = screen::run_scripted(
            [&](screen::Console& con) {
                Survey survey(con, island_areas::island_map);
                if (survey::start_graphics(con)) survey.draw_spiral(k.count, k.radius, k.step);
            },
            "wait 3 x");
        EXPECT_EQ(run.status, k.status) << k.count << " " << k.radius << " " << k.step;
    }
}

// The whole program: how the keys at the two waits steer the graphics phase.
TEST(IslandGraphicsPhase, KeysAtTheTwoWaits) {
    // The reveal ends at 30600 ms, so a key at 31000 finds the program in its first wait. An
    // extended key counts as two reads, a 0 and then its code, and can thus satisfy two waits at
    // once. A time of -1 means the time is not compared, as for the run that never gets a stopping
    // key.
    struct Case { const char* name; const char* script; int status; long long time_ms; };
    const Case cases[] = {
        {"plain keys: the chart waits, the spiral runs until the next key",
         "wait 31000 Enter wait 1000 x wait 1000 y", 0, 33000},
        {"an extended key ends the text phase: the chart's wait takes its second code",
         "wait 31000 F7 wait 1000 x", 0, 32000},
        {"an extended key at the chart: its second code stops the spiral after one pass",
         "wait 31000 Enter wait 1000 F7", 0, 32000},
        {"a plain key at the chart and none after: the spiral runs on", "wait 31000 Enter wait 1000 x", 124, -1},
        {"keys typed during the reveal wait their turn: both waits take them at once",
         "wait 5000 Enter x wait 27000 y", 0, 32000},
        {"Ctrl+Break while the spiral runs ends the program", "wait 31000 Enter wait 1000 x wait 1000 Break", 255,
         33000},
    };
    for (const Case& k : cases) {
        const auto run = screen::run_scripted(island_areas::island_areas, k.script);
        EXPECT_EQ(run.status, k.status) << k.name << ": " << run.message;
        if (k.time_ms >= 0) {
            EXPECT_EQ(run.time_ms, k.time_ms) << k.name;
        }
        EXPECT_TRUE(run.graphics_open) << k.name;
        // One picture serves all cases because each run gets as far as the spiral, and repeated
        // passes draw the same lines.
        EXPECT_EQ(survey_test::first_difference(run.graphics, expected_spiral()), "") << k.name;
    }
}

TEST(IslandGraphicsPhase, WithoutGraphicsTheMessageFollowsTheReport) {
    // One key is enough here: run returns when graphics cannot start, so neither the chart nor the
    // spiral waits for another.
    const auto run = screen::run_scripted(island_areas::island_areas, "nographics wait 31000 Enter");
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_FALSE(run.graphics_open);
    EXPECT_EQ(survey_test::row(run.text, 22).substr(0, 46), "Rozloha mora je:   537 Patri mu stvorcek [2,2]");
    const std::string message = "Chyba v inicializacii";
    EXPECT_EQ(survey_test::row(run.text, 23), message + std::string(80 - message.size(), ' '));
    // The white set while measuring the sea is still in force when the message is written.
    for (int x = 1; x <= static_cast<int>(message.size()); ++x) EXPECT_EQ(run.text.at(x, 23).fg, 15) << x;
    EXPECT_EQ(run.time_ms, 31000);
}

} // namespace
