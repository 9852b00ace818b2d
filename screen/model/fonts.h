// The layer's own fonts, drawn in source as rows of '#' and '.':
// the 8x8 graphics font of draw_text_at (characters 32-126) and the text
// font that draws text-mode snapshots (8x16 cells, code page 437 glyphs the
// programs show; codes without a glyph of their own show as a small box).
#pragma once

#include <array>
#include <cstdint>

namespace screen {

// Row r (0 at the top) of the 8x8 glyph of `code`, bit 7 the leftmost pixel.
// Codes without a glyph are blank.
std::uint8_t graphics_glyph_row(std::uint8_t code, int r);

// Row r (0-15) of the 8x16 text-mode glyph of `code`, bit 7 leftmost.
std::uint8_t text_glyph_row(std::uint8_t code, int r);

} // namespace screen
