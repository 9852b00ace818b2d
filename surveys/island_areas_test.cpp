// island_areas' text phase as a person sees it in a scripted run: which
// island appears where, in which colour and when; the pace of one cell
// every 200 ms; the sea's report on row 22; and the text phase's rules on
// other grids: corners, ties, and the failures when areas are stored.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "surveys/island_survey.h"
#include "surveys/survey_test_support.h"

namespace {

using island_areas::Survey;
using survey_test::Plan;
using common::testing::ScratchFolder;
using survey_test::Snapshot;
using survey_test::Timeline;

// Runs the text phase under a scripted clock and compares snapshots and the final text screen with
// tables worked out by hand. The first tests drive the whole program on its fixed map with a
// script that supplies no key, so the run stops in the wait after the report and the finished
// screen can be read. Later tests build small grids with Plan and call label_islands or report_sea
// alone through run_on, which gives exact counts, orders and times. Time serves as a measure of
// progress throughout, since a revealed cell costs 200 ms and the report costs none.
struct Discovery { int island, row, column, area, colour; };
// Listed in the order a row-by-row scan meets each island's first cell, which is the order the
// program numbers them. The colour is island % 15 + 1, so island 14 has 15, island 15 wraps to 1
// and island 17 has 3. The areas must stay in this order because the tests add them up to find
// when the next island is due.
const Discovery discoveries[] = {
    {1, 2, 21, 12, 2},  {2, 4, 7, 1, 3},    {3, 4, 16, 2, 4},   {4, 4, 29, 37, 5},  {5, 5, 8, 24, 6},
    {6, 5, 18, 1, 7},   {7, 6, 3, 8, 8},    {8, 12, 7, 1, 9},   {9, 12, 16, 2, 10}, {10, 12, 22, 18, 11},
    {11, 13, 8, 26, 12}, {12, 13, 18, 1, 13}, {13, 14, 3, 8, 14}, {14, 14, 38, 1, 15}, {15, 15, 32, 7, 1},
    {16, 15, 37, 3, 2}, {17, 17, 39, 1, 3},
};

// Each island's first cell lights up in its colour once the cells of the
// islands before it have had their 200 ms each, and not a moment before.
TEST(IslandReveal, EachIslandStartsAtItsFirstCellInItsColourAfterThoseBefore) {
    ScratchFolder dir("dvanast-surveys");
    Timeline timeline;
    int before = 0;
    for (const Discovery& d : discoveries) {
        // A cell is written first and its 200 ms wait follows, so the cell with n cells before it
        // appears at 200 * n. Island 3 has 12 + 1 cells before it and starts at 2600 ms; the
        // snapshots at 2500 and 2700 fall midway between two writes, clear of any tie. Island 1
        // starts at 0 and so has no earlier snapshot.
        const long long t = 200LL * before;
        if (t > 0) timeline.snap_at(t - 100, "before" + std::to_string(d.island));
        timeline.snap_at(t + 100, "after" + std::to_string(d.island));
        before += d.area;
    }
    const auto run = screen::run_scripted(island_areas::island_areas, timeline.str(), dir.path().string());
    EXPECT_EQ(run.status, 124) << "the run waits for the key that ends the text phase";

    // The sum is built again in the same order as in the first loop, so each snapshot name is
    // matched with the count that was due when it was taken.
    before = 0;
    for (const Discovery& d : discoveries) {
        const std::string n = std::to_string(d.island);
        if (before > 0) {
            const Snapshot s(dir, "before" + n);
            EXPECT_EQ(s.fg(d.column, d.row), 0) << "island " << n << " shown too early";
            // Counting the whole map as well as the one cell catches land revealed out of turn
            // somewhere else.
            EXPECT_EQ(s.revealed_cells(), before) << "island " << n;
        }
        const Snapshot s(dir, "after" + n);
        EXPECT_EQ(s.ch(d.column, d.row), U'1') << "island " << n;
        EXPECT_EQ(s.fg(d.column, d.row), d.colour) << "island " << n;
        EXPECT_EQ(s.revealed_cells(), before + 1) << "island " << n;
        before += d.area;
    }
    // Guards the table itself: the areas must add up to all the land of the map, or the times
    // computed above would be wrong.
    EXPECT_EQ(before, 153);
}

// The order inside an island: east, west, south, north, depth first.
TEST(IslandReveal, CellsOfAnIslandAppearOneEvery200msInFillOrder) {
    // first_index is the number of cells revealed before the island begins. For island 7 it is 12
    // + 1 + 2 + 37 + 24 + 1 = 77, so its first cell is due at 15400 ms. Cells are given as row,
    // column, while Snapshot takes column, row.
    struct Island { int first_index; int colour; std::vector<std::pair<int, int>> cells; };
    const Island islands[] = {
        {0, 2, {{2, 21}, {3, 21}, {4, 21}, {4, 22}, {5, 22}, {5, 23}, {5, 24}, {6, 24}, {7, 24}, {7, 23}, {7, 22}, {6, 22}}},
        {77, 8, {{6, 3}, {6, 4}, {6, 5}, {7, 5}, {8, 5}, {8, 4}, {8, 3}, {7, 3}}},
    };
    ScratchFolder dir("dvanast-surveys");
    Timeline timeline;
    for (const Island& island : islands)
        for (std::size_t i = 0; i < island.cells.size(); ++i)
            timeline.snap_at(200LL * (island.first_index + static_cast<long long>(i)) + 100,
                             "cell" + std::to_string(island.first_index + i));
    const auto run = screen::run_scripted(island_areas::island_areas, timeline.str(), dir.path().string());
    EXPECT_EQ(run.status, 124);
    for (const Island& island : islands)
        for (std::size_t i = 0; i < island.cells.size(); ++i) {
            const Snapshot s(dir, "cell" + std::to_string(island.first_index + i));
            EXPECT_EQ(s.revealed_cells(), island.first_index + static_cast<int>(i) + 1);
            // Each snapshot is checked against all cells of the island: those up to i are lit and
            // the later ones still have colour 0. A swap of two cells in the fill order therefore
            // fails even though the total count stays right.
            for (std::size_t j = 0; j < island.cells.size(); ++j) {
                const auto [r, c] = island.cells[j];
                EXPECT_EQ(s.fg(c, r), j <= i ? island.colour : 0)
                    << "cell " << r << "," << c << " when cell " << i << " of the island is due";
            }
        }
}

// The cell at row 4, column 7 and the one at row 5, column 8 meet only diagonally. Joined, they
// would share one colour; apart, they are islands 2 and 5 with colours 3 and 6.
TEST(IslandReveal, CellsTouchingOnlyAtACornerAreDifferentIslands) {
    const auto run = screen::run_scripted(island_areas::island_areas, "");
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.text.at(7, 4).fg, 3) << "row 4 column 7: island 2";
    EXPECT_EQ(run.text.at(8, 5).fg, 6) << "row 5 column 8: island 5";
    EXPECT_EQ(run.text.at(9, 6).fg, 6) << "island 5 goes on below";
}

