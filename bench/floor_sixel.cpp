// One sweep of the band's pixels into a 6-bit column mask per colour (each
// pixel a load and an or), then one sweep of each colour's masks into runs,
// 8 columns at a time where they repeat, which clears them for the next
// band: the least work a sixel stream of a 4-bit picture can be made with.
#include "bench/floor_sixel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/model/palette.h"

namespace bench {
namespace {

void append_number(std::string& out, int n) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void append_run(std::string& out, std::size_t n, char ch) {
    if (n <= 3) {
        out.append(n, ch);
        return;
    }
    out += '!';
    append_number(out, static_cast<int>(n));
    out += ch;
}

int percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

std::uint64_t load_word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

} // namespace

std::string floor_sixel(const screen::pixels::Picture& picture) {
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0) return "";
    std::string out = "\x1bPq\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, height);
    for (int c = 0; c < 16; ++c) {
        const screen::Rgb rgb = screen::vga_palette[static_cast<std::size_t>(c)];
        out += '#';
        append_number(out, c);
        for (const int v : {2, percent(rgb.r), percent(rgb.g), percent(rgb.b)}) {
            out += ';';
            append_number(out, v);
        }
    }
    const auto w = static_cast<std::size_t>(width);
    const std::size_t stride = (w + 7) / 8 * 8; // the columns past the picture stay 0
    std::vector<std::uint8_t> mask(16 * stride);
    std::array<std::size_t, 256> row_of; // where a pixel's value puts its bit
    for (std::size_t v = 0; v < row_of.size(); ++v) row_of[v] = (v & 0x0F) * stride;
    const auto row = [&](int y) { return picture.pixels.data() + static_cast<std::size_t>(y) * w; };

    for (int top = 0; top < height; top += 6) {
        const int rows = std::min(6, height - top);
        if (rows == 6) {
            const std::uint8_t *r0 = row(top), *r1 = row(top + 1), *r2 = row(top + 2), *r3 = row(top + 3),
                               *r4 = row(top + 4), *r5 = row(top + 5);
            for (std::size_t x = 0; x < w; ++x) {
                std::uint8_t* const at = mask.data() + x;
                at[row_of[r0[x]]] |= 1;
                at[row_of[r1[x]]] |= 2;
                at[row_of[r2[x]]] |= 4;
                at[row_of[r3[x]]] |= 8;
                at[row_of[r4[x]]] |= 16;
                at[row_of[r5[x]]] |= 32;
            }
        } else {
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* pixels = row(top + r);
                const auto bit = static_cast<std::uint8_t>(1u << r);
                for (std::size_t x = 0; x < w; ++x) mask[row_of[pixels[x]] + x] |= bit;
            }
        }
        if (top > 0) out += '-';
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            std::uint8_t* const m = &mask[static_cast<std::size_t>(c) * stride];
            // The end of the colour's last sixel: none when it is not in the band.
            std::size_t end = stride;
            while (end > 0 && load_word(m + end - 8) == 0) end -= 8;
            while (end > 0 && m[end - 1] == 0) --end;
            if (end == 0) continue;
            if (!first) out += '$';
            first = false;
            out += '#';
            append_number(out, c);
            for (std::size_t x = 0; x < end;) {
                const std::uint64_t same = m[x] * 0x0101010101010101u;
                std::size_t next = x + 1;
                while (next + 8 <= end && load_word(m + next) == same) next += 8;
                while (next < end && m[next] == m[x]) ++next;
                append_run(out, next - x, static_cast<char>('?' + m[x]));
                x = next;
            }
            std::fill_n(m, end, std::uint8_t{0}); // for the next band
        }
    }
    out += "\x1b\\";
    return out;
}

} // namespace bench
