// UTF-8 as the layer reads it from terminals, windows and key scripts:
// strict, so that no byte string can pass for a character it is not.
#include "screen/codec/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace screen::codec {
namespace {

// Bad input has its length checked too, because a reader steps by it: 0 means wait for more bytes,
// any other value is how many to pass over.
TEST(Utf8, DecodesCharactersAndRefusesWhatIsNoCharacter) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t length;
        bool valid;
        char32_t code;
    };
    // C0 is refused as a lead, so length is 1; E0 80 AF passes the continuation checks, yields
    // 0x2F, below 0x800, and is refused whole with length 3. "\xE2" "A" is split because A would
    // otherwise be read as another hex digit.
    const std::vector<Case> cases = {
        {"ASCII", "A", 1, true, U'A'},
        {"two bytes", "\xC3\xA9", 2, true, U'\u00E9'},
        {"three bytes", "\xE2\x96\x88", 3, true, U'\u2588'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, true, U'\U0001F600'},
        {"only the first character", "\xC3\xA9z", 2, true, U'\u00E9'},
        {"cut off: more may come", "\xE2\x96", 0, false, 0},
        {"a lone continuation byte", "\x80", 1, false, 0},
        {"an overlong two-byte form", "\xC0\xAF", 1, false, 0},
        {"an overlong three-byte form", "\xE0\x80\xAF", 3, false, 0},
        {"an overlong four-byte form", "\xF0\x80\x80\xAF", 4, false, 0},
        {"a surrogate", "\xED\xA0\x80", 3, false, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4, false, 0},
        {"a lead byte no character has", "\xFF", 1, false, 0},
        {"a continuation missing", "\xE2" "A", 1, false, 0},
    };
    for (const Case& c : cases) {
        const Utf8Char got = decode_utf8(c.bytes);
        EXPECT_EQ(got.length, c.length) << c.what;
        EXPECT_EQ(got.valid, c.valid) << c.what;
        // A refused row has no character to compare; its 0 only fills the field.
        if (c.valid) {
            EXPECT_EQ(got.code, c.code) << c.what;
        }
    }
}

TEST(Utf8, EncodingDecodesBack) {
    // U+0080, U+0800 and U+10000 are the first codes needing two, three and four bytes. U+0000
    // becomes one zero byte, so decode_utf8 never gets an empty view.
    for (char32_t code : {U'\0', U'~', U'\u0080', U'\u07FF', U'\u0800', U'\u2302', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        const std::string bytes = utf8(code);
        const Utf8Char back = decode_utf8(bytes);
        EXPECT_TRUE(back.valid) << static_cast<unsigned>(code);
        EXPECT_EQ(back.length, bytes.size()) << static_cast<unsigned>(code);
        EXPECT_EQ(back.code, code);
    }
}

} // namespace
} // namespace screen::codec
