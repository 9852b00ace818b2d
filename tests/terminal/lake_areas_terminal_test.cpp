// The lake survey in a real terminal: every land cell revealed in the
// colour of its own value (the pauses at ten times the speed), the lake
// count on row 22, then the pie chart and the arches in the terminal's own
// symbols below the text screen, each ended by a key.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

// = frame, . water, a digit a land cell of that value.
constexpr std::array<const char*, 20> map{
    "==========================================", "=...................1....................=",
    "=...................1....................=", "=.....1........11...12......121234555....=",
    "=......1.........1...211....32......4....=", "=.411..2112222.......1.1....4.1.....56...=",
    "=.8.4....1...121.....132....322....775...=", "=.457....11..211.............11111.8.....=",
    "=.........1334321................1598....=", "=.................................787....=",
    "=..................................75....=", "=.....1........11....111.................=",
    "=......1.........1....121................=", "=.411..2112222..........21...........1...=",
    "=.8.4....1...121......1..3.....12...1....=", "=.457....11..211......1114.....132..11...=",
    "=.........1334321.....1651......21....1..=", "=............55..........................=",
    "=........................................=", "==========================================",
};

constexpr int rows = 56;
constexpr int picture_top = 26;
int picture_fill(const PaneScreen& s, int x, int y) {
    return s.fill(x / 8 + 1, picture_top + y / 16);
}

struct Slice {
    int lake, x, y, colour; // a point well inside the lake's slice
};

TEST(LakeAreasInTerminal, RevealCountPieAndArches) {
    const std::string report = "         Pocet jazier: 6";
    // The reveal's pauses at ten times the speed: what it shows is checked
    // here, its pace by scripts/measure.
    TmuxRun run({.program = "lake_areas", .rows = rows, .environment = {"DVANAST_CLOCK_RATE=10"}});
    ASSERT_TRUE(run.wait_for_steady([&](const PaneScreen& s) { return s.row(22) == report; }, 180))
        << run.last().dump();
    const PaneScreen text = run.last();

    // Frame and water as blanks in brown and blue, land as its digit in its
    // colour; tmux captures no colours of the frame's rows of erased blanks.
    for (int r = 1; r <= 20; ++r) {
        for (int c = 1; c <= 42; ++c) {
            char cell = map[r - 1][c - 1];
            if (cell != '=' && cell != '.') {
                EXPECT_EQ(text.at(c, r).glyph, std::string(1, cell)) << "cell " << c << "," << r;
                EXPECT_EQ(text.fg(c, r), cell - '0') << "cell " << c << "," << r;
                continue;
            }
            if (r == 1 || r == 20) continue;
            EXPECT_EQ(text.at(c, r).glyph, " ") << "cell " << c << "," << r;
            EXPECT_EQ(text.fill(c, r), cell == '=' ? 6 : 1) << "cell " << c << "," << r;
        }
    }
    for (int x = 10; x <= static_cast<int>(report.size()); ++x) {
        if (text.at(x, 22).glyph != " ") {
            EXPECT_EQ(text.fg(x, 22), 15) << "column " << x;
        }
    }

    // The pie: lakes 17, 1, 1, 5, 1, 5 at 12 degrees a cell, from 3 o'clock
    // counter-clockwise, in colours 1 to 6.
    const Slice slices[] = {
        {1, 294, 92, 1},  // at 100 degrees
        {2, 147, 343, 2}, // at 210 degrees
        {4, 289, 391, 4}, // at 258 degrees
        {5, 403, 423, 5}, // at 294 degrees
        {6, 450, 311, 6}, // at 330 degrees
    };
    run.keys({"x"});
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
        return picture_fill(s, 294, 92) == 1;
    })) << run.last().dump();
    const PaneScreen chart = run.last();
    for (const Slice& s : slices)
        EXPECT_EQ(picture_fill(chart, s.x, s.y), s.colour) << "lake " << s.lake;
    EXPECT_EQ(picture_fill(chart, 620, 460), 0) << "outside the pie";
    EXPECT_EQ(chart.row(22), report) << "the text screen stays above the picture";

    run.keys({"x"});
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
        int drawn = 0;
        for (int y = picture_top; y < picture_top + 30; ++y)
            for (int x = 1; x <= 80; ++x)
                drawn += s.at(x, y).glyph != " ";
        return picture_fill(s, 289, 391) == 0 && drawn > 20;
    })) << run.last().dump();
    const PaneScreen arches = run.last();
    // The arches stand above the centre: below it the slices are gone.
    for (const Slice& s : slices) {
        if (s.y > 240) {
            EXPECT_EQ(picture_fill(arches, s.x, s.y), 0) << "lake " << s.lake << " gone";
        }
    }
    run.keys({"x"});
    expect_clean_end(run, 0, &arches);
}

} // namespace
} // namespace terminal_test
