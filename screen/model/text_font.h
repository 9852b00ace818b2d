// The text font's glyphs, made at build time from Terminus Font by
// make_text_font.py (text_font.cpp in the build folder): row r of code c is
// text_font_rows[c][r], bit 7 the leftmost pixel. fonts.h is the way in.
#pragma once

#include <cstdint>

namespace screen {

extern const std::uint8_t text_font_rows[256][16];

} // namespace screen
