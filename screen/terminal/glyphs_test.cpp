// The glyphs on a terminal that takes ASCII only: box lines in the DEC
// line-drawing set, every other glyph a printable ASCII character like it,
// and which locales are UTF-8.
#include "screen/terminal/glyphs.h"

#include <gtest/gtest.h>

namespace screen {
namespace {

TEST(Glyphs, WhichLocalesAreUtf8) {
    struct Case {
        const char* locale;
        bool utf8;
    };
    const Case cases[] = {
        {"C.UTF-8", true},     {"sk_SK.UTF-8", true}, {"en_US.utf8", true}, {"de_DE.UTF-8@euro", true},
        {"C", false},          {"POSIX", false},      {"", false},          {"sk_SK.ISO-8859-2", false},
        {"sk_SK", false},      {"ru_RU.KOI8-R", false},
    };
    for (const Case& c : cases) EXPECT_EQ(locale_is_utf8(c.locale), c.utf8) << c.locale;
}

TEST(Glyphs, BoxLinesAreTheLineDrawingSetsAndTheRestPlainAscii) {
    struct Case {
        std::uint8_t code;
        char ch;
        bool line_drawing;
    };
    const Case cases[] = {
        {196, 'q', true}, {179, 'x', true}, {218, 'l', true}, {191, 'k', true}, {192, 'm', true}, {217, 'j', true},
        {195, 't', true}, {180, 'u', true}, {194, 'w', true}, {193, 'v', true}, {197, 'n', true},
        {205, 'q', true}, {186, 'x', true}, {201, 'l', true}, {188, 'j', true}, // double lines as single ones
        {177, 'a', true}, {248, 'f', true}, {241, 'g', true},                   // the shade, degrees, plus-minus
        {'A', 'A', false}, {' ', ' ', false}, {0, ' ', false},
        {130, 'e', false}, {142, 'A', false}, {225, 'B', false}, {24, '^', false}, {27, '<', false},
        {219, '#', false},
    };
    for (const Case& c : cases) {
        const AsciiGlyph g = ascii_glyph(c.code);
        EXPECT_EQ(g.ch, c.ch) << int(c.code);
        EXPECT_EQ(g.line_drawing, c.line_drawing) << int(c.code);
    }
    for (int code = 0; code < 256; ++code) {
        const AsciiGlyph g = ascii_glyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(g.ch >= 32 && g.ch < 127) << code;
        EXPECT_TRUE(!g.line_drawing || (g.ch >= '`' && g.ch <= '~')) << code << " is no line-drawing character";
    }
}

// Printed text takes no control sequence: the DEC characters become signs like them.
TEST(Glyphs, PlainAsciiHasSignsForTheLineDrawingSet) {
    struct Case {
        std::uint8_t code;
        char ch;
    };
    const Case cases[] = {
        {196, '-'}, {205, '-'}, {179, '|'}, {186, '|'}, {218, '+'}, {190, '+'}, {197, '+'}, {206, '+'},
        {176, '#'}, {178, '#'}, {4, '*'}, {7, '.'}, {248, 'o'}, {241, '+'}, {242, '>'}, {243, '<'},
        {227, 'n'}, {156, 'L'}, {'A', 'A'}, {130, 'e'}, {219, '#'}, {0, ' '},
    };
    for (const Case& c : cases) EXPECT_EQ(plain_ascii_glyph(c.code), c.ch) << int(c.code);
    for (int code = 0; code < 256; ++code) {
        const char ch = plain_ascii_glyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(ch >= 32 && ch < 127) << code;
        if (ascii_glyph(static_cast<std::uint8_t>(code)).line_drawing) {
            EXPECT_NE(ch, '?') << code << " has no sign";
        }
    }
}

} // namespace
} // namespace screen
