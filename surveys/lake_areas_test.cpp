// lake_areas' text phase in scripted runs: land revealed in the island
// survey's order and pace but in the colour of each cell's value, the
// lake list (sea removed, ties, corners), row 22, and the failures of the
// text phase on other grids.
#include <gtest/gtest.h>

#include <vector>

#include "surveys/island_survey.h"
#include "surveys/survey_test_support.h"
#include "surveys/lake_survey.h"

namespace {

using lake_areas::Survey;
using survey_test::Plan;
using common::testing::ScratchFolder;
using survey_test::Snapshot;
using survey_test::Timeline;

// The body gets the survey itself, so a test can call a single routine or change cells before the
// flow starts. The default script is empty, which suits bodies that never wait for a key.
screen::ScriptedRun run_on(const Plan& plan, const std::function<void(Survey&)>& body,
                           const std::string& script = "") {
    return survey_test::run_survey<Survey>(plan, body, script);
}

Plan lake_plan() {
    Plan p;
    // Picture rows count from 0 while Grid cells count from 1, so rows[0] here is row 1 of the
    // map.
    for (std::size_t i = 0; i < 20; ++i) p.rows[i] = std::string(lake_areas::lake_map[i]);
    return p;
}

// The island map's land is read as 1, so a cell by cell comparison pins every coast, water and
// frame cell of the lake map to it. The range check alone would pass a digit changed within 1 to
// 9; the sum of 385 catches such a change unless another one cancels it.
TEST(LakeMap, HasTheIslandMapsFrameLandAndWaterWithValues1To9) {
    const survey::Grid lakes(lake_areas::lake_map);
    const survey::Grid islands(island_areas::island_map);
    int land = 0, sum = 0;
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 42; ++c) {
            const std::int16_t v = lakes.at(r, c), w = islands.at(r, c);
            if (w == 1) {
                EXPECT_TRUE(v >= 1 && v <= 9) << "row " << r << " column " << c;
                ++land;
                sum += v;
            } else {
                EXPECT_EQ(v, w) << "row " << r << " column " << c;
            }
        }
    // The same 153 gives the length of the reveal in the timing tests: 153 * 200 = 30600 ms.
    EXPECT_EQ(land, 153);
    EXPECT_EQ(sum, 385);
}

// The cells of the first island and of the ring at rows 6-8, with their
// values: the order of the island survey, each in its value's colour.
TEST(LakeReveal, CellsAppearOneEvery200msInFillOrderInTheirValuesColour) {
    struct Cell { int r, c, value; };
    // first_index is the number of cells revealed before the piece begins, so cell i of a piece is
    // number first_index + i of the whole run, counted from 0.
    struct Piece { int first_index; std::vector<Cell> cells; };
    const Piece pieces[] = {
        {0, {{2, 21, 1}, {3, 21, 1}, {4, 21, 1}, {4, 22, 2}, {5, 22, 2}, {5, 23, 1}, {5, 24, 1}, {6, 24, 1},
             {7, 24, 2}, {7, 23, 3}, {7, 22, 1}, {6, 22, 1}}},
        {77, {{6, 3, 4}, {6, 4, 1}, {6, 5, 1}, {7, 5, 4}, {8, 5, 7}, {8, 4, 5}, {8, 3, 4}, {7, 3, 8}}},
    };
    ScratchFolder dir("dvanast-surveys");
    Timeline timeline;
    for (const Piece& p : pieces)
        for (std::size_t i = 0; i < p.cells.size(); ++i)
            timeline.snap_at(200LL * (p.first_index + static_cast<long long>(i)) + 100,
                             "cell" + std::to_string(p.first_index + i));
    const auto run = screen::run_scripted(lake_areas::lake_areas, timeline.str(), dir.path().string());
    EXPECT_EQ(run.status, 124);
    for (const Piece& p : pieces)
        for (std::size_t i = 0; i < p.cells.size(); ++i) {
            const Snapshot s(dir, "cell" + std::to_string(p.first_index + i));
            // Counting the revealed cells of the whole screen shows that nothing outside the piece
            // has appeared early or late.
            EXPECT_EQ(s.revealed_cells(), p.first_index + static_cast<int>(i) + 1);
            for (std::size_t j = 0; j < p.cells.size(); ++j) {
                const Cell& cell = p.cells[j];
                // The digits are on the screen before their turn, in colour 0; revealing a cell
                // only gives its digit a colour. Cells after i must therefore still have
                // foreground 0.
                EXPECT_EQ(s.ch(cell.c, cell.r), static_cast<char32_t>('0' + cell.value));
                EXPECT_EQ(s.fg(cell.c, cell.r), j <= i ? cell.value : 0)
                    << "cell " << cell.r << "," << cell.c << " when cell " << i << " is due";
            }
        }
}

