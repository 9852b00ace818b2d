// The layer's fonts: the 8x8 graphics font of draw_text_at (characters
// 32-126, our own, drawn in source as rows of '#' and '.'), and the text
// font that draws the text screen in snapshots and on the web page's canvas
// (all 256 code page 437 glyphs in 8x16 cells, from Terminus Font).
#pragma once

#include <array>
#include <cstdint>

namespace screen {

// Row r (0 at the top) of the 8x8 glyph of `code`, bit 7 the leftmost pixel.
// Codes without a glyph are blank.
std::uint8_t graphics_glyph_row(std::uint8_t code, int r);

// Row r (0-15) of the 8x16 text-mode glyph of `code`, bit 7 leftmost; 0
// outside the cell. Codes 0, 32 and 255 are blank.
std::uint8_t text_glyph_row(std::uint8_t code, int r);

} // namespace screen
