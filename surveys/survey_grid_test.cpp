// The shared Grid and its routines: the fixed map as typed, the range
// check on every access, fill_water's bodies (corners joined), show_map's
// picture of the fresh map, and start_graphics both ways.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "surveys/island_survey.h"
#include "surveys/survey_grid.h"
#include "surveys/survey_test_support.h"

namespace {

using survey::Grid;
using survey_test::Plan;

// Turns the outcome of f into a value, so one EXPECT_EQ covers both a refused and an accepted
// call: the code of a RunError, or nullopt when f returns normally. Any other exception passes
// through and fails the test.
std::optional<int> run_error_code(const std::function<void()>& f) {
    try {
        f();
    } catch (const common::RunError& e) {
        return e.code;
    }
    return std::nullopt;
}

TEST(SurveyGrid, IslandMapHasItsFrameOnlyRoundTheEdgeAnd153LandCells) {
    const Grid grid(island_areas::island_map);
    int land = 0, water = 0;
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 42; ++c) {
            const bool edge = r == 1 || r == 20 || c == 1 || c == 42;
            const std::int16_t v = grid.at(r, c);
            // The comparison works both ways: an edge cell that is not frame fails, and so does a
            // frame cell inside the map.
            EXPECT_EQ(v == survey::frame_cell, edge) << "row " << r << " column " << c;
            if (v == 1) ++land;
            if (v == 0) ++water;
            EXPECT_TRUE(v == survey::frame_cell || v == 0 || v == 1) << "row " << r << " column " << c;
        }
    EXPECT_EQ(land, 153);
    // The grid has 20 x 42 = 840 cells. The frame takes two rows of 42 and two columns of the
    // remaining 18, 84 + 36 = 120, so 567 cells are water.
    EXPECT_EQ(water, 840 - 120 - 153);
}

TEST(SurveyGrid, CellsReadAsTheMapShowsThem) {
    struct Case { int r, c; std::int16_t value; };
    // The cells (4, 7), (4, 8), (5, 7) and (5, 8) read 1, 0, 0, 1, so a map shifted by one row or
    // one column would fail here.
    const Case cases[] = {
        {1, 1, -15}, {20, 42, -15}, {1, 21, -15}, {10, 42, -15},
        {2, 2, 0}, {2, 20, 0}, {2, 21, 1}, {3, 21, 1}, {4, 7, 1}, {5, 8, 1},
        {4, 8, 0}, {5, 7, 0}, {6, 30, 0}, {17, 39, 1}, {19, 41, 0},
    };
    const Grid grid(island_areas::island_map);
    for (const Case& k : cases) EXPECT_EQ(grid.at(k.r, k.c), k.value) << "row " << k.r << " column " << k.c;
}

TEST(SurveyGrid, AccessOutsideRows1To20OrColumns1To42Is201) {
    struct Case { long long r, c; std::optional<int> code; };
    // Row and column need a check each. Column 43 of row 5 would work out as entry 210, which is
    // the valid cell (6, 1), and column 0 of row 5 as entry 167, which is (4, 42); a check of the
    // final index alone would let both through.
    const Case cases[] = {
        {1, 1, std::nullopt}, {20, 42, std::nullopt}, {1, 42, std::nullopt}, {20, 1, std::nullopt},
        {0, 5, 201}, {21, 5, 201}, {5, 0, 201}, {5, 43, 201}, {-1, -1, 201}, {21, 43, 201},
    };
    Grid grid(island_areas::island_map);
    // The const reference selects the read-only overload of at, so each case runs through both
    // versions.
    const Grid& fixed = grid;
    for (const Case& k : cases) {
        EXPECT_EQ(run_error_code([&] { grid.at(k.r, k.c) = 0; }), k.code) << k.r << "," << k.c;
        EXPECT_EQ(run_error_code([&] { (void)fixed.at(k.r, k.c); }), k.code) << k.r << "," << k.c;
    }
}

TEST(SurveyAreaList, EntriesAreNumbered1To100) {
    survey::AreaList<std::uint8_t> list;
    EXPECT_EQ(run_error_code([&] { list.at(1) = 7; }), std::nullopt);
    EXPECT_EQ(run_error_code([&] { list.at(100) = 9; }), std::nullopt);
    EXPECT_EQ(run_error_code([&] { list.at(0) = 1; }), 201);
    EXPECT_EQ(run_error_code([&] { list.at(101) = 1; }), 201);
    // Read after the two refused writes, so this also shows that those left the first and last
    // entries alone.
    EXPECT_EQ(list.at(1), 7);
    EXPECT_EQ(list.at(100), 9);
}

