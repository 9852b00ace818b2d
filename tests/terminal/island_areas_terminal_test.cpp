// The island survey in a real terminal: the map revealed island by island
// (31 s of pauses, gone through at ten times the speed), the sea's report
// on row 22 in the last island's colour and white, then the bar chart and
// the spiral in the terminal's own symbols below the text screen, each
// ended by a key.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

// = frame, . water, 1 land.
constexpr std::array<const char*, 20> map{
    "==========================================", "=...................1....................=",
    "=...................1....................=", "=.....1........11...11......111111111....=",
    "=......1.........1...111....11......1....=", "=.111..1111111.......1.1....1.1.....11...=",
    "=.1.1....1...111.....111....111....111...=", "=.111....11..111.............11111.1.....=",
    "=.........1111111................1111....=", "=.................................111....=",
    "=..................................11....=", "=.....1........11....111.................=",
    "=......1.........1....111................=", "=.111..1111111..........11...........1...=",
    "=.1.1....1...111......1..1.....11...1....=", "=.111....11..111......1111.....111..11...=",
    "=.........1111111.....1111......11....1..=", "=............11..........................=",
    "=........................................=", "==========================================",
};

struct Island {
    int row, column, colour; // its first cell, and the colour it is revealed in
};

// The text screen (rows 1-25) with the graphics below it, 30 rows of 8x16-pixel cells.
constexpr int rows = 56;
constexpr int picture_top = 26;
int picture_fill(const PaneScreen& s, int x, int y) {
    return s.fill(x / 8 + 1, picture_top + y / 16);
}

struct Bar {
    int number, x, colour; // x: the bar's middle
};

TEST(IslandAreasInTerminal, RevealReportChartAndSpiral) {
    const std::string report = "Rozloha mora je:   537 Patri mu stvorcek [2,2]";
    // The reveal's pauses at ten times the speed: what it shows is checked
    // here, its pace by scripts/measure.
    TmuxRun run({.program = "island_areas", .rows = rows, .environment = {"DVANAST_CLOCK_RATE=10"}});
    ASSERT_TRUE(run.wait_for_steady([&](const PaneScreen& s) { return s.row(22) == report; }, 180))
        << run.last().dump();
    const PaneScreen text = run.last();

    // The map, every island revealed: water and frame as blanks in blue and
    // brown (a full block drawn so that no font leaves gaps), land as 1.
    // tmux captures no colours of a row of erased blanks alone (the frame's
    // top and bottom rows): those are left to the emulator tests.
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 42; ++c) {
            char cell = map[r - 1][c - 1];
            if (cell == '1') {
                EXPECT_EQ(text.at(c, r).glyph, "1") << c << "," << r;
                int fg = text.fg(c, r);
                EXPECT_TRUE(fg >= 1 && fg <= 15) << "land still black at " << c << "," << r;
                continue;
            }
            if (r == 1 || r == 20) continue;
            EXPECT_EQ(text.at(c, r).glyph, " ") << c << "," << r;
            EXPECT_EQ(text.fill(c, r), cell == '=' ? 6 : 1)
                << (cell == '=' ? "the frame is brown at " : "water is blue at ") << c << "," << r;
        }
    }
    const Island islands[] = {
        {2, 21, 2},  {4, 7, 3},    {4, 16, 4},   {4, 29, 5},   {5, 8, 6},   {5, 18, 7},
        {6, 3, 8},   {12, 7, 9},   {12, 16, 10}, {12, 22, 11}, {13, 8, 12}, {13, 18, 13},
        {14, 3, 14}, {14, 38, 15}, {15, 32, 1},  {15, 37, 2},  {17, 39, 3},
    };
    for (const Island& i : islands)
        EXPECT_EQ(text.fg(i.column, i.row), i.colour) << i.column << "," << i.row;

    // The report: its label in the last island's cyan, the rest white.
    for (int x = 1; x <= static_cast<int>(report.size()); ++x) {
        if (text.at(x, 22).glyph == " ") continue;
        EXPECT_EQ(text.fg(x, 22), x <= 16 ? 3 : 15) << "column " << x;
    }
    for (int r : {21, 23, 24, 25})
        EXPECT_EQ(text.row(r), "") << "row " << r;

    // The chart: the bars deep enough to fill a whole cell, near their foot.
    const Bar bars[] = {
        {1, 18, 2},    {4, 129, 5},   {5, 166, 6},   {7, 240, 8},
        {10, 351, 11}, {11, 388, 12}, {13, 462, 14}, {15, 536, 1},
    };
    run.keys({"x"});
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
        return picture_fill(s, 129, 440) == 5;
    })) << run.last().dump();
    const PaneScreen chart = run.last();
    for (const Bar& b : bars)
        EXPECT_EQ(picture_fill(chart, b.x, 440), b.colour) << "bar " << b.number;
    EXPECT_EQ(picture_fill(chart, 129, 200), 5) << "the tallest bar reaches high";
    EXPECT_EQ(picture_fill(chart, 18, 200), 0) << "above the first bar";
    EXPECT_EQ(picture_fill(chart, 636, 440), 0) << "right of the last bar";
    EXPECT_EQ(chart.row(22), report) << "the text screen stays above the picture";
    // Text and picture in the same colours: tmux gets the 256-colour palette's
    // brown for both, the frame's and the fifth bar's.
    const Cell& frame = chart.at(1, 2);
    const Cell& bar = chart.at(166 / 8 + 1, picture_top + 440 / 16);
    EXPECT_EQ(frame.bg, bar.bg) << "the frame and the brown bar";
    EXPECT_EQ(frame.bg.kind, Colour::Kind::indexed);
    EXPECT_EQ(frame.bg.index, 130);

    // The spiral: the chart cleared, the half circles drawn.
    run.keys({"x"});
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
        int drawn = 0;
        for (int y = picture_top; y < picture_top + 30; ++y)
            for (int x = 1; x <= 80; ++x)
                drawn += s.at(x, y).glyph != " ";
        return picture_fill(s, 129, 440) == 0 && drawn > 20;
    })) << run.last().dump();
    const PaneScreen spiral = run.last();
    for (const Bar& b : bars)
        EXPECT_EQ(picture_fill(spiral, b.x, 440), 0) << "bar " << b.number << " gone";
    run.keys({"x"});
    expect_clean_end(run, 0, &spiral);
}

} // namespace
} // namespace terminal_test
