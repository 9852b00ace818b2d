// What a terminal can do, as the terminal backend found it out (from the
// answers to its questions, the environment and the size): the backend
// draws by it, and a view of the graphics screen in the terminal's pixels
// reads it through PixelTerminal (graphics_view.h).
#pragma once

#include <cstdint>
#include <string>

namespace screen {

// The colours a terminal shows: none (monochrome: reverse video shows a
// light background), its own 16, the 256 of xterm's palette, or 24-bit.
enum class ColourDepth : std::uint8_t { mono, ansi16, palette256, direct };

// The symbols a picture is drawn in where the terminal has no pixels.
enum class SymbolSet : std::uint8_t {
    blanks,    // one colour a cell (a terminal that takes ASCII only)
    half,      // upper and lower half blocks: 1x2 a cell, in every font
    quadrants, // 2x2 a cell
    sextants,  // 2x3 a cell (Unicode's symbols for legacy computing)
};

// What the terminal's font makes of the block symbols.
enum class SymbolFont : std::uint8_t {
    exact,        // each glyph fills its part of the cell
    may_lack,     // the terminal draws only what its font has (xterm): a glyph may be missing
    short_at_top, // the glyphs fall a pixel short of the cell's top (st's default font)
};

struct TerminalTraits {
    ColourDepth colours = ColourDepth::ansi16;
    bool vga_palette = false;       // the terminal's own 16 colours are VGA's for the run (set through OSC 4)
    bool utf8 = true;               // the locale's codeset is UTF-8
    bool linux_console = false;     // TERM=linux
    bool answered = false;          // the terminal answered the last batch of queries
    bool erases_in_colour = false;  // an erase (ECH, EL, ED, a scroll) fills with the current background
    bool sixel = false;             // the attributes list 4
    bool mlterm = false;            // mlterm, which takes 8-bit sixel registers exactly
    std::string version;            // XTVERSION's answer, "" when none
    SymbolSet symbols = SymbolSet::half;
    SymbolFont symbol_font = SymbolFont::exact;
    // The terminal's size in cells, and its cell in pixels where it tells
    // a sane one (what it claims is bounded first).
    int columns = 80, rows = 25;
    int cell_width = 0, cell_height = 0;        // 0: unknown
    int image_max_width = 0, image_max_height = 0; // the largest image; 0: no limit known

    friend bool operator==(const TerminalTraits&, const TerminalTraits&) = default;
};

} // namespace screen
