// The code page 437 table: the glyphs the programs' screens rely on, one
// terminal column each, no control character ever, and a way back for keys.
#include "screen/model/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <vector>

namespace screen {
namespace {

// Each row pins both conversions of a code, the code point and the UTF-8 bytes, so an error in
// either one shows up by itself.
TEST(Cp437, GlyphsOfTheCodesTheProgramsShow) {
    struct Case {
        int code;
        char32_t glyph;
        const char* utf8;
    };
    const std::vector<Case> cases = {
        {0, U' ', " "},           {1, U'\u263A', "\u263A"}, {2, U'\u263B', "\u263B"}, {3, U'\u2665', "\u2665"},
        {7, U'\u2022', "\u2022"}, {8, U'\u25D8', "\u25D8"}, {10, U'\u25D9', "\u25D9"}, {13, U'\u266A', "\u266A"},
        {27, U'\u2190', "\u2190"}, {31, U'\u25BC', "\u25BC"}, {32, U' ', " "},        {42, U'*', "*"},
        {65, U'A', "A"},          {126, U'~', "~"},         {127, U'\u2302', "\u2302"}, {128, U'\u00C7', "\u00C7"},
        {130, U'\u00E9', "\u00E9"}, {176, U'\u2591', "\u2591"}, {179, U'\u2502', "\u2502"}, {191, U'\u2510', "\u2510"},
        {192, U'\u2514', "\u2514"}, {196, U'\u2500', "\u2500"}, {197, U'\u253C', "\u253C"}, {201, U'\u2554', "\u2554"},
        {205, U'\u2550', "\u2550"}, {217, U'\u2518', "\u2518"}, {218, U'\u250C', "\u250C"}, {219, U'\u2588', "\u2588"},
        {223, U'\u2580', "\u2580"}, {224, U'\u03B1', "\u03B1"}, {225, U'\u00DF', "\u00DF"}, {227, U'\u03C0', "\u03C0"},
        {236, U'\u221E', "\u221E"}, {248, U'\u00B0', "\u00B0"}, {251, U'\u221A', "\u221A"}, {254, U'\u25A0', "\u25A0"},
        {255, U'\u00A0', "\u00A0"},
    };
    for (const auto& c : cases) {
        auto code = static_cast<std::uint8_t>(c.code);
        EXPECT_EQ(cp437_to_unicode(code), c.glyph) << c.code;
        EXPECT_EQ(cp437_utf8(code), c.utf8) << c.code;
    }
}

TEST(Cp437, EveryCodeIsOnePrintableColumnAndAllButZeroAreDistinct) {
    // wcwidth() goes by the LC_CTYPE locale, and the plain "C" locale need not know glyphs beyond
    // ASCII. Without a UTF-8 locale the width checks would mean nothing, so the test stops here.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) {
        char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(c));
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(u)), 1) << c;
        // Two control ranges are barred, 0x00-0x1F and 0x7F-0x9F. Code 255 gives U+00A0, just past
        // the second one, and passes.
        EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "control character for code " << c;
        // Code 0 shows as a space, as code 32 does; counting it would make 32 a repeat.
        if (c != 0) {
            EXPECT_TRUE(seen.insert(u).second) << "code " << c << " repeats a glyph";
        }
    }
}

TEST(Cp437, Utf8BytesDecodeBackToTheGlyph) {
    for (int c = 0; c < 256; ++c) {
        std::string s = cp437_utf8(static_cast<std::uint8_t>(c));
        ASSERT_GE(s.size(), 1u);
        ASSERT_LE(s.size(), 3u);
        auto b0 = static_cast<unsigned char>(s[0]);
        // The lead byte keeps 7, 5 or 4 payload bits by length, and each later byte adds six.
        // U+2502 is E2 94 82: 0xE2 gives 2, then 0x94 gives 0x94, then 0x82 gives 0x2502.
        char32_t u = s.size() == 1 ? b0 : s.size() == 2 ? (b0 & 0x1Fu) : (b0 & 0x0Fu);
        for (std::size_t i = 1; i < s.size(); ++i) {
            auto b = static_cast<unsigned char>(s[i]);
            EXPECT_EQ(b >> 6, 2) << c;
            u = (u << 6) | (b & 0x3Fu);
        }
        EXPECT_EQ(u, cp437_to_unicode(static_cast<std::uint8_t>(c))) << c;
    }
}

TEST(Cp437, GlyphsLeadBackToTheirCodes) {
    // Starts at 1 because the space leads back to 32, not to 0.
    for (int c = 1; c < 256; ++c) EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(c))), c);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt); // the euro sign is not in the page
    // Code 10 has a picture of its own, so the newline character itself has no code.
    EXPECT_EQ(unicode_to_cp437(U'\n'), std::nullopt);
}

} // namespace
} // namespace screen