// The first uncounted water cell in scan order, as both surveys meet them.
std::optional<std::pair<int, int>> first_water(const Grid& grid) {
    // Filled water reads 500 and no longer 0, so after each fill this search moves on to the next
    // body.
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 42; ++c)
            if (grid.at(r, c) == 0) return std::pair{r, c};
    return std::nullopt;
}

TEST(FillWater, IslandMapHasSevenBodiesFoundInScanOrder) {
    struct Body { int r, c, area; };
    // The areas add up to 537 + 17 + 1 + 1 + 5 + 1 + 5 = 567, the number of water cells on the
    // map. The order matters: each body must be filled before the next can be the first one found.
    const Body bodies[] = {{2, 2, 537}, {5, 31, 17}, {6, 23, 1}, {7, 4, 1}, {7, 11, 5}, {15, 4, 1}, {15, 11, 5}};
    Grid grid(island_areas::island_map);
    for (const Body& b : bodies) {
        const auto first = first_water(grid);
        ASSERT_TRUE(first.has_value());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(*first, (std::pair{b.r, b.c}));
        std::int16_t count = 0;
        survey::fill_water(grid, static_cast<std::int16_t>(b.r), static_cast<std::int16_t>(b.c), count);
        EXPECT_EQ(count, b.area) << "body at " << b.r << "," << b.c;
        EXPECT_EQ(grid.at(b.r, b.c), survey::counted_water);
    }
    EXPECT_FALSE(first_water(grid).has_value()) << "every water cell is counted";
    EXPECT_EQ(grid.at(2, 21), 1) << "land is left alone";
}

TEST(FillWater, CellAt6_30JoinsTheBodyOf5_31ThroughACorner) {
    Grid grid(island_areas::island_map);
    std::int16_t count = 0;
    survey::fill_water(grid, 5, 31, count);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(grid.at(6, 30), survey::counted_water);
}

TEST(FillWater, DoesNothingOnLandFrameOrCountedWater) {
    Grid grid(island_areas::island_map);
    std::int16_t count = 0;
    survey::fill_water(grid, 2, 21, count); // land
    survey::fill_water(grid, 1, 1, count);  // frame
    EXPECT_EQ(count, 0);
    // The water at (6, 23) is a body of one cell, so a single call uses it up and the repeated
    // call below must leave the count at 1. fill_water adds to the count it is given and never
    // resets it.
    survey::fill_water(grid, 6, 23, count);
    EXPECT_EQ(count, 1);
    survey::fill_water(grid, 6, 23, count); // counted already
    EXPECT_EQ(count, 1);
    EXPECT_EQ(grid.at(2, 21), 1);
    EXPECT_EQ(grid.at(1, 1), survey::frame_cell);
}

TEST(FillWater, WaterTouchingAtACornerIsOneBody) {
    struct Case { const char* name; std::vector<std::pair<int, int>> water; int area_from_first; };
    // The fill starts from the first cell listed, and the number is the size of that cell's body
    // only. The four corner cases each start at a different end or slant, so each diagonal step of
    // fill_water is needed once; the cases of 1 show that a gap is not bridged.
    const Case cases[] = {
        {"corner down right", {{3, 3}, {4, 4}}, 2},
        {"corner down left", {{3, 5}, {4, 4}}, 2},
        {"corner up right", {{4, 4}, {3, 5}}, 2},
        {"corner up left", {{4, 4}, {3, 3}}, 2},
        {"a zigzag of all four corners", {{5, 5}, {4, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 4}}, 6},
        {"side", {{3, 3}, {3, 4}}, 2},
        {"one cell apart", {{3, 3}, {3, 5}}, 1},
        {"staircase of corners", {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 5}}, 5},
        {"a knight's move apart", {{3, 3}, {5, 4}}, 1},
    };
    for (const Case& k : cases) {
        // The interior is all land, so the cells listed in the case are the only water.
        Plan plan = Plan::framed('1');
        for (auto [r, c] : k.water) plan.set(r, c, '.');
        Grid grid(plan.picture());
        std::int16_t count = 0;
        survey::fill_water(grid, static_cast<std::int16_t>(k.water[0].first),
                           static_cast<std::int16_t>(k.water[0].second), count);
        EXPECT_EQ(count, k.area_from_first) << k.name;
    }
}

TEST(FillWater, WaterRunningOffAGridWithoutItsFrameIs201) {
    Plan plan = Plan::framed('1');
    plan.set(2, 10, '.').set(1, 10, '.'); // a gap in the top frame
    Grid grid(plan.picture());
    std::int16_t count = 0;
    // From (2, 10) the fill finds only land and frame until its last step, north to (1, 10). That
    // cell is water, and its step up and to the right asks for (0, 11), where the range check
    // raises 201.
    EXPECT_EQ(run_error_code([&] { survey::fill_water(grid, 2, 10, count); }), 201);
}