TEST(IslandReport, Row22GivesTheSeaAfter153CellsOf200ms) {
    ScratchFolder dir("dvanast-surveys");
    // The last cell is number 152 counted from zero, written at 30400 ms, and its wait ends at
    // 30600. A snapshot at 30599 is thus the last moment at which all land is shown and row 22 is
    // still blank.
    const auto run = screen::run_scripted(island_areas::island_areas, "wait 30599 snap last_cell", dir.path().string());
    EXPECT_EQ(run.status, 124);
    EXPECT_EQ(run.time_ms, 153 * 200) << "the report comes when the last cell's 200 ms are over";
    const Snapshot last(dir, "last_cell");
    EXPECT_EQ(last.revealed_cells(), 153);
    EXPECT_EQ(last.ch(1, 22), U' ') << "no report yet";

    // The area is written in a field of five, so 537 gets two spaces in front, after the one that
    // ends the label. The interior holds 18 * 40 = 720 cells, of which 153 are land; the remaining
    // 567 exceed 537 because water enclosed by islands is not part of the sea.
    const std::string text = "Rozloha mora je:   537 Patri mu stvorcek [2,2]";
    EXPECT_EQ(survey_test::row(run.text, 22), text + std::string(80 - text.size(), ' '));
    for (int x = 1; x <= static_cast<int>(text.size()); ++x) {
        // The first 17 characters are written before the sea is measured and keep the colour of
        // island 17, which is 3. Measuring switches to 15, so everything from the number onward is
        // white.
        EXPECT_EQ(run.text.at(x, 22).fg, x <= 17 ? 3 : 15) << "column " << x;
        EXPECT_EQ(run.text.at(x, 22).bg, 0) << "column " << x;
    }
    EXPECT_EQ(run.text.at(1, 23).ch, ' ');
    EXPECT_EQ(run.text.cursor_y(), 23) << "the line is ended";
    EXPECT_EQ(run.text.cursor_x(), 1);
}

