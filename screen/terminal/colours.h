// The VGA colours as a terminal can take them, at the depth it has: 24-bit
// (exact), 256 (the nearest of xterm's 6x6x6 cube and grey ramp), its own
// 16, or none (monochrome: reverse video shows a light background). The
// text screen and the pictures in symbols use the same functions, so they
// always show a colour alike. Pure.
#pragma once

#include <cstdint>
#include <string>

#include "screen/model/palette.h"
#include "screen/seam/terminal_traits.h"

namespace screen {

const char* name_of(ColourDepth depth);

// The colour of xterm's 256-colour palette at `index`.
Rgb palette256_rgb(int index);
// The index (16-255) of the 256-colour palette nearest to VGA colour
// `vga` by colour_distance; the 16 ANSI colours are left out, since a
// terminal sets those as it likes.
int palette256_index(std::uint8_t vga);

// Relative lightness 0-1000 of a VGA colour (Rec. 709 weights).
int lightness(std::uint8_t vga);

// On a monochrome terminal a cell is shown in reverse video when its
// background is lighter than its foreground.
bool mono_reversed(std::uint8_t fg, std::uint8_t bg);

// The SGR parameters (without CSI and 'm') that set VGA colour `vga`
// (0-15) as the foreground or background at `depth`. Empty for mono.
void append_colour(std::string& out, std::uint8_t vga, bool background, ColourDepth depth);

} // namespace screen
