// The text screen model: every rule of output at the cursor, and the change
// tracking that lets a backend redraw only what a present has not shown yet.
#include "screen/text_screen.h"

#include <algorithm>
#include <cassert>

namespace screen {

namespace {

constexpr std::size_t index_of(int x, int y) {
    return static_cast<std::size_t>((y - 1) * TextScreen::columns + (x - 1));
}

// What the last present showed in a cell that no present has shown yet (at
// the start, and rows scrolled in): a value no cell can hold, so it differs
// from every cell.
constexpr Cell never_shown{0, 0xFF, 0xFF};

} // namespace

TextScreen::TextScreen() {
    shown_.fill(never_shown);
    differing_ = static_cast<int>(cells_.size());
}

void TextScreen::clear_screen() {
    for (int y = 1; y <= rows; ++y)
        for (int x = 1; x <= columns; ++x) store(x, y, Cell{' ', fg_, bg_});
    cursor_x_ = 1;
    cursor_y_ = 1;
}

void TextScreen::move_cursor(int x, int y) {
    if (x >= 1 && x <= columns && y >= 1 && y <= rows) place_cursor(x, y);
}

void TextScreen::set_text_colour(int c) { fg_ = static_cast<std::uint8_t>(static_cast<unsigned>(c) & 15u); }

void TextScreen::set_background_colour(int c) { bg_ = static_cast<std::uint8_t>(static_cast<unsigned>(c) & 7u); }

void TextScreen::put(std::uint8_t code) {
    switch (code) {
    case 13: cursor_x_ = 1; return;
    case 10: down_one_row(); return;
    case 8: if (cursor_x_ > 1) --cursor_x_; return;
    case 7: ++bells_; return;
    default: put_glyph(code); return;
    }
}

void TextScreen::put_glyph(std::uint8_t code) {
    store(cursor_x_, cursor_y_, Cell{code, fg_, bg_});
    // From column 80 the cursor goes on at once, so the bottom-right cell scrolls.
    if (++cursor_x_ > columns) {
        cursor_x_ = 1;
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
    cursor_x_ = x;
    cursor_y_ = y;
}

bool TextScreen::changed(int x, int y) const {
    assert(x >= 1 && x <= columns && y >= 1 && y <= rows);
    return cells_[index_of(x, y)] != shown_[index_of(x, y)];
}

void TextScreen::mark_presented() {
    if (differing_ > 0) shown_ = cells_;
    differing_ = 0;
    scrolls_ = 0;
    bells_ = 0;
}

std::string_view TextScreen::row_codes(int y) const {
    assert(y >= 1 && y <= rows);
    for (int x = 1; x <= columns; ++x) row_buf_[static_cast<std::size_t>(x - 1)] = static_cast<char>(at(x, y).ch);
    return {row_buf_.data(), row_buf_.size()};
}

void TextScreen::down_one_row() {
    if (cursor_y_ < rows) {
        ++cursor_y_;
        return;
    }
    scroll_up();
}

// Both the screen and the picture the last present showed move up a row, so
// a terminal scrolled the same way needs only the new bottom row drawn.
void TextScreen::scroll_up() {
    auto row = static_cast<std::ptrdiff_t>(columns);
    for (int x = 1; x <= columns; ++x)
        if (changed(x, 1)) --differing_;
    differing_ += columns; // the new bottom row was never shown
    std::move(cells_.begin() + row, cells_.end(), cells_.begin());
    std::move(shown_.begin() + row, shown_.end(), shown_.begin());
    std::fill(cells_.end() - row, cells_.end(), Cell{' ', fg_, bg_});
    std::fill(shown_.end() - row, shown_.end(), never_shown);
    ++scrolls_;
}

void TextScreen::store(int x, int y, Cell c) {
    Cell& cell = cells_[index_of(x, y)];
    if (cell == c) return;
    const Cell& shown = shown_[index_of(x, y)];
    differing_ += (c != shown) - (cell != shown);
    cell = c;
}

} // namespace screen
