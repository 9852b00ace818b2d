// Where the graphics screen goes in terminals of the sizes people use:
// never into the last row (so nothing scrolls), at a whole multiple of
// 640x480 when that fits and smaller when not, below the text screen when
// it is as large there, else over the whole terminal; across, in the
// middle of the terminal.
#include "screen/pixels/picture_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace screen::pixels {
namespace {

// The limits default to 0, which the layout reads as none.
TerminalTraits terminal(int columns, int rows, int cell_width, int cell_height, int max_width = 0, int max_height = 0) {
    TerminalTraits t;
    t.columns = columns;
    t.rows = rows;
    t.cell_width = cell_width;
    t.cell_height = cell_height;
    t.image_max_width = max_width;
    t.image_max_height = max_height;
    return t;
}

// Spells out all the fields of a layout, so comparing the strings is as strict as comparing the
// structs and a failure can be read.
std::string describe(const PictureLayout& l) {
    return std::string(l.covers_text ? "over the text" : "below the text") + ", from row " + std::to_string(l.top_row) +
           " column " + std::to_string(l.left_column) +
           ", " + std::to_string(l.columns) + "x" + std::to_string(l.rows) + " cells, " + std::to_string(l.width) + "x" +
           std::to_string(l.height);
}

TEST(PictureLayout, AnImageTakesTheRoomItHasAndLeavesTheLastRow) {
    struct Case {
        const char* what;
        TerminalTraits terminal;
        PictureLayout want;
    };
    // The first case traced: the room is 80 * 11 = 880 by 24 * 19 = 456 pixels, the height
    // decides, and 456 * 640 / 480 = 608. That spans 56 cells, starting at column 1 + 24 / 2 = 13.
    // In the limited 200x60 terminal the factor is 1 both over and below the text, so the image
    // stays below.
    const Case cases[] = {
        {"xterm 80x25, 11x19: 475 rows of cells for 480 pixels", terminal(80, 25, 11, 19), {true, 1, 13, 56, 24, 608, 456}},
        {"xterm 80x25, 9x19", terminal(80, 25, 9, 19), {true, 1, 7, 68, 24, 608, 456}},
        {"mlterm 80x25, 10x19", terminal(80, 25, 10, 19), {true, 1, 10, 61, 24, 608, 456}},
        {"xterm 80x52: room below the text", terminal(80, 52, 9, 19), {false, 26, 5, 72, 26, 640, 480}},
        {"100x30: larger, still over the text", terminal(100, 30, 9, 19), {true, 1, 15, 72, 26, 640, 480}},
        {"200x60: twice the size over the text", terminal(200, 60, 9, 19), {true, 1, 29, 143, 51, 1280, 960}},
        {"200x60 in an xterm that takes 1000x1000 at most", terminal(200, 60, 9, 19, 1000, 1000),
         {false, 26, 65, 72, 26, 640, 480}},
        {"the cell's size unknown: 8x16 is taken", terminal(80, 25, 0, 0), {true, 1, 9, 64, 24, 512, 384}},
    };
    for (const Case& c : cases) {
        const PictureLayout got = lay_out_image(c.terminal);
        EXPECT_EQ(describe(got), describe(c.want)) << c.what;
        EXPECT_LE(got.top_row + got.rows - 1, c.terminal.rows - 1) << c.what << ": the last row stays free";
        // Exact only because these heights divide evenly. fit_size rounds down, so a new case with
        // 23 rows of 19 pixels, 437 high, would be 582 wide and miss 4:3 by a fraction.
        EXPECT_EQ(got.width * 3, got.height * 4) << c.what << ": the screen's shape";
    }
}

TEST(PictureLayout, SymbolsTakeAsManyCellsAsKeepTheShape) {
    struct Case {
        const char* what;
        TerminalTraits terminal;
        int across, down;
        PictureLayout want;
    };
    // For the half blocks, 30 rows allow 30 * 4 * 16 / 24 = 80 columns, the terminal's full width,
    // so the whole screen offers no more and the text stays. For the last case the 14 rows below
    // allow only 39 columns against 80.
    const Case cases[] = {
        {"quadrants at 80x25, cells 1:2", terminal(80, 25, 0, 0), 2, 2, {true, 1, 9, 64, 24, 128, 48}},
        {"sextants at 80x25 in cells of 10x19", terminal(80, 25, 10, 19), 2, 3, {true, 1, 11, 60, 24, 120, 72}},
        {"half blocks at 80x56: 30 rows below the text", terminal(80, 56, 8, 16), 1, 2, {false, 26, 1, 80, 30, 80, 60}},
        {"quadrants at 80x40: more rows over the text", terminal(80, 40, 9, 19), 2, 2, {true, 1, 1, 80, 28, 160, 56}},
    };
    // The 4:3 check of the images is left out here, because rows are rounded to whole cells: 60x24
    // cells of 10x19 measure 600x456 pixels.
    for (const Case& c : cases) {
        const PictureLayout got = lay_out_symbols(c.terminal, c.across, c.down);
        EXPECT_EQ(describe(got), describe(c.want)) << c.what;
        EXPECT_LE(got.top_row + got.rows - 1, c.terminal.rows - 1) << c.what;
    }
}

} // namespace
} // namespace screen::pixels
