// The nine star figures of star_shapes and the row they share. Each figure
// is drawn at size n as rows of "*" written at the cursor in the current
// colours, each row ended by a line end, so a row longer than 80 characters
// wraps and a figure taller than the screen scrolls it. Every figure but
// rovnoramenny_trojuholnik clears the screen first; the menu decides the
// colours and waits for Enter afterwards.
//
// Counters, widths and columns are 8-bit values: a value that would leave
// 0..255 ends the run with run-time error 201 (prazdny_stvorec at n = 0,
// schody once its column would pass 255, a typed width outside 0..255).
#pragma once

#include <cstdint>

#include "screen/console/console.h"

namespace star_shapes {

// k stars, then a line end; k = 0 is an empty row.
void star_row(screen::Console& con, std::uint8_t k);

// The figures, named by the words of their menu lines.
void stvorec(screen::Console& con, std::uint8_t n);                        // square
void prazdny_stvorec(screen::Console& con, std::uint8_t n);                // hollow square
void obdlznik(screen::Console& con, std::uint8_t n);                       // rectangle, asks its width
void pravouhly_trojuholnik(screen::Console& con, std::uint8_t n);          // long side on top
void pravouhly_trojuholnik_obrateny(screen::Console& con, std::uint8_t n); // right-aligned
void rovnoramenny_trojuholnik(screen::Console& con, std::uint8_t n);       // apex on top, no clear
void kosostvorec(screen::Console& con, std::uint8_t n);                    // slanted square
void schody(screen::Console& con, std::uint8_t n);                         // stairs
void hodiny(screen::Console& con, std::uint8_t n);                         // hourglass

} // namespace star_shapes