// The island survey's order on small pieces of land: east, west, south,
// north, each way followed to its end before the next.
TEST(LakeReveal, NeighboursAreTakenEastWestSouthNorth) {
    // The shape's top left corner is put at (3, 3), so in the cross the 3 is cell (3, 4) and the 5
    // below it is (4, 4). The digits differ from cell to cell to show that the value has no
    // influence on the order.
    struct Case { const char* name; std::vector<std::string> shape; std::vector<std::pair<int, int>> order; };
    const Case cases[] = {
        {"a cross found from its top: east, west, then south of the middle",
         {".3.", "952", ".4."}, {{3, 4}, {4, 4}, {4, 5}, {4, 3}, {5, 4}}},
        {"a cell with land south and north: south first",
         {"7.1", "126", "..8"}, {{3, 3}, {4, 3}, {4, 4}, {4, 5}, {5, 5}, {3, 5}}},
    };
    for (const Case& k : cases) {
        const Plan plan = Plan::framed('.').shape(3, 3, k.shape);
        // Only reveal_land runs here, so no lakes are listed and no key is read.
        const auto order = survey_test::reveal_order<Survey>(plan, static_cast<int>(k.order.size()),
                                                             [](Survey& s) { s.reveal_land(); });
        EXPECT_EQ(order, k.order) << k.name;
    }
}

TEST(LakeReveal, AllLandEndsInItsValuesColourAfter153CellsOf200ms) {
    const auto run = screen::run_scripted(lake_areas::lake_areas, "");
    EXPECT_EQ(run.status, 124) << "the run waits for the key that ends the text phase";
    // No time passes beyond the 200 ms of each land cell, so listing the lakes adds nothing to the
    // clock.
    EXPECT_EQ(run.time_ms, 153 * 200);
    // The expected values come from a fresh Grid, because the run negates the land cells of its
    // own.
    const survey::Grid grid(lake_areas::lake_map);
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 42; ++c) {
            const std::int16_t v = grid.at(r, c);
            const screen::Cell& cell = run.text.at(c, r);
            if (v > 0) {
                EXPECT_EQ(cell.ch, '0' + v) << "row " << r << " column " << c;
                EXPECT_EQ(cell.fg, v) << "row " << r << " column " << c;
            } else {
                // Water and frame are both drawn with character 219 and differ in colour alone: 1
                // for water, 6 for the frame.
                EXPECT_EQ(cell.ch, 219) << "row " << r << " column " << c;
                EXPECT_EQ(cell.fg, v == 0 ? 1 : 6) << "row " << r << " column " << c;
            }
        }
}

TEST(LakeReport, Row22CountsSixLakesInWhiteFromColumn10) {
    const auto run = screen::run_scripted(lake_areas::lake_areas, "start 7 0 1 1");
    const std::string text = "         Pocet jazier: 6";
    // The whole row of 80 is compared, so stray characters after the count fail as well. The nine
    // leading blanks are the columns skipped by moving the cursor to column 10.
    EXPECT_EQ(survey_test::row(run.text, 22), text + std::string(80 - text.size(), ' '));
    for (int x = 1; x <= static_cast<int>(text.size()); ++x)
        EXPECT_EQ(run.text.at(x, 22).fg, x >= 10 ? 15 : 7) << "column " << x;
    EXPECT_EQ(run.text.cursor_x(), 1) << "the line is ended";
    EXPECT_EQ(run.text.cursor_y(), 23);
}

// A copy of the results, to be checked after the run is over. The defaults of -1 cannot come from
// a finished listing, so they reveal a body that did not get that far.
struct LakeList {
    int lakes = -1;
    std::vector<int> areas; // entries 1 to lake_count + 1
    int total = -1, largest = -1;
};

// Revealing is optional because list_lakes looks at water cells only; skipping it spares 200 ms of
// scripted time for each land cell.
LakeList list_of(Survey& s, bool reveal) {
    if (reveal) s.reveal_land();
    LakeList l;
    l.lakes = s.list_lakes();
    EXPECT_EQ(l.lakes, s.lake_count);
    // One entry past the last lake is read too: list_lakes moves the later areas down over the
    // sea's and must leave a 0 in the place that falls free.
    for (int k = 1; k <= s.lake_count + 1; ++k) l.areas.push_back(s.area_list.at(k));
    l.total = s.total_area;
    l.largest = s.largest_area;
    return l;
}

TEST(LakeList, FixedMapKeepsSixLakesInTheOrderFound) {
    LakeList l;
    const auto run = run_on(lake_plan(), [&](Survey& s) { l = list_of(s, true); });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(l.lakes, 6);
    EXPECT_EQ(l.areas, (std::vector<int>{17, 1, 1, 5, 1, 5, 0})) << "the sea's entry is gone, the last one cleared";
    // The figures cover the inside of the frame exactly: 153 land cells, 30 lake cells and 537 sea
    // cells make 40 * 18 = 720.
    EXPECT_EQ(l.total, 30);
    EXPECT_EQ(l.largest, 537);
}

