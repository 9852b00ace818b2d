// Kitty's images read back as kitty reads them: the commands split at
// their string ends, the keys of the first, the chunks joined, the base64
// decoded and inflated, and the pixels held against the picture's VGA
// colours, for a picture in one chunk, one in many, and the chart.
#include "screen/pixels/kitty.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screen/model/palette.h"
#include "screen/pixels/picture_scale.h"

namespace screen::pixels {
namespace {

// One escape sequence taken apart, with the payload still in base64. The keys sit in a map, so
// comparing them does not depend on the order in which they were sent.
struct Command {
    std::map<std::string, std::string> keys;
    std::string payload;
};

// The commands in `bytes`; none when anything else is there.
std::optional<std::vector<Command>> commands_of(const std::string& bytes) {
    std::vector<Command> out;
    // Each turn consumes one command and leaves `at` just past its two-byte string end, so a stray
    // byte between or after commands fails the prefix check. Empty input gives an empty list, not
    // nullopt, which is why the test also asserts that the list is not empty.
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes.compare(at, 3, "\x1b_G") != 0) return std::nullopt;
        const std::size_t end = bytes.find("\x1b\\", at);
        if (end == std::string::npos) return std::nullopt;
        const std::string body = bytes.substr(at + 3, end - at - 3);
        const std::size_t semicolon = body.find(';');
        Command c;
        c.payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
        // Without a semicolon the count is npos, so the whole body is taken as keys.
        const std::string keys = body.substr(0, semicolon);
        for (std::size_t k = 0; k < keys.size();) {
            std::size_t comma = keys.find(',', k);
            // The last pair has no comma after it. Taking the end as one puts k past the size,
            // which ends the loop.
            if (comma == std::string::npos) comma = keys.size();
            const std::string pair = keys.substr(k, comma - k);
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos) return std::nullopt;
            c.keys[pair.substr(0, eq)] = pair.substr(eq + 1);
            k = comma + 1;
        }
        out.push_back(c);
        at = end + 2;
    }
    return out;
}

// Decodes strictly: nullopt for a length that is not a multiple of four, a foreign character, or a
// digit after '=' in the same group. Four digits make 24 bits, with '=' counting as zero bits and
// dropping a byte. "TWE=" gives 0x4D6100 with one pad, so only 0x4D and 0x61 are kept.
std::optional<std::vector<Bytef>> from_base64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<Bytef> out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char ch = text[i + k];
            const std::size_t d = digits.find(ch);
            if (ch == '=') ++pad;
            else if (d == std::string::npos || pad > 0) return std::nullopt;
            v = v << 6 | (ch == '=' ? 0u : static_cast<unsigned>(d));
        }
        out.push_back(static_cast<Bytef>(v >> 16));
        if (pad < 2) out.push_back(static_cast<Bytef>(v >> 8));
        if (pad < 1) out.push_back(static_cast<Bytef>(v));
    }
    return out;
}

// Pseudo-random colours from a fixed seed, so each run tests the same pixels. The index is the top
// four bits because the low bits of such a generator repeat after short periods. At 200x150, four
// random bits a pixel leave about 15000 bytes after deflating, some 20000 in base64, which is well
// over one chunk.
Picture noise(int width, int height) {
    Picture p(width, height);
    std::uint32_t seed = 1;
    for (std::uint8_t& c : p.pixels) {
        seed = seed * 134775813u + 1;
        c = static_cast<std::uint8_t>(seed >> 28);
    }
    return p;
}

// A title, two bars and an arc, drawn at 640x480 and then scaled, so the encoder gets a picture of
// another size than the framebuffer's.
Picture chart_at(int width, int height) {
    Framebuffer fb;
    fb.draw_text_at(290, 20, "Rozlohy ostrovov");
    fb.set_fill(1, 5);
    fb.fill_bar(111, 80, 148, 479);
    fb.set_fill(1, 6);
    fb.fill_bar(149, 300, 180, 479);
    fb.draw_arc(500, 240, 0, 180, 100);
    return scale_picture(picture_of(fb), width, height);
}

