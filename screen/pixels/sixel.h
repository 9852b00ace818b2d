// Sixel images of 4-bit pictures, small and with exactly the VGA colours.
//
// The stream: DCS q, raster attributes "1;1;W;H (square pixels, the
// picture's size), one colour register for each VGA colour the picture
// uses (register n holds colour n, defined once), then bands of 6 rows,
// each painted colour by colour with run-length (!n) compression, ST.
//
// Fewest bytes: a colour is painted in a band only where the band has it,
// and each band's colours go in the order that costs least: a pixel whose
// colour is painted later in the band is free to take this colour too
// (the later colour covers it), so a bar's colour runs straight through
// the digits of its label. Trailing empty sixels of a row are not written.
//
// Black: with SixelBlack::background no sixel is written for colour 0. The
// terminal fills the raster box with register 0 (P2 = 0), defined as black,
// before the sixels: xterm does, whatever its own background colour, and
// covers an older picture there. mlterm leaves such pixels transparent
// (its background colour, or an older picture, shows through), so for it
// SixelBlack::drawn paints black like any colour: one run over the whole
// band first, under the others, about 9 bytes a band.
//
// Colours: DEC's registers take percentages (0-100), and 0xAA or 0x55 is
// no whole percentage. 67 % and 33 % are the nearest: xterm shows them as
// 0xAB and 0x54 (it rounds), mlterm as 0xAA and 0x54 (it truncates).
// SixelRegisters::rgb_8bit writes the 8-bit values themselves (register
// form 3), which mlterm shows exactly and xterm refuses.
//
// Pure, no I/O.
#pragma once

#include <cstdint>
#include <string>

#include "screen/pixels/picture.h"

namespace screen::pixels {

enum class SixelBlack { background, drawn };
enum class SixelRegisters { percent, rgb_8bit };

struct SixelOptions {
    SixelBlack black = SixelBlack::background;
    SixelRegisters registers = SixelRegisters::percent;
};

// The whole DCS ... ST stream of `picture` (indices taken modulo 16); ""
// for an empty picture.
std::string encode_sixel(const Picture& picture, const SixelOptions& options = {});

// The percentage (0-100) a register takes for an 8-bit channel: the nearest.
int sixel_percent(std::uint8_t channel);

} // namespace screen::pixels
