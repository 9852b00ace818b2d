// The four text-mode drawings in a real terminal: the star wave running up
// the screen, a line sketch after a few arrow keys, the quadrant stars and
// the framed stars, each with its colours, ended by its key and leaving its
// picture, the terminal's settings and a visible cursor behind.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

int count_stars(const PaneScreen& s, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += s.at(x, y).glyph == "*";
    return n;
}

// The column of the only star of a row, 0 when the row holds none or more.
int star_column(const PaneScreen& s, int row) {
    int column = 0;
    for (int x = 1; x <= 80; ++x) {
        if (s.at(x, row).glyph == " ") continue;
        if (s.at(x, row).glyph != "*" || column != 0) return 0;
        column = x;
    }
    return column;
}

TEST(TextDrawingsInTerminal, StarWaveRunsUpTheScreenInItsColours) {
    // Line k of the wave has its star in this column (k mod 20), in colour
    // k div 20 + 1, and the picture repeats every 280 lines.
    constexpr std::array<int, 20> column{40, 45, 49, 52, 54, 55, 54, 52, 49, 45,
                                         40, 35, 31, 28, 26, 25, 26, 28, 31, 35};
    TmuxRun run({.program = "star_wave"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return star_column(s, 1) == 40; }))
        << run.last().dump();
    PaneScreen first = run.last();
    EXPECT_EQ(first.fg(40, 1), 1) << "the first line is blue";

    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return star_column(s, 24) != 0; }))
        << run.last().dump();
    run.keys({"x"});
    expect_clean_end(run, 0);

    // The last 24 lines stand on rows 1 to 24, one star each, as lines
    // k0 to k0 + 23 of the wave for some k0; row 25 is empty.
    PaneScreen s = run.screen();
    std::array<int, 24> columns{}, colours{};
    for (int row = 1; row <= 24; ++row) {
        columns[row - 1] = star_column(s, row);
        ASSERT_NE(columns[row - 1], 0) << "row " << row << "\n" << s.dump();
        colours[row - 1] = s.fg(columns[row - 1], row);
    }
    EXPECT_EQ(s.row(25), "");
    bool found = false;
    for (int k0 = 0; k0 < 280 && !found; ++k0) {
        bool fits = true;
        for (int i = 0; i < 24 && fits; ++i) {
            int k = (k0 + i) % 280;
            fits = columns[i] == column[k % 20] && colours[i] == k / 20 + 1;
        }
        found = fits;
    }
    EXPECT_TRUE(found) << "rows 1 to 24 are not 24 lines of the wave in a row:\n" << s.dump();
}

struct Piece {
    int column, row;
    const char* glyph;
    int colour;
};

// The terminal's 16 colours, and 24-bit colours where COLORTERM offers them.
const std::vector<std::string> colour_modes{"COLORTERM=", "COLORTERM=truecolor"};

TEST(TextDrawingsInTerminal, LineSketchLeavesPiecesAndCornersBehindThePen) {
    for (const std::string& mode : colour_modes) {
        SCOPED_TRACE(mode);
        TmuxRun run({.program = "line_sketch", .environment = {mode}});
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
            return s.at(30, 10).glyph == "\u263b" && s.cursor() == std::make_pair(30, 10);
        })) << "the cursor stands on the pen\n"
            << run.last().dump();

        // Ctrl+C and Ctrl+Z are keys like any other, and move nothing; then
        // up, up, right, right, down, left from column 30, row 10.
        run.keys({"C-c", "C-z", "Up", "Up", "Right", "Right", "Down", "Left"});
        const Piece pieces[] = {
            {30, 10, "\u2502", 1},                       // straight up: a blue vertical line
            {30, 9, "\u2502", 1},  {30, 8, "\u250c", 4}, // up, then right: a red corner
            {31, 8, "\u2500", 1},  {32, 8, "\u2510", 4}, // right, then down
            {32, 9, "\u2518", 4},                        // down, then left
            {31, 9, "\u263b", 4},                        // the pen, in the colour set last
        };
        ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
            return s.at(31, 9).glyph == "\u263b" && s.cursor() == std::make_pair(31, 9);
        })) << "the cursor goes with the pen\n"
            << run.last().dump();
        PaneScreen s = run.last();
        for (const Piece& p : pieces) {
            EXPECT_EQ(s.at(p.column, p.row).glyph, p.glyph) << p.column << "," << p.row << "\n"
                                                            << s.dump();
            EXPECT_EQ(s.fg(p.column, p.row), p.colour) << p.column << "," << p.row;
            EXPECT_EQ(s.bg(p.column, p.row), 0) << p.column << "," << p.row;
        }
        int marks = 0;
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x)
                marks += s.at(x, y).glyph != " ";
        EXPECT_EQ(marks, 7) << "nothing but the pieces and the pen:\n" << s.dump();

        run.keys({"Escape"});
        expect_clean_end(run, 0, &s);
    }
}

