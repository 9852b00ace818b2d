// Where the graphics screen goes in a terminal, and how large. Pure.
//
// The picture keeps its 4:3 shape and is never scrolled off: it takes at
// most the terminal's rows but the last, which stays for the cursor (a
// sixel that reaches the last row scrolls the terminal in xterm and
// mlterm). An image of pixels is shown at a whole multiple of 640x480 when
// the room holds that (every pixel a crisp square), else made smaller to
// fit; symbols take as many cells as fit, at the cells' own shape.
//
// It goes below the text screen's 25 rows when it is as large there as it
// could be anywhere, so the text stays in sight above it; else it takes the
// whole terminal from its first row, over the text screen (which the
// backend first pushes up into the scrollback). Across, it stands in the
// middle of the terminal's columns, as the PC's picture stands in the
// middle of its monitor; the cells around it are the picture's black.
#pragma once

#include "screen/seam/terminal_traits.h"

namespace screen::pixels {

struct PictureLayout {
    bool covers_text = false;
    int top_row = 26;          // the terminal's row of the picture's top (1-based)
    int left_column = 1;       // and its column of the picture's left edge
    int columns = 0, rows = 0; // the cells it spans
    int width = 0, height = 0; // its pixels (an image) or dots (symbols)
    friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// The cell's size in pixels where the terminal does not tell it.
inline constexpr int default_cell_width = 8, default_cell_height = 16;

// An image of pixels (sixel, kitty).
PictureLayout lay_out_image(const TerminalTraits& terminal);
// Symbols of `across` x `down` dots a cell.
PictureLayout lay_out_symbols(const TerminalTraits& terminal, int across, int down);

} // namespace screen::pixels
