/*
 * Turns a VGA colour number into the SGR parameters for a terminal's depth. append_colour chooses
 * the form; for 256 colours it goes through palette256_index to a table that nearest_indices fills
 * by measuring each VGA colour against palette256_rgb. VGA numbers are cut to their low four bits,
 * but an index given to palette256_rgb must already be 0-255.
 */
#include "screen/terminal/colours.h"

#include <array>

namespace screen {

namespace {

// The terminal's 16 colours are numbered red-green-blue, VGA's blue-green-red.
constexpr std::array<int, 8> vga_to_ansi{0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<std::uint8_t, 6> cube_levels{0, 95, 135, 175, 215, 255};

// Built on the first call and kept, so the search through 240 entries for each colour runs only
// once.
const std::array<int, 16>& nearest_indices() {
    static const std::array<int, 16> table = [] {
        std::array<int, 16> t{};
        for (std::size_t vga = 0; vga < 16; ++vga) {
            int best = 16, best_distance = -1;
            for (int i = 16; i < 256; ++i) {
                const int d = colour_distance(vga_palette[vga], palette256_rgb(i));
                // Strictly less, so of two equally near entries the lower index wins.
                if (best_distance < 0 || d < best_distance) {
                    best = i;
                    best_distance = d;
                }
            }
            t[vga] = best;
        }
        return t;
    }();
    return table;
}

} // namespace

const char* name_of(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::mono: return "mono";
    case ColourDepth::ansi16: return "16";
    case ColourDepth::palette256: return "256";
    case ColourDepth::direct: return "24-bit";
    }
    return "?";
}

Rgb palette256_rgb(int index) {
    if (index < 16) {
        const int vga = index < 8 ? vga_to_ansi[static_cast<std::size_t>(index)]
                                  : 8 + vga_to_ansi[static_cast<std::size_t>(index - 8)];
        return vga_palette[static_cast<std::size_t>(vga)];
    }
    if (index < 232) {
        // Index 130 gives i = 114: red 114 / 36 = 3, green 19 % 6 = 1, blue 0, so {175, 95, 0}.
        const int i = index - 16;
        return {cube_levels[static_cast<std::size_t>(i / 36)], cube_levels[static_cast<std::size_t>(i / 6 % 6)],
                cube_levels[static_cast<std::size_t>(i % 6)]};
    }
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
}

int palette256_index(std::uint8_t vga) { return nearest_indices()[vga & 0x0F]; }

int lightness(std::uint8_t vga) {
    const Rgb& c = vga_palette[vga & 0x0F];
    // The weights add up to 10000, so white gives 255 * 10000 / 2550 = 1000.
    return (2126 * c.r + 7152 * c.g + 722 * c.b) / 2550;
}

bool mono_reversed(std::uint8_t fg, std::uint8_t bg) { return lightness(bg) > lightness(fg); }

void append_colour(std::string& out, std::uint8_t vga, bool background, ColourDepth depth) {
    vga &= 0x0F;
    switch (depth) {
    case ColourDepth::mono: return;
    case ColourDepth::direct: {
        const Rgb& p = vga_palette[vga];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(p.r) + ';' + std::to_string(p.g) + ';' + std::to_string(p.b);
        return;
    }
    case ColourDepth::palette256:
        out += background ? "48;5;" : "38;5;";
        out += std::to_string(palette256_index(vga));
        return;
    // Light red, 12, as foreground is 90 + vga_to_ansi[4] = 91.
    case ColourDepth::ansi16:
        // The bright colours as aixterm's 90-97 and 100-107.
        out += std::to_string((background ? (vga < 8 ? 40 : 100) : (vga < 8 ? 30 : 90)) + vga_to_ansi[vga & 7]);
        return;
    }
}

} // namespace screen
