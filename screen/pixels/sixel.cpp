// The encoder works band by band. For each colour it keeps a 6-bit mask per
// column (which of the band's rows have that colour there); a colour's pass
// is then a row of sixel characters that must set the colour's bits, must
// leave alone the bits of everything painted before it (and black, when
// black is the background), and may do either with the rest. Runs are made
// greedily: a run goes on while one character still fits all its columns.
#include "screen/pixels/sixel.h"

#include <array>
#include <cstddef>
#include <vector>

#include "screen/core/sequences.h"
#include "screen/model/palette.h"

namespace screen::pixels {
namespace {

constexpr int band_rows = 6;
constexpr std::uint8_t all_bits = 0x3F;

// Bytes of a run of n equal characters: written out up to 3, else !n and the character.
std::size_t run_cost(int n) {
    if (n <= 3) return static_cast<std::size_t>(n);
    return 2 + std::to_string(n).size();
}

void append_run(std::string& out, int n, char ch) {
    if (n <= 3) {
        out.append(static_cast<std::size_t>(n), ch);
    } else {
        out += '!';
        out += std::to_string(n);
        out += ch;
    }
}

struct Run {
    int length;
    std::uint8_t bits;
};

// The runs of one pass: `set` bits must be painted, `keep` bits must not;
// the rest are free. Trailing characters that paint nothing are left out.
std::vector<Run> pass_runs(const std::vector<std::uint8_t>& set, const std::vector<std::uint8_t>& keep) {
    std::vector<Run> runs;
    const std::size_t width = set.size();
    std::size_t x = 0;
    while (x < width) {
        std::uint8_t must = set[x], must_not = keep[x];
        std::size_t end = x + 1;
        while (end < width && ((must | set[end]) & (must_not | keep[end])) == 0) {
            must |= set[end];
            must_not |= keep[end];
            ++end;
        }
        runs.push_back({static_cast<int>(end - x), must});
        x = end;
    }
    while (!runs.empty() && runs.back().bits == 0) runs.pop_back();
    return runs;
}

std::size_t runs_cost(const std::vector<Run>& runs) {
    std::size_t n = 0;
    for (const Run& r : runs) n += run_cost(r.length);
    return n;
}

void append_register(std::string& out, int colour, SixelRegisters form) {
    const Rgb c = vga_palette[static_cast<std::size_t>(colour)];
    out += '#';
    out += std::to_string(colour);
    if (form == SixelRegisters::rgb_8bit) {
        out += ";3;" + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
    } else {
        out += ";2;" + std::to_string(sixel_percent(c.r)) + ';' + std::to_string(sixel_percent(c.g)) + ';' +
               std::to_string(sixel_percent(c.b));
    }
}

} // namespace

int sixel_percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

std::string encode_sixel(const Picture& picture, const SixelOptions& options) {
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0) return "";
    const bool black_drawn = options.black == SixelBlack::drawn;

    std::array<bool, 16> used{};
    for (std::uint8_t c : picture.pixels) used[c & 0x0F] = true;

    std::string out(sequences::sixel_begin);
    out += "\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    // Register 0 is defined even for the background: the terminal fills with it.
    for (int c = 0; c < 16; ++c)
        if (used[static_cast<std::size_t>(c)]) append_register(out, c, options.registers);

    const auto w = static_cast<std::size_t>(width);
    std::array<std::vector<std::uint8_t>, 16> mask;
    for (auto& m : mask) m.assign(w, 0);
    std::vector<std::uint8_t> keep(w);
    std::string bands;      // everything after the registers, up to the last band that paints
    std::size_t kept = 0;   // bands' length up to and with the last band that painted something

    for (int top = 0; top < height; top += band_rows) {
        const int rows = std::min(band_rows, height - top);
        for (auto& m : mask) std::fill(m.begin(), m.end(), std::uint8_t{0});
        for (int r = 0; r < rows; ++r)
            for (std::size_t x = 0; x < w; ++x)
                mask[picture.at(static_cast<int>(x), top + r) & 0x0F][x] |= static_cast<std::uint8_t>(1u << r);

        // Rows below the picture are never painted, nor black when it is the background.
        const auto outside = static_cast<std::uint8_t>(all_bits & ~((1u << rows) - 1));
        for (std::size_t x = 0; x < w; ++x) keep[x] = static_cast<std::uint8_t>(outside | (black_drawn ? 0 : mask[0][x]));

        std::array<bool, 16> pending{};
        for (int c = black_drawn ? 0 : 1; c < 16; ++c)
            for (std::size_t x = 0; x < w && !pending[static_cast<std::size_t>(c)]; ++x)
                pending[static_cast<std::size_t>(c)] = mask[static_cast<std::size_t>(c)][x] != 0;

        if (top > 0) bands += '-';
        bool first = true;
        for (;;) {
            // The cheapest pass next, the others left free under it.
            int best = -1;
            std::vector<Run> best_runs;
            std::size_t best_cost = 0;
            for (int c = 0; c < 16; ++c) {
                if (!pending[static_cast<std::size_t>(c)]) continue;
                std::vector<Run> runs = pass_runs(mask[static_cast<std::size_t>(c)], keep);
                const std::size_t cost = runs_cost(runs) + std::to_string(c).size();
                if (best < 0 || cost < best_cost) {
                    best = c;
                    best_cost = cost;
                    best_runs = std::move(runs);
                }
            }
            if (best < 0) break;
            pending[static_cast<std::size_t>(best)] = false;
            if (!first) bands += '$';
            first = false;
            bands += '#';
            bands += std::to_string(best);
            for (const Run& r : best_runs) append_run(bands, r.length, static_cast<char>('?' + r.bits));
            for (std::size_t x = 0; x < w; ++x) keep[x] |= mask[static_cast<std::size_t>(best)][x];
        }
        if (!first) kept = bands.size();
    }
    // Bands after the last one that paints add nothing: the raster box holds them.
    bands.resize(kept);
    out += bands;
    out += sequences::string_end;
    return out;
}

} // namespace screen::pixels
