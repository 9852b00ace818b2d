// The two fonts: the 8x8 graphics glyphs read from their sheet in the right
// order and shape, and the 8x16 text glyphs of every code page 437 code,
// each its own picture, the box lines joining their neighbours.
#include "screen/model/fonts.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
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

TEST(TextFont, EveryCodeButTheBlanksHasAGlyphOfItsOwn) {
    // Code page 437 has 256 glyphs: 0, the space and 255 (a no-break space)
    // are blank, every other code shows a picture no other code shows, so
    // that no title is ever drawn as boxes or as the wrong letters.
    std::set<std::array<std::uint8_t, 16>> seen;
    for (int code = 0; code < 256; ++code) {
        const auto g = text_glyph(static_cast<std::uint8_t>(code));
        if (code == 0 || code == 32 || code == 255) {
            EXPECT_EQ(g, (std::array<std::uint8_t, 16>{})) << code;
            continue;
        }
        EXPECT_NE(g, (std::array<std::uint8_t, 16>{})) << code << " is blank";
        EXPECT_TRUE(seen.insert(g).second) << code << " looks like another code";
    }
    EXPECT_EQ(text_glyph_row('A', -1), 0);
    EXPECT_EQ(text_glyph_row('A', 16), 0);
}

// How a box-drawing glyph's strokes leave its cell on each side.
enum Stroke { none, single, twin };
struct BoxGlyph {
    int code;
    Stroke up, down, left, right;
};
// Every box-drawing code of the page, from its Unicode name (for example
// 181, U+2561 "up single and left double": up and down single, left double).
constexpr BoxGlyph box_glyphs[] = {
    {179, single, single, none, none},   {180, single, single, single, none}, {181, single, single, twin, none},
    {182, twin, twin, single, none},     {183, none, twin, single, none},     {184, none, single, twin, none},
    {185, twin, twin, twin, none},       {186, twin, twin, none, none},       {187, none, twin, twin, none},
    {188, twin, none, twin, none},       {189, twin, none, single, none},     {190, single, none, twin, none},
    {191, none, single, single, none},   {192, single, none, none, single},   {193, single, none, single, single},
    {194, none, single, single, single}, {195, single, single, none, single}, {196, none, none, single, single},
    {197, single, single, single, single}, {198, single, single, none, twin}, {199, twin, twin, none, single},
    {200, twin, none, none, twin},       {201, none, twin, none, twin},       {202, twin, none, twin, twin},
    {203, none, twin, twin, twin},       {204, twin, twin, none, twin},       {205, none, none, twin, twin},
    {206, twin, twin, twin, twin},       {207, single, none, twin, twin},     {208, twin, none, single, single},
    {209, none, single, twin, twin},     {210, none, twin, single, single},   {211, twin, none, none, single},
    {212, single, none, none, twin},     {213, none, single, none, twin},     {214, none, twin, none, single},
    {215, twin, twin, single, single},   {216, single, single, twin, twin},   {217, single, none, single, none},
    {218, none, single, none, single},
};

// The pixels of one side: the top or bottom row, or the left or right
// column as a 16-bit mask of its rows.
unsigned top_edge(int code) { return text_glyph_row(static_cast<std::uint8_t>(code), 0); }
unsigned bottom_edge(int code) { return text_glyph_row(static_cast<std::uint8_t>(code), 15); }
unsigned column_edge(int code, std::uint8_t bit) {
    unsigned mask = 0;
    for (int r = 0; r < 16; ++r)
        if (text_glyph_row(static_cast<std::uint8_t>(code), r) & bit) mask |= 1u << r;
    return mask;
}

