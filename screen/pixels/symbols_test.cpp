// Block symbols of a picture's dots: the glyph of every pattern in each
// set, one symbol in two colours a cell, black kept as the background of
// line art (or chosen for a font that lacks the glyphs or draws them
// short), a third colour given to the nearer of the two.
#include "screen/pixels/symbols.h"

#include <gtest/gtest.h>

#include <set>

namespace screen::pixels {
namespace {

TEST(Symbols, EveryPatternHasItsGlyph) {
    struct Case {
        SymbolSet set;
        unsigned pattern;
        char32_t glyph;
    };
    const Case cases[] = {
        {SymbolSet::half, 0, U' '},          {SymbolSet::half, 1, U'\u2580'},       {SymbolSet::half, 2, U'\u2584'},
        {SymbolSet::quadrants, 1, U'\u2598'}, {SymbolSet::quadrants, 6, U'\u259E'}, {SymbolSet::quadrants, 9, U'\u259A'},
        {SymbolSet::quadrants, 14, U'\u259F'}, {SymbolSet::quadrants, 5, U'\u258C'},
        {SymbolSet::sextants, 1, U'\U0001FB00'},  // the top-left dot
        {SymbolSet::sextants, 20, U'\U0001FB13'}, // middle and bottom left
        {SymbolSet::sextants, 21, U'\u258C'},     // the whole left column is the left half block
        {SymbolSet::sextants, 22, U'\U0001FB14'},
        {SymbolSet::sextants, 42, U'\u2590'},
        {SymbolSet::sextants, 62, U'\U0001FB3B'},
        {SymbolSet::sextants, 63, U'\u2588'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(symbol_glyph(c.set, c.pattern), c.glyph) << static_cast<int>(c.set) << " " << c.pattern;
    // Every sextant pattern but the empty one has a glyph of its own.
    std::set<char32_t> glyphs;
    for (unsigned p = 1; p < 64; ++p) glyphs.insert(symbol_glyph(SymbolSet::sextants, p));
    EXPECT_EQ(glyphs.size(), 63u);
}

Picture dots(int w, int h, std::initializer_list<std::uint8_t> colours) {
    Picture p(w, h);
    std::size_t i = 0;
    for (std::uint8_t c : colours) p.pixels[i++] = c;
    return p;
}

TEST(Symbols, ACellIsOneSymbolInTwoColours) {
    struct Case {
        const char* what;
        SymbolSet set;
        Picture dots;
        SymbolCell want;
        SymbolFont font = SymbolFont::exact;
    };
    const Case cases[] = {
        {"one colour: a blank in it", SymbolSet::quadrants, dots(2, 2, {5, 5, 5, 5}), {U' ', 0, 5}},
        {"a line along the top, on black", SymbolSet::quadrants, dots(2, 2, {15, 15, 0, 0}), {U'\u2580', 15, 0}},
        {"black stays the background when it is the fewer", SymbolSet::quadrants, dots(2, 2, {0, 15, 15, 15}),
         {U'\u259F', 15, 0}},
        {"two colours without black: the more frequent is the background", SymbolSet::quadrants,
         dots(2, 2, {4, 1, 1, 1}), {U'\u2598', 4, 1}},
        {"a third colour goes to the nearer: light red to red", SymbolSet::quadrants, dots(2, 2, {4, 4, 12, 0}),
         {U'\u259B', 4, 0}},
        {"half blocks: red over blue", SymbolSet::half, dots(1, 2, {4, 1}), {U'\u2580', 4, 1}},
        {"half blocks: yellow under black", SymbolSet::half, dots(1, 2, {0, 14}), {U'\u2584', 14, 0}},
        {"sextants: a diagonal", SymbolSet::sextants, dots(2, 3, {15, 0, 0, 15, 0, 0}), {U'\U0001FB08', 15, 0}},
        {"blanks: one dot, one colour", SymbolSet::blanks, dots(1, 1, {9}), {U' ', 0, 9}},
        {"a font that may lack glyphs: black the glyph on the line's colour", SymbolSet::half, dots(1, 2, {0, 15}),
         {U'\u2580', 0, 15}, SymbolFont::may_lack},
        {"... in quadrants too", SymbolSet::quadrants, dots(2, 2, {0, 15, 15, 15}), {U'\u2598', 0, 15},
         SymbolFont::may_lack},
        {"... and without black as before", SymbolSet::quadrants, dots(2, 2, {4, 1, 1, 1}), {U'\u2598', 4, 1},
         SymbolFont::may_lack},
        {"a font short at the top: a line over black in the lower half's black", SymbolSet::half,
         dots(1, 2, {15, 0}), {U'\u2584', 0, 15}, SymbolFont::short_at_top},
        {"... a line under black as before", SymbolSet::half, dots(1, 2, {0, 14}), {U'\u2584', 14, 0},
         SymbolFont::short_at_top},
        {"... quadrants whose complement reaches the top too: as they are", SymbolSet::quadrants,
         dots(2, 2, {15, 0, 0, 0}), {U'\u2598', 15, 0}, SymbolFont::short_at_top},
        {"... the top row only: the bottom's glyph", SymbolSet::quadrants, dots(2, 2, {15, 15, 0, 0}),
         {U'\u2584', 0, 15}, SymbolFont::short_at_top},
    };
    for (const Case& c : cases) {
        const std::vector<SymbolCell> cells = symbol_cells(c.dots, c.set, c.font);
        ASSERT_EQ(cells.size(), 1u) << c.what;
        EXPECT_EQ(cells[0], c.want) << c.what << ": U+" << std::hex << static_cast<unsigned>(cells[0].glyph) << std::dec
                                    << " " << int(cells[0].fg) << " on " << int(cells[0].bg);
    }
}

TEST(Symbols, CellsGoRowByRow) {
    Picture p(4, 4);
    p.set(3, 3, 15); // the bottom-right dot of the bottom-right cell
    const std::vector<SymbolCell> cells = symbol_cells(p, SymbolSet::quadrants);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (SymbolCell{U' ', 0, 0}));
    EXPECT_EQ(cells[3], (SymbolCell{U'\u2597', 15, 0}));
}

} // namespace
} // namespace screen::pixels