TEST(KittyImages, ThePixelsArriveExactlyAsThePictureHasThem) {
    struct Case {
        const char* what;
        Picture picture;
        bool many_chunks;
    };
    const Case cases[] = {
        {"one pixel", Picture(1, 1, 14), false},
        {"the chart at 576x432 (kitty's 9x18 cells)", chart_at(576, 432), true},
        {"noise that does not deflate", noise(200, 150), true},
    };
    for (const Case& c : cases) {
        const std::optional<std::vector<Command>> commands = commands_of(encode_kitty(c.picture));
        ASSERT_TRUE(commands.has_value()) << c.what << ": not only kitty's commands";
        ASSERT_FALSE(commands->empty()) << c.what;
        // Makes sure that the cases really reach both the single chunk and the split one; a change
        // in compression could otherwise drop one of them unnoticed.
        EXPECT_EQ(commands->size() > 1, c.many_chunks) << c.what;
        const Command& first = commands->front();
        // The map is compared whole, so an extra key fails as much as a missing one. Here m is 1
        // while more chunks follow.
        const std::map<std::string, std::string> keys{{"a", "T"}, {"f", "24"}, {"o", "z"},
                                                      {"s", std::to_string(c.picture.width)},
                                                      {"v", std::to_string(c.picture.height)},
                                                      {"C", "1"}, {"q", "2"}, {"m", commands->size() > 1 ? "1" : "0"}};
        EXPECT_EQ(first.keys, keys) << c.what << ": no cells to fill (c, r), so no scaling";
        std::string payload;
        for (std::size_t i = 0; i < commands->size(); ++i) {
            const Command& cmd = (*commands)[i];
            const bool last = i + 1 == commands->size();
            if (i > 0) {
                EXPECT_EQ(cmd.keys, (std::map<std::string, std::string>{{"m", last ? "0" : "1"}})) << c.what;
            }
            EXPECT_LE(cmd.payload.size(), 4096u) << c.what;
            // Checked for each chunk, since from_base64 sees only the joined text and would not
            // notice a split inside a group of four.
            if (!last) {
                EXPECT_EQ(cmd.payload.size() % 4, 0u) << c.what << ": a chunk ends mid-quad";
            }
            payload += cmd.payload;
        }
        const std::optional<std::vector<Bytef>> deflated = from_base64(payload);
        ASSERT_TRUE(deflated.has_value()) << c.what << ": not base64";
        // One spare byte lets a stream that is one byte too long show up as a wrong size; a longer
        // one makes uncompress fail for want of room. `size` goes in as the capacity and comes
        // back as the bytes written.
        std::vector<Bytef> rgb(c.picture.pixels.size() * 3 + 1);
        uLongf size = static_cast<uLongf>(rgb.size());
        ASSERT_EQ(uncompress(rgb.data(), &size, deflated->data(), static_cast<uLong>(deflated->size())), Z_OK) << c.what;
        ASSERT_EQ(size, c.picture.pixels.size() * 3) << c.what;
        // Mismatches are counted, so a wrong encoding gives one failure instead of up to 248832
        // for the chart.
        long wrong = 0;
        for (std::size_t i = 0; i < c.picture.pixels.size(); ++i) {
            const Rgb& want = vga_palette[c.picture.pixels[i]];
            wrong += rgb[3 * i] != want.r || rgb[3 * i + 1] != want.g || rgb[3 * i + 2] != want.b;
        }
        EXPECT_EQ(wrong, 0) << c.what << ": pixels in other colours than the picture's";
    }
    // Kept out of the table because the loop demands at least one command.
    EXPECT_EQ(encode_kitty(Picture{}), "");
}

} // namespace
} // namespace screen::pixels
