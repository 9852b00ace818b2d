// The two fonts: the 8x8 graphics glyphs read from their sheet in the right
// order and shape, and the 8x16 text glyphs built from them, with the code
// page 437 pictures the programs show and a box for every other code.
#include "screen/model/fonts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace screen {
namespace {

std::uint8_t bits_of(const char* row) {
    std::uint8_t b = 0;
    for (int c = 0; c < 8; ++c)
        if (row[c] == '#') b = static_cast<std::uint8_t>(b | (0x80 >> c));
    return b;
}

std::array<std::uint8_t, 8> graphics_glyph(std::uint8_t code) {
    std::array<std::uint8_t, 8> g{};
    for (int r = 0; r < 8; ++r) g[static_cast<std::size_t>(r)] = graphics_glyph_row(code, r);
    return g;
}

std::array<std::uint8_t, 16> text_glyph(std::uint8_t code) {
    std::array<std::uint8_t, 16> g{};
    for (int r = 0; r < 16; ++r) g[static_cast<std::size_t>(r)] = text_glyph_row(code, r);
    return g;
}

TEST(GraphicsFont, GlyphsComeOutInTheirOwnPlaces) {
    // A few glyphs from different blocks of the sheet, as a reader sees them.
    struct GlyphCase {
        char ch;
        const char* rows[8];
    };
    const GlyphCase cases[] = {
        {'A', {"..##....", ".####...", "##..##..", "##..##..", "######..", "##..##..", "##..##..", "........"}},
        {'1', {"..##....", ".###....", "..##....", "..##....", "..##....", "..##....", "######..", "........"}},
        {'z', {"........", "........", "######..", "#..##...", "..##....", ".##..#..", "######..", "........"}},
        {'_', {"........", "........", "........", "........", "........", "........", "........", "########"}},
        {' ', {"........", "........", "........", "........", "........", "........", "........", "........"}},
    };
    for (const GlyphCase& c : cases)
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(graphics_glyph_row(static_cast<std::uint8_t>(c.ch), r), bits_of(c.rows[r]))
                << "'" << c.ch << "' row " << r;
}

TEST(GraphicsFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
    std::set<std::array<std::uint8_t, 8>> seen;
    for (int code = 33; code <= 126; ++code) {
        const auto g = graphics_glyph(static_cast<std::uint8_t>(code));
        EXPECT_NE(g, (std::array<std::uint8_t, 8>{})) << "'" << static_cast<char>(code) << "' is blank";
        EXPECT_TRUE(seen.insert(g).second) << "'" << static_cast<char>(code) << "' looks like another character";
    }
    // Letters and digits keep their right column free, so that neighbours
    // in a word do not touch.
    for (char ch : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        for (int r = 0; r < 8; ++r) EXPECT_EQ(graphics_glyph_row(static_cast<std::uint8_t>(ch), r) & 1, 0) << ch;
}

TEST(GraphicsFont, CodesOutsidePrintableAsciiAndRowsOutsideTheCellAreBlank) {
    for (int code : {0, 1, 9, 31, 127, 128, 219, 255})
        EXPECT_EQ(graphics_glyph(static_cast<std::uint8_t>(code)), (std::array<std::uint8_t, 8>{})) << code;
    EXPECT_EQ(graphics_glyph_row('A', -1), 0);
    EXPECT_EQ(graphics_glyph_row('A', 8), 0);
}

TEST(TextFont, PrintableCharactersAreTheGraphicsGlyphsWithEveryRowDoubled) {
    for (int code = 32; code <= 126; ++code)
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(text_glyph_row(static_cast<std::uint8_t>(code), r),
                      graphics_glyph_row(static_cast<std::uint8_t>(code), r / 2))
                << code << " row " << r;
}

TEST(TextFont, BoxLinesReachTheCellEdgesTheyJoin) {
    // Which edges each box-drawing code's strokes touch: the top and bottom
    // rows in the middle columns, the left and right columns in the middle rows.
    struct BoxCase {
        int code;
        bool up, down, left, right;
    };
    const BoxCase cases[] = {
        {179, true, true, false, false}, {196, false, false, true, true}, {218, false, true, false, true},
        {191, false, true, true, false}, {192, true, false, false, true}, {217, true, false, true, false},
    };
    for (const BoxCase& c : cases) {
        const auto code = static_cast<std::uint8_t>(c.code);
        EXPECT_EQ((text_glyph_row(code, 0) & 0x18) == 0x18, c.up) << c.code;
        EXPECT_EQ((text_glyph_row(code, 15) & 0x18) == 0x18, c.down) << c.code;
        EXPECT_EQ((text_glyph_row(code, 7) & 0x80) != 0, c.left) << c.code;
        EXPECT_EQ((text_glyph_row(code, 7) & 0x01) != 0, c.right) << c.code;
        // Strokes meet in the middle of the cell.
        EXPECT_EQ(text_glyph_row(code, 7) & 0x18, 0x18) << c.code;
    }
    for (int r = 0; r < 16; ++r) EXPECT_EQ(text_glyph_row(219, r), 0xFF) << "full block row " << r;
}

TEST(TextFont, CodesWithoutAPictureShowOneSmallBox) {
    const auto box = text_glyph(1);
    EXPECT_NE(box, (std::array<std::uint8_t, 16>{}));
    for (int code : {1, 3, 27, 127, 128, 176, 200, 254}) EXPECT_EQ(text_glyph(static_cast<std::uint8_t>(code)), box) << code;
    // Blank codes and the pictures are not the box.
    for (int code : {0, 32, 255}) EXPECT_EQ(text_glyph(static_cast<std::uint8_t>(code)), (std::array<std::uint8_t, 16>{})) << code;
    for (int code : {2, 179, 191, 192, 196, 217, 218, 219, 65}) {
        EXPECT_NE(text_glyph(static_cast<std::uint8_t>(code)), box) << code;
        EXPECT_NE(text_glyph(static_cast<std::uint8_t>(code)), (std::array<std::uint8_t, 16>{})) << code;
    }
    EXPECT_EQ(text_glyph_row('A', 16), 0);
}

} // namespace
} // namespace screen
