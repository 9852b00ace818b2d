// The text screen's rules, as a person sees them on the screen: where each
// character lands, where the cursor goes, what scrolls, which colours a cell
// takes, and the counters that tell a viewer something changed.
#include "screen/model/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace screen {
namespace {

// Table-driven checks that reach TextScreen only through its public calls. Every case builds its
// own screen, so no cell, colour or counter carries over from one to the next. A case sets a
// starting state, makes the calls under test, then compares the cursor, the cells or the counters
// with the values in its row. The order of the set-up matters: colours and cursor are changed
// after some text is written, so that old content and new content can be told apart.
struct OutputCase {
    const char* what;
    int start_x, start_y;
    // A std::string and not a C string, because a case may hold a zero byte: the last one passes
    // its length, 2, to keep the leading 0.
    std::string bytes;
    int cursor_x, cursor_y;
    int scrolls;
    // Cells that must hold a character afterwards: column, row, character.
    std::vector<std::tuple<int, int, char>> cells;
};

TEST(TextScreenOutput, CharactersControlCodesWrapAndScroll) {
    // The cells are listed where they end up after any scroll. With "m" on row 25, the first 10
    // lifts it to row 24 and the second to row 23, hence {1, 23, 'm'} and two scrolls. The wrap is
    // immediate: "xy" from column 79 fills 79 and 80 and leaves the cursor at column 1 of row 4.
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
        s.write(c.bytes);
        EXPECT_EQ(s.cursor_x(), c.cursor_x);
        EXPECT_EQ(s.cursor_y(), c.cursor_y);
        EXPECT_EQ(s.scroll_count(), static_cast<std::uint64_t>(c.scrolls));
        // The table holds plain char, which may be signed, and a cell an unsigned byte; the cast
        // compares like with like.
        for (auto [x, y, ch] : c.cells) EXPECT_EQ(s.at(x, y).ch, static_cast<std::uint8_t>(ch)) << x << "," << y;
    }
}

TEST(TextScreenOutput, ScrollMovesEveryRowUpAndFillsTheBottomInTheCurrentColours) {
    TextScreen s;
    // Rows 1 to 25 get A to Y, all different, so a row that moved wrongly shows. Each put stays in
    // column 1, so nothing scrolls yet.
    for (int y = 1; y <= 25; ++y) {
        s.move_cursor(1, y);
        s.put(static_cast<std::uint8_t>('A' + (y - 1) % 26));
    }
    // Changed only after the letters are written, so the row filled in by the scroll differs from
    // the default 7 on 0.
    s.set_text_colour(14);
    s.set_background_colour(1);
    s.move_cursor(80, 25);
    s.put('!');
    // Row y now holds what row y + 1 held: row 1 has B, row 23 has X.
    for (int y = 1; y <= 23; ++y) EXPECT_EQ(s.at(1, y).ch, 'A' + y % 26) << y;
    EXPECT_EQ(s.at(80, 24).ch, '!');
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(s.at(x, 25), (Cell{' ', 14, 1})) << x;
}

TEST(TextScreenColours, CellsTakeTheCurrentColoursBackgroundModEight) {
    struct Case {
        int fg, bg;
        std::uint8_t cell_fg, cell_bg;
    };
    // Colours out of range wrap round and are not clamped: background 9 gives 1 and 8 gives 0,
    // text colour 16 gives 0.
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
    // Both limits are tried on each axis. One bad coordinate refuses the whole move: {80, 26} must
    // not change the column either.
    const std::vector<Case> cases = {{1, 1, true},  {80, 25, true}, {40, 12, true}, {0, 5, false}, {81, 5, false},
                                     {5, 0, false}, {5, 26, false}, {-1, -1, false}, {80, 26, false}};
    for (const auto& c : cases) {
        TextScreen s;
        // No target uses column 10 or row 10, so a refused move can't be mistaken for one that was
        // clamped or half done.
        s.place_cursor(10, 10);
        s.move_cursor(c.x, c.y);
        EXPECT_EQ(s.cursor_x(), c.moves ? c.x : 10) << c.x << "," << c.y;
        EXPECT_EQ(s.cursor_y(), c.moves ? c.y : 10) << c.x << "," << c.y;
    }
}

TEST(TextScreenCursor, ClearScreenFillsWithSpacesInTheCurrentColoursAndHomesTheCursor) {
    TextScreen s;
    s.write("junk");
    s.set_text_colour(2);
    s.set_background_colour(4);
    s.move_cursor(30, 20);
    s.clear_screen();
    EXPECT_EQ(s.cursor_x(), 1);
    EXPECT_EQ(s.cursor_y(), 1);
    // ASSERT stops at the first wrong cell, where EXPECT could report 2000.
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(s.at(x, y), (Cell{' ', 2, 4})) << x << "," << y;
}

TEST(TextScreenChanges, TheVersionGrowsWithEveryChangeAViewerCouldShow) {
    struct Case {
        const char* what;
        std::function<void(TextScreen&)> change;
        bool changes;
        int scrolls, bells;
    };
    // Each change starts after "top" is written, with the cursor at column 4 of row 1. That is why
    // 'o' at column 2 and a move to (4, 1) count as no change.
    const std::vector<Case> cases = {
        {"nothing done", [](TextScreen&) {}, false, 0, 0},
        {"a cell given the value it holds", [](TextScreen& s) { s.set_cell(2, 1, Cell{'o', 7, 0}); }, false, 0, 0},
        {"colours set, nothing written", [](TextScreen& s) { s.set_text_colour(12); s.set_background_colour(3); }, false, 0, 0},
        {"a move to where the cursor is", [](TextScreen& s) { s.move_cursor(4, 1); }, false, 0, 0},
        {"a move outside the screen", [](TextScreen& s) { s.move_cursor(0, 30); }, false, 0, 0},
        {"one new character", [](TextScreen& s) { s.move_cursor(2, 1); s.write("X"); }, true, 0, 0},
        {"the cursor moved", [](TextScreen& s) { s.move_cursor(40, 12); }, true, 0, 0},
        {"a bell", [](TextScreen& s) { s.write("\a\a"); }, true, 0, 2},
        {"a scroll", [](TextScreen& s) { s.move_cursor(1, 25); s.write("\n"); }, true, 1, 0},
        {"two scrolls", [](TextScreen& s) { s.move_cursor(1, 25); s.write("\n\n"); }, true, 2, 0},
    };
    for (const auto& c : cases) {
        TextScreen s;
        s.write("top");
        // Writing "top" has already raised the version, so the counters are compared with these
        // values and not with zero.
        const std::uint64_t version = s.version(), scrolls = s.scroll_count(), bells = s.bell_count();
        c.change(s);
        EXPECT_EQ(s.version() != version, c.changes) << c.what;
        EXPECT_EQ(s.scroll_count() - scrolls, static_cast<std::uint64_t>(c.scrolls)) << c.what;
        EXPECT_EQ(s.bell_count() - bells, static_cast<std::uint64_t>(c.bells)) << c.what;
    }
}

} // namespace
} // namespace screen