// Water bodies as runs in rows 2, 4, 6, ... of an all-land grid.
TEST(LakeList, LaterOfEqualLargestBodiesIsTheSea) {
    // total is the sum of the bodies less one largest area: 40 + 12 + 40 - 40 = 52. The last of
    // the equal bodies goes, so {40, 12, 40} keeps its first 40.
    struct Case { const char* name; std::vector<int> bodies; std::vector<int> lakes; int total; };
    const Case cases[] = {
        {"40, 12, 40", {40, 12, 40}, {40, 12}, 52},
        {"12, 40, 40", {12, 40, 40}, {12, 40}, 52},
        {"40, 12", {40, 12}, {12}, 12},
        {"12, 40, 3", {12, 40, 3}, {12, 3}, 15},
        {"5, 5, 5", {5, 5, 5}, {5, 5}, 10},
        {"only the sea", {30}, {}, 0},
    };
    for (const Case& k : cases) {
        Plan plan = Plan::framed('1');
        // A row of land stays between two bodies, so they cannot join, not even at a corner.
        for (std::size_t i = 0; i < k.bodies.size(); ++i) plan.run(2 + 2 * static_cast<int>(i), k.bodies[i], '.');
        LakeList l;
        const auto run = run_on(plan, [&](Survey& s) { l = list_of(s, false); });
        ASSERT_EQ(run.status, 0) << k.name;
        std::vector<int> expected = k.lakes;
        expected.push_back(0);
        EXPECT_EQ(l.areas, expected) << k.name;
        EXPECT_EQ(l.lakes, static_cast<int>(k.lakes.size())) << k.name;
        EXPECT_EQ(l.total, k.total) << k.name;
    }
}

TEST(LakeList, WaterTouchingAtACornerIsOneBody) {
    struct Case { const char* name; std::vector<std::pair<int, int>> water; std::vector<int> lakes; };
    // The diagonal line bends back at (5, 5), so it is joined in both diagonal directions. Land is
    // filled in four directions only, but water counts as touching at corners as well.
    const Case cases[] = {
        // A sea of 40 in row 19 keeps the cells under test in the list.
        {"two cells at a corner", {{3, 3}, {4, 4}}, {2}},
        {"two cells a column apart", {{3, 3}, {3, 5}}, {1, 1}},
        {"a diagonal line", {{3, 3}, {4, 4}, {5, 5}, {6, 4}, {7, 3}}, {5}},
    };
    for (const Case& k : cases) {
        Plan plan = Plan::framed('1');
        plan.run(19, 40, '.');
        for (auto [r, c] : k.water) plan.set(r, c, '.');
        LakeList l;
        run_on(plan, [&](Survey& s) { l = list_of(s, false); });
        std::vector<int> expected = k.lakes;
        expected.push_back(0);
        EXPECT_EQ(l.areas, expected) << k.name;
    }
}

// The text phase's failures, through the whole program; the time tells
// how far it got (200 ms a land cell).
TEST(LakeTextPhase, FailuresOnOtherGrids) {
    struct Case {
        const char* name;
        Plan plan;
        std::function<void(Survey&)> patch;
        int status;
        long long time_ms;
    };
    // Cell (2, 21) is the first land the scan meets, so a value that fails there stops the run at
    // 0 ms, before any delay.
    const auto value_at_2_21 = [](std::int16_t v) { return [v](Survey& s) { s.grid.at(2, 21) = v; }; };
    const auto nothing = [](Survey&) {};
    // The reveal comes before the listing, so failures of the listing show the full time of the
    // land. With 101 single water cells that is 619 * 200 ms, and the error comes at the 101st
    // area.
    const Case cases[] = {
        {"no water at all: the removal's bound is -1", Plan::framed('1'), nothing, 201, 720 * 200},
        {"100 water bodies", Plan::framed('1').apart(100, '.'), nothing, 0, (720 - 100) * 200},
        {"101 water bodies: the 101st area has no entry", Plan::framed('1').apart(101, '.'), nothing, 201,
         (720 - 101) * 200},
        {"a land value of 255", lake_plan(), value_at_2_21(255), 0, 153 * 200},
        {"a land value of 256: no colour byte holds it", lake_plan(), value_at_2_21(256), 201, 0},
    };
    for (const Case& k : cases) {
        const auto run = run_on(k.plan, [&](Survey& s) {
            k.patch(s);
            s.text_phase();
        }, "Enter");
        EXPECT_EQ(run.status, k.status) << k.name << run.message;
        EXPECT_EQ(run.time_ms, k.time_ms) << k.name;
    }
}

TEST(LakeTextPhase, WithoutWaterTheErrorFollowsTheCountsText) {
    const auto run = run_on(Plan::framed('1'), [](Survey& s) { s.text_phase(); });
    EXPECT_EQ(run.status, 201);
    // The 37 characters are 9 blanks, 14 of the count's text and 14 of the error's opening; what
    // follows them is not compared.
    EXPECT_EQ(survey_test::row(run.text, 22).substr(0, 37), "         Pocet jazier: Runtime error ");
}

TEST(LakeTextPhase, LandValue255IsWrittenInFull) {
    const auto run = run_on(lake_plan(), [](Survey& s) {
        s.grid.at(2, 21) = 255;
        s.reveal_land();
    });
    ASSERT_EQ(run.status, 0);
    // The three digits fill columns 21 to 23, which is offset 20 in the string. Columns 22 and 23
    // are water, so no later land cell overwrites them.
    EXPECT_EQ(survey_test::row(run.text, 2).substr(20, 3), "255");
}

} // namespace
