// lake_areas' graphics phase on the framebuffer: the pie chart of the fixed
// map slice by slice with its legend, charts of other lake lists (a rest
// of the circle left empty, slices of no angle), the nested arches and
// their joining lines, the waits with plain and extended keys, and the
// failures of the chart and the arches.
#include <gtest/gtest.h>

#include <vector>

#include "surveys/survey_test_support.h"
#include "surveys/lake_survey.h"

namespace {

using lake_areas::Survey;
using screen::Framebuffer;
using survey_test::Plan;

// Angles are in degrees. The lakes total 30 cells, so a cell gets 360 / 30 = 12 degrees: lake 1
// with 17 cells ends at 204 and lake 4 with 5 cells runs from 228 to 288. Box k spans y 20k - 10
// to 20k + 10 and its label starts at 20k.
struct Slice { int area, colour, from, to, box_top, box_bottom, label_y; };
const Slice fixed_map_slices[] = {
    {17, 1, 0, 204, 10, 30, 20},   {1, 2, 204, 216, 30, 50, 40}, {1, 3, 216, 228, 50, 70, 60},
    {5, 4, 228, 288, 70, 90, 80}, {1, 5, 288, 300, 90, 110, 100}, {5, 6, 300, 360, 110, 130, 120},
};

// The text phase of `plan`, then the chart; the chart's key ends the run.
screen::ScriptedRun chart_run(const Plan& plan) {
    return survey_test::run_survey<Survey>(
        plan,
        [](Survey& s) {
            // The chart needs the text phase first, since that fills lake_count, area_list and
            // total_area.
            s.text_phase();
            if (survey::start_graphics(s.con)) s.draw_lake_chart();
        },
        "Enter x");
}

Plan lake_plan() {
    Plan p;
    for (std::size_t i = 0; i < 20; ++i) p.rows[i] = std::string(lake_areas::lake_map[i]);
    return p;
}

// A sea of 40 cells in row 2 and lakes of the given areas in rows 4, 6, ...
Plan sea_and_lakes(const std::vector<int>& lakes) {
    // The sea is found first and then taken out, so the lakes keep the order given here. Each must
    // stay below 40 cells: a lake of 40 would be the later of two equals and be removed in place
    // of row 2.
    Plan p = Plan::framed('1');
    p.run(2, 40, '.');
    for (std::size_t i = 0; i < lakes.size(); ++i) p.run(4 + 2 * static_cast<int>(i), lakes[i], '.');
    return p;
}

TEST(LakeChart, EachSliceHoldsItsColourBetweenItsAngles) {
    const auto run = chart_run(lake_plan());
    ASSERT_EQ(run.status, 0) << run.message;
    for (const Slice& s : fixed_map_slices)
        for (double a : {s.from + 3.0, (s.from + s.to) / 2.0, s.to - 3.0})
            for (double d : {60.0, 150.0, 220.0})
                EXPECT_EQ(survey_test::colour_at_polar(run.graphics, 320, 240, d, a), s.colour)
                    << "lake " << s.colour << " at angle " << a << " distance " << d;
}

TEST(LakeChart, SlicesAreOutlinedInWhite) {
    const auto run = chart_run(lake_plan());
    for (const Slice& s : fixed_map_slices) {
        for (double a = s.from; a <= s.to; a += 4)
            EXPECT_TRUE(survey_test::colour_near_circle_point(run.graphics, 320, 240, 230, a, 15))
                << "arc of lake " << s.colour << " at " << a;
        // Only the starting radius of each slice is checked, because its end is the start of the
        // next one and the last slice's 360 degrees is the first one's 0.
        for (int d : {40, 120, 200})
            EXPECT_TRUE(survey_test::colour_near_circle_point(run.graphics, 320, 240, d, s.from, 15))
                << "radius of lake " << s.colour << " at " << s.from;
    }
    EXPECT_EQ(survey_test::colour_at_polar(run.graphics, 320, 240, 240, 90), 0) << "nothing beyond radius 230";
}

TEST(LakeChart, LegendBoxesAndLabelsStandAtTheLeft) {
    const auto run = chart_run(lake_plan());
    const Framebuffer& fb = run.graphics;
    for (const Slice& s : fixed_map_slices) {
        for (int x : {11, 25, 39})
            for (int y : {s.box_top + 1, (s.box_top + s.box_bottom) / 2, s.box_bottom - 1})
                EXPECT_EQ(fb.at(x, y), s.colour) << "box of lake " << s.colour << " at " << x << "," << y;
        EXPECT_EQ(fb.at(9, s.box_top + 5), 0) << "left of box " << s.colour;
        EXPECT_EQ(fb.at(41, s.box_top + 5), 0) << "right of box " << s.colour;
        // A character is 8 pixels wide, so the label 17 may use x 50 to 65 and a single digit x 50
        // to 57.
        const int length = s.area >= 10 ? 2 : 1;
        int white = 0;
        for (int y = s.box_top; y <= s.box_bottom; ++y)
            for (int x = 42; x < 80; ++x) {
                if (fb.at(x, y) != 15) continue;
                ++white;
                EXPECT_TRUE(x >= 50 && x < 50 + 8 * length && y >= s.label_y && y < s.label_y + 8)
                    << "white pixel at " << x << "," << y << " outside the label of lake " << s.colour;
            }
        EXPECT_GT(white, 0) << "label of lake " << s.colour;
    }
}

TEST(LakeChart, WholePictureIsTitleSlicesAndLegendOfTheTable) {
    // The expected picture is drawn in the chart's own order, because the slices share their radii
    // and the boxes their edge rows, where the last one drawn stays visible.
    Framebuffer expected;
    expected.draw_text_at(450, 20, "Rozloha jazier");
    for (const Slice& s : fixed_map_slices) {
        expected.set_fill(1, s.colour);
        expected.fill_pie_slice(320, 240, s.from, s.to, 230);
        expected.fill_bar(10, s.box_top, 40, s.box_bottom);
        expected.draw_text_at(50, s.label_y, std::to_string(s.area));
    }
    EXPECT_EQ(survey_test::first_difference(chart_run(lake_plan()).graphics, expected), "");
}

TEST(LakeChart, CircleIsLeftOpenWhenTheTotalDoesNotDivide360) {
    // Lakes 7 and 4: unit 360 div 11 = 32, slices 0-224 and 224-352.
    const auto run = chart_run(sea_and_lakes({7, 4}));
    ASSERT_EQ(run.status, 0) << run.message;
    struct Case { double angle; int colour; };
    // The angles 220 and 228 stand on either side of the border at 224. The remaining 360 - 11 *
    // 32 = 8 degrees, from 352 on, stay black because the unit is rounded down.
    const Case cases[] = {{100, 1}, {220, 1}, {228, 2}, {300, 2}, {348, 2}, {356, 0}, {357, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(survey_test::colour_at_polar(run.graphics, 320, 240, 150, k.angle), k.colour) << "angle " << k.angle;
}

TEST(LakeChart, LakesOver360CellsGetSlicesOfNoAngleAndTheirLegend) {
    // Six bodies of 80 cells (two rows each); the last is the sea, five lakes
    // of 80 are left: unit 360 div 400 = 0.
    Plan plan = Plan::framed('1');
    // Each pair of full rows joins into one body of 80, and the third row of land keeps it apart
    // from the next.
    for (int r : {2, 5, 8, 11, 14, 17}) plan.run(r, 40, '.').run(r + 1, 40, '.');
    const auto run = chart_run(plan);
    ASSERT_EQ(run.status, 0) << run.message;
    // Angle 0 is left out, as all five slices start and end there.
    for (double a : {45.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(survey_test::colour_at_polar(run.graphics, 320, 240, 100, a), 0) << "angle " << a;
    // Each sample is the middle of a legend box, which is drawn even when the slice has no angle.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(run.graphics.at(25, k * 20), k) << "legend box " << k;
}

// Seventeen lakes of one cell under a sea of 40: unit 21. The legend runs
// on down the left edge, and fill colours past 15 wrap round the sixteen,
// so lake 16 is black on black and lake 17 blue again.
TEST(LakeChart, LegendOfSeventeenLakesWrapsTheColoursPast15) {
    Plan plan = Plan::framed('1');
    plan.run(19, 40, '.').apart(17, '.');
    const auto run = chart_run(plan);
    ASSERT_EQ(run.status, 0) << run.message;
    for (int k = 1; k <= 17; ++k) {
        const int colour = k % 16;
        EXPECT_EQ(run.graphics.at(25, k * 20), colour) << "legend box " << k;
        // Slice k covers 21(k - 1) to 21k degrees, so 21k - 10.5 is its middle; for lake 17 that
        // is 346.5.
        EXPECT_EQ(survey_test::colour_at_polar(run.graphics, 320, 240, 150, 21 * k - 10.5), colour) << "slice " << k;
    }
    EXPECT_EQ(survey_test::colour_at_polar(run.graphics, 320, 240, 150, 360 - 1.5), 0) << "the rest after 357";
}

// With only the sea the count is 0 and the text phase still succeeds; the error 200 comes from the
// chart, which divides 360 by the total area of the lakes.
TEST(LakeChart, NoLakeAreaIsDivisionByZero) {
    struct Case { const char* name; Plan plan; int status; };
    const Case cases[] = {
        {"only the sea", sea_and_lakes({}), 200},
        {"one lake of one cell", sea_and_lakes({1}), 0},
        {"the sea and its equal: the earlier stays as a lake", Plan::framed('1').run(2, 40, '.').run(4, 40, '.'), 0},
    };
    for (const Case& k : cases) EXPECT_EQ(chart_run(k.plan).status, k.status) << k.name;
}

// count 10, radius 200, step 20: the arches and the lines on y 240.
struct Segment { int x1, x2; };
const Segment arch_lines[] = {{520, 500}, {140, 160}, {480, 460}, {180, 200}, {440, 420},
                              {220, 240}, {400, 380}, {260, 280}, {360, 340}, {300, 320}};

// One pass is enough for the comparison, since every further pass draws the same pixels again. The
// picture is the same however long the arches ran.
Framebuffer expected_arches() {
    Framebuffer fb;
    for (int r = 200; r >= 20; r -= 20) fb.draw_arc(320, 240, 0, 180, r);
    for (const Segment& s : arch_lines) fb.draw_line(s.x1, 240, s.x2, 240);
    return fb;
}

// left_unread keeps its -1 when the graphics screen does not open or the arches fail before the
// key is read.
struct ArchesRun { screen::ScriptedRun run; int left_unread = -1; };

ArchesRun arches_run(const std::string& script) {
    ArchesRun a;
    a.run = survey_test::run_survey<Survey>(
        lake_plan(),
        [&](Survey& s) {
            if (!survey::start_graphics(s.con)) return;
            s.con.set_fill(1, 4); // something for the arches to clear away
            s.con.fill_bar(0, 0, 639, 479);
            s.draw_arches(10, 200, 20);
            // draw_arches only looks whether a key is waiting, so this read must get the very key
            // that ended it.
            a.left_unread = s.con.read_key();
        },
        script);
    return a;
}

TEST(LakeArches, PictureIsTenArchesAndTenLinesOnACleanScreen) {
    const ArchesRun a = arches_run("wait 5 x");
    ASSERT_EQ(a.run.status, 0) << a.run.message;
    EXPECT_EQ(survey_test::first_difference(a.run.graphics, expected_arches()), "");
}

TEST(LakeArches, ArchesAreUpperHalvesRoundTheCentre) {
    const ArchesRun a = arches_run("wait 5 x");
    const Framebuffer& fb = a.run.graphics;
    for (int r = 200; r >= 20; r -= 20)
        for (int angle = 0; angle <= 180; angle += 15)
            EXPECT_TRUE(survey_test::colour_near_circle_point(fb, 320, 240, r, angle, 15)) << "radius " << r << " angle " << angle;
    // The arches span 0 to 180 degrees, which is the half above y 240; the joining lines lie on y
    // 240 itself.
    int lit_below = 0;
    for (int y = 242; y < 480; ++y)
        for (int x = 0; x < 640; ++x) lit_below += fb.at(x, y) != 0;
    EXPECT_EQ(lit_below, 0) << "nothing below the centre line";
}

TEST(LakeArches, LinesJoinEachArchToTheNextOneOnTheCentreLine) {
    const ArchesRun a = arches_run("wait 5 x");
    const Framebuffer& fb = a.run.graphics;
    for (const Segment& s : arch_lines)
        for (int x = std::min(s.x1, s.x2); x <= std::max(s.x1, s.x2); ++x)
            EXPECT_EQ(fb.at(x, 240), 15) << "line from " << s.x1 << " at x " << x;
    // The path starts at this end, x 320 - 200 = 120: the first line leaves the outer arch at its
    // right end, so nothing joins it here.
    EXPECT_EQ(fb.at(120, 240), 15) << "the outer arch's free end";
    // Gaps between the lines: no arch ends there.
    for (int x : {110, 130, 170, 210, 250, 290, 330, 370, 410, 450, 490, 530})
        EXPECT_EQ(fb.at(x, 240), 0) << "x " << x;
}

TEST(LakeArches, KeyThatStopsThemIsLeftUnread) {
    struct Case { const char* script; int left_unread; long long time_ms; };
    // An extended key is read as 0 first and then as its second code, hence the 0 for Down. The
    // key q is waiting from the start, yet one pass is drawn, because the key is tested after the
    // pass.
    const Case cases[] = {{"wait 5 x", 'x', 5}, {"wait 40 Down", 0, 40}, {"q", 'q', 0}};
    for (const Case& k : cases) {
        const ArchesRun a = arches_run(k.script);
        ASSERT_EQ(a.run.status, 0) << k.script << a.run.message;
        EXPECT_EQ(a.left_unread, k.left_unread) << k.script;
        EXPECT_EQ(a.run.time_ms, k.time_ms) << k.script;
    }
}

TEST(LakeArches, RadiusBelowZeroIs201) {
    struct Case { std::uint16_t count, radius, step; int status; };
    // Radius 0 is still allowed: with step 20 the eleventh arch has 200 - 10 * 20 = 0, while the
    // twelfth would have -20 and ends in 201. In the same way 10 and step 20 fail at the second
    // arch.
    const Case cases[] = {{10, 200, 20, 0}, {11, 200, 20, 0}, {12, 200, 20, 201}, {2, 10, 20, 201}, {1, 0, 0, 0}};
    for (const Case& k : cases) {
        const auto run = survey_test::run_survey<Survey>(
            lake_plan(),
            [&](Survey& s) {
                if (survey::start_graphics(s.con)) s.draw_arches(k.count, k.radius, k.step);
            },
            "wait 3 x");
        EXPECT_EQ(run.status, k.status) << k.count << " " << k.radius << " " << k.step;
    }
}

TEST(LakeGraphicsPhase, KeysAtTheTwoWaits) {
    struct Case { const char* name; const char* script; int status; long long time_ms; };
    // The reveal lasts 30600 ms, so a key at 31000 finds the text phase already waiting. A time of
    // -1 is not compared, because that run has no key to end it.
    const Case cases[] = {
        {"plain keys", "wait 31000 Enter wait 1000 x wait 1000 y", 0, 33000},
        {"an extended key ends the text phase: the chart's wait takes its second code",
         "wait 31000 Left wait 1000 x", 0, 32000},
        {"an extended key at the chart: its second code stops the arches after one pass",
         "wait 31000 Enter wait 1000 Left", 0, 32000},
        {"no key after the chart's: the arches run on", "wait 31000 Enter wait 1000 x", 124, -1},
        {"keys typed during the reveal wait their turn: both waits take them at once",
         "wait 5000 Enter x wait 27000 y", 0, 32000},
        {"Ctrl+Break while the arches run ends the program", "wait 31000 Enter wait 1000 x wait 1000 Break", 255,
         33000},
    };
    for (const Case& k : cases) {
        const auto run = screen::run_scripted(lake_areas::lake_areas, k.script);
        EXPECT_EQ(run.status, k.status) << k.name << ": " << run.message;
        if (k.time_ms >= 0) {
            EXPECT_EQ(run.time_ms, k.time_ms) << k.name;
        }
        // Every case reaches the arches, so the final picture is the same whatever ended the run.
        EXPECT_EQ(survey_test::first_difference(run.graphics, expected_arches()), "") << k.name;
    }
}

TEST(LakeGraphicsPhase, WithoutGraphicsTheMessageFollowsTheCount) {
    const auto run = screen::run_scripted(lake_areas::lake_areas, "nographics wait 31000 Enter");
    // Missing graphics is a normal end of the program, with status 0 and the chart and arches
    // skipped.
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_FALSE(run.graphics_open);
    EXPECT_EQ(survey_test::row(run.text, 22).substr(0, 24), "         Pocet jazier: 6");
    const std::string message = "Chyba v inicializacii";
    // The message stands on row 23 because report_lakes ends its line on row 22.
    EXPECT_EQ(survey_test::row(run.text, 23), message + std::string(80 - message.size(), ' '));
    EXPECT_EQ(run.text.at(1, 23).fg, 15);
}

} // namespace