TEST(IslandReport, MapStaysAsRevealedEveryIslandInItsColour) {
    const auto run = screen::run_scripted(island_areas::island_areas, "");
    const survey::Grid grid(island_areas::island_map);
    int land = 0;
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 42; ++c) {
            const screen::Cell& cell = run.text.at(c, r);
            // The program works on its own Survey, so this separately built grid still holds the
            // positive land values that the reveal turns negative. That is why land can be
            // recognised here by the value 1.
            if (grid.at(r, c) == 1) {
                ++land;
                EXPECT_EQ(cell.ch, '1');
                EXPECT_NE(cell.fg, 0) << "row " << r << " column " << c;
            } else {
                EXPECT_EQ(cell.ch, 219);
                EXPECT_EQ(cell.fg, grid.at(r, c) == 0 ? 1 : 6) << "row " << r << " column " << c;
            }
        }
    EXPECT_EQ(land, 153);
}

// Runs just the given step on the plan's grid, without the key wait of text_phase, so a body that
// returns normally ends with status 0.
screen::ScriptedRun run_on(const Plan& plan, const std::function<void(Survey&)>& body) {
    return survey_test::run_survey<Survey>(plan, body);
}

TEST(IslandLabelling, IslandsAreCountedByTheirSidesNotTheirCorners) {
    // In the hook, the scan finds row 3, column 5 first and the fill goes down and round to row 4,
    // column 3. When the scan later reaches that cell it is already marked, so no second island is
    // counted.
    struct Case { const char* name; std::vector<std::pair<int, int>> land; int islands; std::vector<int> areas; };
    const Case cases[] = {
        {"two cells at a corner", {{3, 3}, {4, 4}}, 2, {1, 1}},
        {"two cells side by side", {{3, 3}, {3, 4}}, 1, {2}},
        {"a ring round a lake", {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}, 1, {8}},
        {"a staircase", {{3, 3}, {4, 4}, {5, 5}}, 3, {1, 1, 1}},
        {"a hook found from its top", {{3, 5}, {4, 5}, {5, 5}, {5, 4}, {5, 3}, {4, 3}}, 1, {6}},
    };
    for (const Case& k : cases) {
        Plan plan = Plan::framed('.');
        for (auto [r, c] : k.land) plan.set(r, c, '1');
        std::vector<int> areas;
        const auto run = run_on(plan, [&](Survey& s) {
            s.label_islands();
            // Islands are numbered from 1, and so are the entries of area_list. The areas are
            // copied out inside the body because the Survey exists only during the run.
            for (int i = 1; i <= s.island_count; ++i) areas.push_back(s.area_list.at(i));
        });
        EXPECT_EQ(run.status, 0) << k.name;
        EXPECT_EQ(static_cast<int>(areas.size()), k.islands) << k.name;
        EXPECT_EQ(areas, k.areas) << k.name;
        EXPECT_EQ(run.time_ms, 200LL * static_cast<long long>(k.land.size())) << k.name;
    }
}

// Small islands whose cells meet more than one way onward: a cell's east
// comes before its west, its west before its south, its south before its
// north, and each way is followed to its end before the next.
TEST(IslandReveal, NeighboursAreTakenEastWestSouthNorth) {
    // The order is worked out by following the recursion. In the second shape, row 3, column 3 can
    // only go south; the row below is then followed east to column 5, where south (row 5) is taken
    // before north (row 3).
    struct Case { const char* name; std::vector<std::string> shape; std::vector<std::pair<int, int>> order; };
    const Case cases[] = {
        {"a cross found from its top: east, west, then south of the middle",
         {".1.", "111", ".1."}, {{3, 4}, {4, 4}, {4, 5}, {4, 3}, {5, 4}}},
        {"a cell with land south and north: south first",
         {"1.1", "111", "..1"}, {{3, 3}, {4, 3}, {4, 4}, {4, 5}, {5, 5}, {3, 5}}},
        {"a row found from its left end, then back west along the row below",
         {"111", "111"}, {{3, 3}, {3, 4}, {3, 5}, {4, 5}, {4, 4}, {4, 3}}},
    };
    for (const Case& k : cases) {
        const Plan plan = Plan::framed('.').shape(3, 3, k.shape);
        const auto order = survey_test::reveal_order<Survey>(plan, static_cast<int>(k.order.size()),
                                                             [](Survey& s) { s.label_islands(); });
        EXPECT_EQ(order, k.order) << k.name;
    }
}

