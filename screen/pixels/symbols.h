// A picture as character cells of block symbols: each cell stands for a
// few dots of the picture (its "dots" scaled to the cells' grid first) and
// shows them as one symbol in two colours, the glyph's and the cell's
// background. A cell of one colour is a blank in that colour (a full block
// would leave a gap in some fonts). Where a cell's dots hold more than two
// colours, the two most frequent stay and the rest take the nearer of them;
// black, the screen's background, stays the cell's background whenever it
// is one of the two, so line art keeps one background colour throughout,
// unless the terminal's font draws the symbols badly (below). Pure.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/pixels/picture.h"
#include "screen/seam/terminal_traits.h"

namespace screen::pixels {

struct SymbolCell {
    char32_t glyph = U' '; // U' ': a blank in `bg`
    std::uint8_t fg = 0, bg = 0;
    friend bool operator==(const SymbolCell&, const SymbolCell&) = default;
};

// The dots a cell of `set` stands for, across and down.
int dots_across(SymbolSet set);
int dots_down(SymbolSet set);

// The cells of `dots` (whose width and height are whole numbers of the
// set's dots a cell), row by row, for a terminal whose font makes `font`
// of the symbols:
// - may_lack: black is the glyph, on the picture's colour, so a glyph the
//   font lacks leaves the cell in the picture's colour and a line stays a
//   line, coarser, instead of a hole;
// - short_at_top: of a pattern and its complement (the colours swapped),
//   the glyph that keeps off the cell's top row of dots, where one does
//   (the lower half block for either half), so the font's missing row of
//   pixels falls into the cell's background.
std::vector<SymbolCell> symbol_cells(const Picture& dots, SymbolSet set, SymbolFont font = SymbolFont::exact);

// The glyph of a pattern of set dots (bit 0 the top-left dot, then left to
// right and top to bottom) in `set`; U' ' for none.
char32_t symbol_glyph(SymbolSet set, unsigned pattern);

} // namespace screen::pixels
