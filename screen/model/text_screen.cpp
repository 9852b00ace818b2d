// The text screen model: every rule of output at the cursor, and the
// counters that tell a viewer whether anything changed since it last looked.
#include "screen/model/text_screen.h"

#include <algorithm>
#include <cassert>

namespace screen {

namespace {

// Turns a stream of codes into cell changes and cursor moves on a grid counted from 1. Codes enter
// through put, which either acts on a control code or stores a glyph and advances, scrolling when
// the cursor would leave the bottom row. Cell writes go through store and cursor moves through
// set_cursor, and both raise version_ only on a real change; bells and scrolls raise it every
// time.
constexpr std::size_t index_of(int x, int y) {
    return static_cast<std::size_t>((y - 1) * TextScreen::columns + (x - 1));
}

} // namespace

TextScreen::TextScreen() = default;

// Blanks take the current colours, so the background set beforehand fills the screen.
void TextScreen::clear_screen() {
    for (int y = 1; y <= rows; ++y)
        for (int x = 1; x <= columns; ++x) store(x, y, Cell{' ', fg_, bg_});
    set_cursor(1, 1);
}

// A position off the screen is ignored and the cursor stays put, whereas place_cursor asserts.
void TextScreen::move_cursor(int x, int y) {
    if (x >= 1 && x <= columns && y >= 1 && y <= rows) place_cursor(x, y);
}

void TextScreen::set_text_colour(int c) { fg_ = static_cast<std::uint8_t>(static_cast<unsigned>(c) & 15u); }

// Three bits only, so 12 becomes 4; the foreground keeps four.
void TextScreen::set_background_colour(int c) { bg_ = static_cast<std::uint8_t>(static_cast<unsigned>(c) & 7u); }

void TextScreen::put(std::uint8_t code) {
    switch (code) {
    // Changes the column only, as 10 changes the row only; a new line takes both.
    case 13: set_cursor(1, cursor_y_); return;
    case 10: down_one_row(); return;
    // Moves without erasing, and stops at column 1 instead of going back a row.
    case 8: if (cursor_x_ > 1) set_cursor(cursor_x_ - 1, cursor_y_); return;
    // No cell changes, so version_ is raised here for a viewer to notice the bell.
    case 7: ++bells_; ++version_; return;
    default: put_glyph(code); return;
    }
}

void TextScreen::put_glyph(std::uint8_t code) {
    store(cursor_x_, cursor_y_, Cell{code, fg_, bg_});
    // From column 80 the cursor goes on at once, so the bottom-right cell scrolls.
    if (cursor_x_ < columns) {
        set_cursor(cursor_x_ + 1, cursor_y_);
    } else {
        set_cursor(1, cursor_y_);
        down_one_row();
    }
}

void TextScreen::write(std::string_view text) {
    for (char c : text) put(static_cast<std::uint8_t>(c));
}

const Cell& TextScreen::at(int x, int y) const {
    assert(x >= 1 && x <= columns && y >= 1 && y <= rows);
    return cells_[index_of(x, y)];
}

void TextScreen::set_cell(int x, int y, Cell c) {
    assert(x >= 1 && x <= columns && y >= 1 && y <= rows);
    store(x, y, c);
}

void TextScreen::place_cursor(int x, int y) {
    assert(x >= 1 && x <= columns && y >= 1 && y <= rows);
    set_cursor(x, y);
}

// The view points into row_buf_, which the next call overwrites.
std::string_view TextScreen::row_codes(int y) const {
    assert(y >= 1 && y <= rows);
    for (int x = 1; x <= columns; ++x) row_buf_[static_cast<std::size_t>(x - 1)] = static_cast<char>(at(x, y).ch);
    return {row_buf_.data(), row_buf_.size()};
}

void TextScreen::down_one_row() {
    if (cursor_y_ < rows) {
        set_cursor(cursor_x_, cursor_y_ + 1);
        return;
    }
    scroll_up();
}

// The cursor is left alone: after a glyph at (80, 25) it stays at (1, 25).
void TextScreen::scroll_up() {
    auto row = static_cast<std::ptrdiff_t>(columns);
    // Front to back is safe for this overlap, as each cell lands 80 places before its source.
    std::move(cells_.begin() + row, cells_.end(), cells_.begin());
    std::fill(cells_.end() - row, cells_.end(), Cell{' ', fg_, bg_});
    ++scrolls_;
    ++version_;
}

void TextScreen::store(int x, int y, Cell c) {
    Cell& cell = cells_[index_of(x, y)];
    if (cell == c) return;
    cell = c;
    ++version_;
}

void TextScreen::set_cursor(int x, int y) {
    if (x == cursor_x_ && y == cursor_y_) return;
    cursor_x_ = x;
    cursor_y_ = y;
    ++version_;
}

} // namespace screen