TEST(TextFont, BoxLinesJoinTheirNeighboursInEveryCombination) {
    // A stroke of one kind leaves every glyph at the same pixels, and the
    // bottom of one cell meets the top of the next (the right side the
    // left): so any two box glyphs side by side or one above the other
    // join without a gap or a step, as the films' tables need.
    std::array<std::set<unsigned>, 3> vertical, horizontal;
    for (const BoxGlyph& b : box_glyphs) {
        vertical[b.up].insert(top_edge(b.code));
        vertical[b.down].insert(bottom_edge(b.code));
        horizontal[b.left].insert(column_edge(b.code, 0x80));
        horizontal[b.right].insert(column_edge(b.code, 0x01));
    }
    for (int kind : {none, single, twin}) {
        EXPECT_EQ(vertical[kind].size(), 1u) << "strokes of kind " << kind << " leave the top or bottom at different pixels";
        EXPECT_EQ(horizontal[kind].size(), 1u) << "strokes of kind " << kind << " leave the sides at different pixels";
    }
    EXPECT_EQ(*vertical[none].begin(), 0u);
    EXPECT_EQ(*horizontal[none].begin(), 0u);
    EXPECT_NE(*vertical[single].begin(), *vertical[twin].begin());
    EXPECT_NE(*horizontal[single].begin(), *horizontal[twin].begin());
    EXPECT_NE(*vertical[single].begin(), 0u);
    EXPECT_NE(*horizontal[single].begin(), 0u);
}

TEST(TextFont, BlocksFillTheirPartOfTheCellAndShadesDeepen) {
    // 219 full, 220 lower half, 221 left half, 222 right half, 223 upper half.
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(text_glyph_row(219, r), 0xFF) << r;
        EXPECT_EQ(text_glyph_row(220, r), r < 8 ? 0x00 : 0xFF) << r;
        EXPECT_EQ(text_glyph_row(221, r), 0xF0) << r;
        EXPECT_EQ(text_glyph_row(222, r), 0x0F) << r;
        EXPECT_EQ(text_glyph_row(223, r), r < 8 ? 0xFF : 0x00) << r;
    }
    auto ink = [](int code) {
        int n = 0;
        for (int r = 0; r < 16; ++r) n += std::popcount(text_glyph_row(static_cast<std::uint8_t>(code), r));
        return n;
    };
    // Light, medium and dark shade: about a quarter, a half, three quarters.
    EXPECT_LT(ink(176), ink(177));
    EXPECT_LT(ink(177), ink(178));
    EXPECT_NEAR(ink(177), 64, 8);
}

TEST(TextFont, TheArrowsOfControlCodesPointTheirWay) {
    // A Ctrl-Z (26) in a film title shows as the small right arrow, 27 as
    // the left one: mirror images of each other, as 24 and 25 (up, down)
    // are of each other upside down.
    const auto right = text_glyph(26), left = text_glyph(27), up = text_glyph(24), down = text_glyph(25);
    auto mirrored = [](std::uint8_t row) {
        std::uint8_t m = 0;
        for (int c = 0; c < 8; ++c)
            if (row & (0x80 >> c)) m = static_cast<std::uint8_t>(m | (0x01 << c));
        return m;
    };
    // The font's arrows sit in seven columns; the mirror is taken about them.
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(static_cast<std::uint8_t>(mirrored(right[static_cast<std::size_t>(r)]) << 1), left[static_cast<std::size_t>(r)]) << r;
    std::set<int> up_rows, down_rows;
    for (int r = 0; r < 16; ++r) {
        if (up[static_cast<std::size_t>(r)]) up_rows.insert(r);
        if (down[static_cast<std::size_t>(r)]) down_rows.insert(r);
    }
    ASSERT_FALSE(up_rows.empty());
    const int top = *up_rows.begin(), bottom = *up_rows.rbegin();
    for (int r = top; r <= bottom; ++r)
        EXPECT_EQ(up[static_cast<std::size_t>(r)], down[static_cast<std::size_t>(top + bottom - r)]) << r;
    // The arrow's head is at its end: the right arrow's rightmost pixel is
    // on the row of its shaft, which is the longest row.
    EXPECT_NE(right[7] & 0x02, 0);
}

} // namespace
} // namespace screen
