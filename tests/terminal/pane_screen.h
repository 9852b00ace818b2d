// What a tmux pane shows, read back from `capture-pane -e -p -N`: for each
// cell its glyph (UTF-8), its foreground and background colour, and whether
// the cell was written at all. Colours come in the forms tmux gives them (the
// 16 terminal colours, 256-colour indices, 24-bit) and are read as the VGA
// colour a person sees.
//
// tmux leaves out the erased cells at the end of a row, so their colours are
// unknown: such cells count as blank and not written, and a test looks at the
// colours of written cells only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace terminal_test {

struct Colour {
    enum class Kind { terminal_default, indexed, rgb };
    Kind kind = Kind::terminal_default;
    int index = 0; // 0-255 for indexed
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr int default_colour = -1; // the terminal's own colour
inline constexpr int other_colour = -2;   // none of the 16 VGA colours exactly

struct Cell {
    std::string glyph = " ";
    Colour fg, bg;
    bool reverse = false;
    bool written = false; // false: erased at the end of its row, colours unknown
};

class PaneScreen {
  public:
    PaneScreen(int columns, int rows);
    // The output of capture-pane -e -p -N for a pane of this size.
    static PaneScreen parse(std::string_view capture, int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Column 1-columns, row 1-rows; outside the pane a blank cell.
    const Cell& at(int column, int row) const;
    // The glyphs of a row, without its trailing blanks.
    std::string row(int row) const;
    // `length` glyphs from (column, row).
    std::string text(int column, int row, int length) const;

    // The VGA colour 0-15 of the cell's written foreground or background,
    // default_colour, or other_colour (reverse video taken into account).
    int fg(int column, int row) const;
    int bg(int column, int row) const;
    // The VGA colour nearest to what fills the cell, for pictures drawn in
    // symbols: the background of a blank, the foreground of a full block.
    int fill(int column, int row) const;

    // The terminal's cursor, column and row from 1, when the capture gave it.
    std::pair<int, int> cursor() const { return cursor_; }
    void set_cursor(int column, int row) { cursor_ = {column, row}; }

    // Every row with its number, for failure messages.
    std::string dump() const;
    // The same cells; the cursor may stand elsewhere.
    friend bool operator==(const PaneScreen&, const PaneScreen&);

  private:
    int columns_, rows_;
    std::vector<Cell> cells_;
    std::pair<int, int> cursor_{0, 0};
};

// The VGA colour 0-15 a colour is exactly (or, of the 256 colours, the one
// the layer gives a terminal of 256 colours for it), or default_colour /
// other_colour.
int vga_colour(const Colour& c);
// The VGA colour nearest to it (the terminal's default taken as `fallback`).
int nearest_vga_colour(const Colour& c, int fallback);

} // namespace terminal_test
