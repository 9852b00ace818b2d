// The text screen's rules, as a person sees them on the screen: where each
// character lands, where the cursor goes, what scrolls, which colours a cell
// takes, and what a present would have to redraw.
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screen {
namespace {

// The first `n` codes of row y as text.
std::string row_start(const TextScreen& s, int y, std::size_t n) { return std::string(s.row_codes(y).substr(0, n)); }

struct OutputCase {
    const char* what;
    int start_x, start_y;
    // A std::string and not a C string, because one case writes a 0 byte, which would end a C
    // string early.
    std::string bytes;
    int cursor_x, cursor_y;
    int scrolls;
    // Cells that must hold a character afterwards: column, row, character.
    std::vector<std::tuple<int, int, char>> cells;
};

// The expected cells are where characters stand after the scrolls. "k\n" from column 4 of row 25
// puts k there, moves the cursor to column 5, then scrolls, so k is found on row 24. With two line
// ends m goes up twice, from row 25 to row 23.
TEST(TextScreenOutput, CharactersControlCodesWrapAndScroll) {
    const std::vector<OutputCase> cases = {
        {"plain text moves right", 1, 1, "abc", 4, 1, 0, {{1, 1, 'a'}, {3, 1, 'c'}}},
        {"column 80 wraps at once", 79, 3, "xy", 1, 4, 0, {{79, 3, 'x'}, {80, 3, 'y'}}},
        {"a line end is 13 then 10", 5, 2, "ab\r\nc", 2, 3, 0, {{5, 2, 'a'}, {1, 3, 'c'}}},
        {"10 alone keeps the column", 5, 2, "a\nb", 7, 3, 0, {{5, 2, 'a'}, {6, 3, 'b'}}},
        {"13 goes to column 1", 40, 7, "\rz", 2, 7, 0, {{1, 7, 'z'}}},
        {"8 goes left and erases nothing", 10, 1, "ab\b", 11, 1, 0, {{10, 1, 'a'}, {11, 1, 'b'}}},
        {"8 stops at column 1", 1, 5, "\b\b", 1, 5, 0, {}},
        {"8 does not go to the row above", 1, 6, "\bq", 2, 6, 0, {{1, 6, 'q'}}},
        {"7 rings and shows nothing", 3, 1, "\a", 3, 1, 0, {{3, 1, ' '}}},
        {"the bottom-right cell scrolls at once", 80, 25, "Z", 1, 25, 1, {{80, 24, 'Z'}, {80, 25, ' '}}},
        {"10 on row 25 scrolls", 4, 25, "k\n", 5, 25, 1, {{4, 24, 'k'}}},
        {"two line ends at the bottom scroll twice", 1, 25, "m\r\n\r\n", 1, 25, 2, {{1, 23, 'm'}}},
        {"row 24's end does not scroll", 80, 24, "W", 1, 25, 0, {{80, 24, 'W'}}},
        {"code 0 and 27 are characters", 1, 1, std::string("\0\x1b", 2), 3, 1, 0, {{1, 1, '\0'}, {2, 1, '\x1b'}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen s;
        s.place_cursor(c.start_x, c.start_y);
        // Sets the scroll count to zero, so that the count checked below comes from the case's
        // bytes alone.
        s.mark_presented();
        s.write(c.bytes);
        EXPECT_EQ(s.cursor_x(), c.cursor_x);
        EXPECT_EQ(s.cursor_y(), c.cursor_y);
        EXPECT_EQ(s.scrolls_since_present(), c.scrolls);
        for (auto [x, y, ch] : c.cells) EXPECT_EQ(s.at(x, y).ch, static_cast<std::uint8_t>(ch)) << x << "," << y;
    }
}

TEST(TextScreenOutput, ScrollMovesEveryRowUpAndFillsTheBottomInTheCurrentColours) {
    TextScreen s;
    // Column 1 of rows 1 to 25 gets the letters A to Y, so each row can be told from its
    // neighbours after the move.
    for (int y = 1; y <= 25; ++y) {
        s.move_cursor(1, y);
        s.put(static_cast<std::uint8_t>('A' + (y - 1) % 26));
    }
    s.set_text_colour(14);
    s.set_background_colour(1);
    s.move_cursor(80, 25);
    // Writing in column 80 of row 25 wraps at once and so scrolls; the '!' itself moves up to row
    // 24.
    s.put('!');
    // Row y now holds what row y + 1 held: row 1 has B and row 23 has X. Row 25 is checked for the
    // colours set just before the scroll, not those its old text had.
    for (int y = 1; y <= 23; ++y) EXPECT_EQ(s.at(1, y).ch, 'A' + y % 26) << y;
    EXPECT_EQ(s.at(80, 24).ch, '!');
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(s.at(x, 25), (Cell{' ', 14, 1})) << x;
}

TEST(TextScreenColours, CellsTakeTheCurrentColoursBackgroundModEight) {
    struct Case {
        int fg, bg;
        std::uint8_t cell_fg, cell_bg;
    };
    // The text colour keeps its low four bits and the background its low three: 16 becomes 0, 9
    // becomes 1, 8 becomes 0 and 15 becomes 7.
    const std::vector<Case> cases = {{7, 0, 7, 0}, {15, 7, 15, 7}, {12, 9, 12, 1}, {3, 8, 3, 0}, {16, 15, 0, 7}};
    for (const auto& c : cases) {
        TextScreen s;
        s.set_text_colour(c.fg);
        s.set_background_colour(c.bg);
        s.put('x');
        EXPECT_EQ(s.at(1, 1), (Cell{'x', c.cell_fg, c.cell_bg})) << c.fg << "/" << c.bg;
        EXPECT_EQ(s.background_colour(), c.cell_bg);
    }
}

TEST(TextScreenCursor, MoveCursorOnlyInsideTheScreen) {
    struct Case {
        int x, y;
        bool moves;
    };
    // In {80, 26} and {0, 5} one coordinate is valid, which shows that a bad one drops the whole
    // move and is not clamped to the edge.
    const std::vector<Case> cases = {{1, 1, true},  {80, 25, true}, {40, 12, true}, {0, 5, false}, {81, 5, false},
                                     {5, 0, false}, {5, 26, false}, {-1, -1, false}, {80, 26, false}};
    for (const auto& c : cases) {
        TextScreen s;
        // Starts away from the corner, so that a move that was ignored cannot be mistaken for one
        // to column 1, row 1.
        s.place_cursor(10, 10);
        s.move_cursor(c.x, c.y);
        EXPECT_EQ(s.cursor_x(), c.moves ? c.x : 10) << c.x << "," << c.y;
        EXPECT_EQ(s.cursor_y(), c.moves ? c.y : 10) << c.x << "," << c.y;
    }
}

TEST(TextScreenCursor, ClearScreenFillsWithSpacesInTheCurrentColoursAndHomesTheCursor) {
    TextScreen s;
    // Written in the starting colours, so the check below also shows that old text and its colours
    // are replaced.
    s.write("junk");
    s.set_text_colour(2);
    s.set_background_colour(4);
    s.move_cursor(30, 20);
    s.clear_screen();
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 1);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.at(x, y), (Cell{' ', 2, 4})) << x << "," << y;
}

// The cells a present would redraw, as "x,y" strings.
std::vector<std::string> changed_cells(const TextScreen& s) {
    std::vector<std::string> out;
    // Goes row by row and left to right. row_cells lists its cells in the same order, which
    // matters because the vectors are compared element by element.
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (s.changed(x, y)) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

TEST(TextScreenChanges, NothingIsShownBeforeTheFirstPresent) {
    TextScreen s;
    EXPECT_TRUE(s.any_changed());
    // 80 columns times 25 rows. Even blank cells count, since before the first present each one is
    // compared with a value no cell can hold.
    EXPECT_EQ(changed_cells(s).size(), 2000u);
    s.mark_presented();
    EXPECT_FALSE(s.any_changed());
    EXPECT_TRUE(changed_cells(s).empty());
}

std::vector<std::string> row_cells(int y) {
    std::vector<std::string> out;
    for (int x = 1; x <= 80; ++x) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

TEST(TextScreenChanges, ChangesAreAgainstTheLastPresentMovedByItsScrolls) {
    struct Case {
        const char* what;
        int x, y;        // where writing starts, after a present of "top" on row 1 and "low" on row 25
        std::string bytes;
        int scrolls;
        std::vector<std::string> changed;
    };
    // "T\bt" changes the first letter, steps back and restores it, so the cell matches the last
    // present again and nothing is left to draw. After a scroll the whole of row 25 is new, blanks
    // included, so the q written there adds no further cell.
    const std::vector<Case> cases = {
        {"nothing written", 1, 1, "", 0, {}},
        {"the same characters again change nothing", 1, 1, "top", 0, {}},
        {"one new character", 2, 1, "X", 0, {"2,1"}},
        {"changed and changed back", 1, 1, "T\bt", 0, {}},
        {"a scroll: only the row scrolled in is new", 1, 25, "\n", 1, row_cells(25)},
        {"a scroll and a write on the new row", 1, 25, "\nq", 1, row_cells(25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen s;
        s.write("top");
        s.move_cursor(1, 25);
        s.write("low");
        s.mark_presented();
        s.move_cursor(c.x, c.y);
        s.write(c.bytes);
        EXPECT_EQ(s.scrolls_since_present(), c.scrolls);
        EXPECT_EQ(changed_cells(s), c.changed);
        // Checks the quick answer against the cell-by-cell list, so a count that drifts during
        // writes or scrolls is caught.
        EXPECT_EQ(s.any_changed(), !c.changed.empty());
    }
}

TEST(TextScreenChanges, AfterAScrollAWriteOnTheMovedRowIsAChangeThere) {
    TextScreen s;
    s.move_cursor(1, 25);
    s.write("low");
    s.mark_presented();
    s.write("\n");       // "low" is now on row 24, as the terminal will show it after its own scroll
    s.move_cursor(1, 24);
    s.write("lew");      // only the middle letter differs from what moved there
    // The scroll makes all 80 cells of row 25 new; they are left out here so that the check is
    // about the moved row alone.
    std::vector<std::string> changed_above_bottom;
    for (const auto& cell : changed_cells(s))
        if (!cell.ends_with(",25")) changed_above_bottom.push_back(cell);
    // The last present's picture moved up with the text, so "lew" is compared with "low" on row 24
    // and differs in column 2. Had the picture stayed put, l and w would be listed too.
    EXPECT_EQ(changed_above_bottom, std::vector<std::string>{"2,24"});
    EXPECT_EQ(row_start(s, 24, 3), "lew");
}

TEST(TextScreenChanges, BellsAreCountedUntilThePresent) {
    TextScreen s;
    s.write("\a\a");
    EXPECT_EQ(s.bells_since_present(), 2);
    s.mark_presented();
    EXPECT_EQ(s.bells_since_present(), 0);
    // One more bell after the present must give 1, not 3: the count starts again from zero.
    s.write("\a");
    EXPECT_EQ(s.bells_since_present(), 1);
}

} // namespace
} // namespace screen