TEST(IslandLabelling, ColoursCycleThrough2To15Then1) {
    std::vector<int> colours;
    const auto run = run_on(Plan::framed('.').apart(32, '1'), [&](Survey& s) { s.label_islands(); });
    ASSERT_EQ(run.status, 0);
    for (int i = 0; i < 32; ++i) {
        // The single-cell islands stand on every second row and column, 20 to a row. Island index
        // 20 is therefore at row 4, column 2, and 32 islands are enough to pass through the 15
        // colours twice and begin a third time.
        const int r = 2 + 2 * (i / 20), c = 2 + 2 * (i % 20);
        colours.push_back(run.text.at(c, r).fg);
    }
    const std::vector<int> expected = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1,
                                       2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3};
    EXPECT_EQ(colours, expected);
}

// The sea's report for grids with bodies of water laid as runs in rows.
TEST(IslandReport, LargestBodyIsTheFirstFoundAmongEquals) {
    // A run starts in column 2 of its row and is surrounded by land, so each run is a body of its
    // own and its first cell is the one reported. With no water the largest size stays 0 and the
    // position stays at its starting 0,0.
    struct Body { int row, length; };
    struct Case { const char* name; std::vector<Body> bodies; const char* report; };
    const Case cases[] = {
        {"two equal", {{2, 40}, {4, 40}}, "Rozloha mora je:    40 Patri mu stvorcek [2,2]"},
        {"the later larger", {{2, 12}, {4, 40}}, "Rozloha mora je:    40 Patri mu stvorcek [4,2]"},
        {"the earlier larger", {{3, 30}, {7, 29}, {9, 30}}, "Rozloha mora je:    30 Patri mu stvorcek [3,2]"},
        {"one cell", {{19, 1}}, "Rozloha mora je:     1 Patri mu stvorcek [19,2]"},
        {"no water", {}, "Rozloha mora je:     0 Patri mu stvorcek [0,0]"},
    };
    for (const Case& k : cases) {
        Plan plan = Plan::framed('1');
        for (const Body& b : k.bodies) plan.run(b.row, b.length, '.');
        const auto run = run_on(plan, [&](Survey& s) { s.report_sea(); });
        ASSERT_EQ(run.status, 0) << k.name;
        const std::string report = k.report;
        EXPECT_EQ(survey_test::row(run.text, 22), report + std::string(80 - report.size(), ' ')) << k.name;
    }
}

// 720 is the largest area a framed grid can give, and it still leaves two spaces in the field of
// five.
TEST(IslandReport, SeaTheSizeOfTheWholeInteriorIsWrittenInItsField) {
    const auto run = run_on(Plan::framed('.'), [&](Survey& s) { s.report_sea(); });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(survey_test::row(run.text, 22).substr(0, 46), "Rozloha mora je:   720 Patri mu stvorcek [2,2]");
}

// Failures where the text phase stores an area, and the limits just inside
// them. The time tells how far the run got: 200 ms per revealed cell.
TEST(IslandLabelling, AreaStoredPastItsLimitsIs201) {
    // The time shows where a failure happens. An area is stored only after its island is filled,
    // so an island of 256 cells is revealed to the end, for 51200 ms, before the value fails to
    // fit a byte. Likewise the 101st island is revealed before its missing entry is touched.
    struct Case { const char* name; Plan plan; int status; long long time_ms; };
    const Case cases[] = {
        {"100 islands", Plan::framed('.').apart(100, '1'), 0, 100 * 200},
        {"101 islands: the 101st area has no entry", Plan::framed('.').apart(101, '1'), 201, 101 * 200},
        {"an island of 255 cells", Plan::framed('.').first_cells(255, '1'), 0, 255 * 200},
        {"an island of 256 cells", Plan::framed('.').first_cells(256, '1'), 201, 256 * 200},
        {"all land: one island of 720 cells", Plan::framed('1'), 201, 720 * 200},
    };
    for (const Case& k : cases) {
        const auto run = run_on(k.plan, [&](Survey& s) { s.label_islands(); });
        EXPECT_EQ(run.status, k.status) << k.name;
        EXPECT_EQ(run.time_ms, k.time_ms) << k.name;
        if (k.status != 0) {
            EXPECT_TRUE(survey_test::shows(run.text, "Runtime error 201 at ")) << k.name;
        }
    }
}

} // namespace