TEST(FillWater, WholeInteriorOfWaterIsOneBodyOf720) {
    // A Picture only views the text of its Plan. The temporary Plan lives until the end of this
    // statement, and Grid turns the marks into cells in its constructor, so nothing is read from
    // it later.
    Grid grid(Plan::framed('.').picture());
    std::int16_t count = 0;
    survey::fill_water(grid, 2, 2, count);
    // Inside the frame lie 18 rows of 40 cells, 720 in all. This is also the deepest recursion a
    // framed grid can ask for, as one fill has to reach every interior cell.
    EXPECT_EQ(count, 720);
}

TEST(ShowMap, FreshIslandMapIsBlueWaterBrownFrameAndBlackDigits) {
    std::optional<Grid> shown;
    const auto run = screen::run_scripted(
        [&](screen::Console& con) {
            shown.emplace(island_areas::island_map);
            survey::show_map(con, *shown);
        },
        "start 7 0 30 24");
    // Stops here if the run failed, since its screen would then say nothing about show_map.
    ASSERT_EQ(run.status, 0) << run.message;
    const Grid grid(island_areas::island_map);
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 42; ++c) {
            const screen::Cell& cell = run.text.at(c, r);
            const std::int16_t v = grid.at(r, c);
            // Land on this map is always 1, so one character serves for all of it. Writing
            // int{'1'} gives the three branches the same pair type, which the conditional needs.
            const auto [ch, fg] = v == survey::frame_cell ? std::pair{219, 6}
                                  : v == 0                ? std::pair{219, 1}
                                                          : std::pair{int{'1'}, 0};
            EXPECT_EQ(cell.ch, ch) << "column " << c << " row " << r;
            EXPECT_EQ(cell.fg, fg) << "column " << c << " row " << r;
            EXPECT_EQ(cell.bg, 0) << "column " << c << " row " << r;
        }
    // Nothing beyond the map, and the cursor below it.
    for (int r = 1; r <= 25; ++r)
        for (int c = r <= 20 ? 43 : 1; c <= 80; ++c)
            EXPECT_EQ(run.text.at(c, r), (screen::Cell{' ', 7, 0})) << "column " << c << " row " << r;
    // The script starts the cursor at column 30 of row 24, so this position can only come from
    // show_map.
    EXPECT_EQ(run.text.cursor_x(), 1);
    EXPECT_EQ(run.text.cursor_y(), 21);
}

TEST(StartGraphics, OpensOrWritesTheMessageAtTheCursor) {
    struct Case { const char* script; bool opened; };
    const Case cases[] = {{"start 14 1 5 3", true}, {"nographics start 14 1 5 3", false}};
    for (const Case& k : cases) {
        // Starts as the opposite of the expected answer, so the check below fails if
        // start_graphics never delivers a result.
        bool opened = !k.opened;
        const auto run = screen::run_scripted([&](screen::Console& con) { opened = survey::start_graphics(con); },
                                              k.script);
        ASSERT_EQ(run.status, 0) << k.script << run.message;
        EXPECT_EQ(opened, k.opened) << k.script;
        EXPECT_EQ(run.graphics_open, k.opened) << k.script;
        const std::string row3 = survey_test::row(run.text, 3);
        if (k.opened) {
            // On success nothing may be written on the text screen, so the row where the cursor
            // stood is still 80 blanks.
            EXPECT_EQ(row3, std::string(80, ' ')) << k.script;
            // A newly made Framebuffer is the reference picture; an empty string means that no
            // pixel differs from it.
            EXPECT_EQ(survey_test::first_difference(run.graphics, screen::Framebuffer()), "") << "all black";
        } else {
            // The cursor starts at column 5, which is index 4 of the row. The message has 21
            // characters and fills columns 5 to 25, which leaves 55 blanks up to column 80.
            EXPECT_EQ(row3.substr(4, 21), "Chyba v inicializacii");
            EXPECT_EQ(row3.substr(25), std::string(55, ' '));
            for (int x = 5; x <= 25; ++x) {
                // The message takes the colours in force when it is written, here 14 on 1 from the
                // script, as start_graphics sets none of its own.
                EXPECT_EQ(run.text.at(x, 3).fg, 14);
                EXPECT_EQ(run.text.at(x, 3).bg, 1);
            }
            EXPECT_EQ(run.text.cursor_x(), 1) << "the line is ended";
            EXPECT_EQ(run.text.cursor_y(), 4) << "the line is ended";
        }
    }
}

} // namespace
