// The text screen model: 80 x 25 cells of a code page 437 character and a
// colour pair, a cursor and the current colours, with every rule of output
// at the cursor (wrap at column 80, the scroll when the bottom-right cell is
// written, the control codes 7, 8, 10 and 13). Plain data, no I/O: a backend
// only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace screen {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7; // 0-15
    std::uint8_t bg = 0; // 0-7
    friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    TextScreen();

    // Every cell a space in the current colours; cursor to column 1, row 1.
    void clear_screen();
    // Moves the cursor when 1 <= x <= 80 and 1 <= y <= 25; else does nothing.
    void move_cursor(int x, int y);
    void set_text_colour(int c);       // c mod 16
    void set_background_colour(int c); // c mod 8

    // One character at the cursor in the current colours, or a control code:
    // 13 to column 1; 10 one row down (scrolling at the bottom); 8 one column
    // left, not past column 1, erasing nothing; 7 the bell (counted, not shown).
    void put(std::uint8_t code);
    void write(std::string_view text); // put() for each byte
    // Any code as its glyph, control codes included, then the cursor moves
    // on as after a character: the echo of a typed line, where every
    // character the line holds takes one cell that Backspace can erase.
    void put_glyph(std::uint8_t code);

    // The cell at column x, row y (both 1-based, in range).
    const Cell& at(int x, int y) const;
    // For tests and for the start of a run: set a cell, the cursor and colours directly.
    void set_cell(int x, int y, Cell c);
    void place_cursor(int x, int y);

    int cursor_x() const { return cursor_x_; }
    int cursor_y() const { return cursor_y_; }
    std::uint8_t text_colour() const { return fg_; }
    std::uint8_t background_colour() const { return bg_; }

    // Change counters, for whoever shows the screen: `version` grows with
    // every change a present could show (a cell taking a new value, a
    // scroll, the cursor moving, a bell), `scroll_count` and `bell_count`
    // count since the start. A viewer keeps what it showed and the counts
    // it saw; the screen never learns it was shown.
    std::uint64_t version() const { return version_; }
    std::uint64_t scroll_count() const { return scrolls_; }
    std::uint64_t bell_count() const { return bells_; }

    // Every cell, row by row from the top-left (index (y-1)*80 + x-1).
    const std::array<Cell, columns * rows>& cells() const { return cells_; }

    // The row y (1-based) as 80 codes, for tests.
    std::string_view row_codes(int y) const;

private:
    void down_one_row(); // 10, and the wrap past column 80
    void scroll_up();
    void store(int x, int y, Cell c);
    void set_cursor(int x, int y);

    std::array<Cell, columns * rows> cells_{};
    mutable std::array<char, columns> row_buf_{};
    int cursor_x_ = 1, cursor_y_ = 1;
    std::uint8_t fg_ = 7, bg_ = 0;
    std::uint64_t version_ = 0, scrolls_ = 0, bells_ = 0;
};

} // namespace screen