TEST(TextDrawingsInTerminal, QuadrantStarsTakeTheColourOfTheirQuadrant) {
    TmuxRun run({.program = "star_quadrants"});
    // The cross and a few random stars.
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return count_stars(s, 1, 13, 80, 13) == 80 && count_stars(s, 1, 1, 80, 25) >= 80 + 48 + 5;
    })) << run.last().dump();
    run.keys({"x"});
    expect_clean_end(run, 0);

    PaneScreen s = run.screen();
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(s.at(x, 13).glyph, "*") << x;
        EXPECT_EQ(s.fg(x, 13), 14) << x;
        EXPECT_EQ(s.bg(x, 13), 1) << x;
    }
    for (int y = 1; y <= 25; ++y) {
        for (int x : {40, 41}) {
            EXPECT_EQ(s.at(x, y).glyph, "*") << x << "," << y;
            EXPECT_EQ(s.fg(x, y), 14) << x << "," << y;
        }
        if (y != 13) {
            EXPECT_EQ(s.at(80, y).glyph, " ") << "column 80 gets no star, row " << y;
        }
    }
    int random_stars = 0;
    for (int y = 1; y <= 25; ++y) {
        if (y == 13) continue;
        for (int x = 1; x <= 79; ++x) {
            if (x == 40 || x == 41) continue;
            const std::string& g = s.at(x, y).glyph;
            ASSERT_TRUE(g == " " || g == "*") << x << "," << y << "\n" << s.dump();
            if (g != "*") continue;
            ++random_stars;
            int quadrant_colour = y < 13 ? (x < 40 ? 2 : 4) : (x < 40 ? 12 : 11);
            EXPECT_EQ(s.fg(x, y), quadrant_colour) << x << "," << y;
            EXPECT_EQ(s.bg(x, y), 1) << x << "," << y;
        }
    }
    EXPECT_GE(random_stars, 3) << s.dump();
}

TEST(TextDrawingsInTerminal, FramedStarsStayInsideTheYellowFrame) {
    for (const std::string& mode : colour_modes) {
        SCOPED_TRACE(mode);
        TmuxRun run({.program = "star_frame", .environment = {mode}});
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
            return count_stars(s, 2, 24, 79, 24) == 78 && count_stars(s, 3, 3, 78, 23) >= 4;
        })) << run.last().dump();
        run.keys({"x"});
        expect_clean_end(run, 0);

        PaneScreen s = run.screen();
        for (int y = 1; y <= 25; ++y) {
            for (int x = 1; x <= 80; ++x) {
                bool frame = ((y == 2 || y == 24) && x >= 2 && x <= 79) ||
                             ((x == 2 || x == 79) && y >= 2 && y <= 24);
                bool inside = x >= 3 && x <= 78 && y >= 3 && y <= 23;
                const std::string& g = s.at(x, y).glyph;
                if (frame) {
                    EXPECT_EQ(g, "*") << x << "," << y;
                    EXPECT_EQ(s.fg(x, y), 14) << x << "," << y;
                    EXPECT_EQ(s.bg(x, y), 2) << x << "," << y;
                } else if (!inside) {
                    EXPECT_EQ(g, " ") << "outside the frame " << x << "," << y;
                } else if (g == "*") {
                    int c = s.fg(x, y);
                    EXPECT_TRUE(c >= 0 && c <= 15 && c != 2)
                        << "a star in colour " << c << " at " << x << "," << y;
                    EXPECT_EQ(s.bg(x, y), 2) << x << "," << y;
                } else {
                    EXPECT_EQ(g, " ") << x << "," << y;
                }
            }
        }
    }
}

} // namespace
} // namespace terminal_test
