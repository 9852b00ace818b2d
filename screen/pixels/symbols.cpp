/*
 * Reduces each block of dots to two colours and a bit pattern, then looks up the glyph that draws
 * the pattern. The two dot counts fix the block's size, and symbol_cells numbers the bits in the
 * order symbol_glyph reads them, so these functions must change together. Colours are settled
 * before the pattern is built, and only the short_at_top step alters both afterwards. No state is
 * kept between calls.
 */
#include "screen/pixels/symbols.h"

#include <array>

#include "screen/model/palette.h"

namespace screen::pixels {

namespace {

// Quadrants by pattern: top-left 1, top-right 2, bottom-left 4, bottom-right 8.
constexpr std::array<char32_t, 16> quadrant_glyphs{
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

} // namespace

int dots_across(SymbolSet set) { return set == SymbolSet::quadrants || set == SymbolSet::sextants ? 2 : 1; }

int dots_down(SymbolSet set) {
    switch (set) {
    case SymbolSet::blanks: return 1;
    case SymbolSet::half: return 2;
    case SymbolSet::quadrants: return 2;
    case SymbolSet::sextants: return 3;
    }
    return 1;
}

char32_t symbol_glyph(SymbolSet set, unsigned pattern) {
    switch (set) {
    case SymbolSet::blanks: return pattern ? U'\u2588' : U' ';
    case SymbolSet::half: {
        constexpr std::array<char32_t, 4> half{U' ', U'\u2580', U'\u2584', U'\u2588'};
        // The mask keeps the index inside the table whatever higher bits the caller passes.
        return half[pattern & 3];
    }
    case SymbolSet::quadrants: return quadrant_glyphs[pattern & 15];
    case SymbolSet::sextants: {
        pattern &= 63;
        // Unicode's sextants run through every pattern but the empty one,
        // the full one and the two half blocks it has already.
        if (pattern == 0) return U' ';
        if (pattern == 63) return U'\u2588';
        if (pattern == 21) return U'\u258C';
        if (pattern == 42) return U'\u2590';
        // Each special pattern already passed closes one gap in the code points: 20 gives 0x1FB13,
        // 22 gives 0x1FB14 (21 is skipped), and 62 gives 0x1FB3B.
        return static_cast<char32_t>(0x1FB00 + pattern - 1 - (pattern > 21 ? 1 : 0) - (pattern > 42 ? 1 : 0));
    }
    }
    return U' ';
}

std::vector<SymbolCell> symbol_cells(const Picture& dots, SymbolSet set, SymbolFont font) {
    const int across = dots_across(set), down = dots_down(set);
    const int columns = dots.width / across, rows = dots.height / down;
    std::vector<SymbolCell> cells;
    cells.reserve(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Dot values index this array, so they must be below 16.
            std::array<int, 16> count{};
            // Six is the largest cell, the sextants' 2 by 3.
            std::array<std::uint8_t, 6> dot{};
            for (int i = 0; i < across * down; ++i) {
                dot[static_cast<std::size_t>(i)] = dots.at(column * across + i % across, row * down + i / across);
                ++count[dot[static_cast<std::size_t>(i)]];
            }
            // The two most frequent colours (the lower number among equals).
            int first = -1, second = -1;
            for (int c = 0; c < 16; ++c) {
                if (count[static_cast<std::size_t>(c)] == 0) continue;
                // Strict comparisons in ascending order let the lower number win a tie; a
                // dethroned first is still the runner-up, so it moves to second.
                if (first < 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(first)]) {
                    second = first;
                    first = c;
                } else if (second < 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(second)]) {
                    second = c;
                }
            }
            if (second < 0) {
                cells.push_back({U' ', 0, static_cast<std::uint8_t>(first)});
                continue;
            }
            std::uint8_t bg = static_cast<std::uint8_t>(second == 0 ? 0 : first);
            std::uint8_t fg = static_cast<std::uint8_t>(second == 0 ? first : second);
            // Must come before the pattern is built, since the bits mark the dots of fg.
            if (bg == 0 && font == SymbolFont::may_lack) std::swap(fg, bg);
            unsigned pattern = 0;
            for (int i = 0; i < across * down; ++i) {
                const std::uint8_t c = dot[static_cast<std::size_t>(i)];
                // A third colour equally far from both goes to the background.
                const bool is_fg = c == fg || (c != bg && colour_distance(vga_palette[c], vga_palette[fg]) <
                                                              colour_distance(vga_palette[c], vga_palette[bg]));
                if (is_fg) pattern |= 1u << i;
            }
            const unsigned all = (1u << (across * down)) - 1, top = (1u << across) - 1;
            // True when the pattern fills the whole top row: quadrants' 3 becomes 12 with the
            // colours swapped, while 1 stays because its complement 14 still has a top dot.
            if (font == SymbolFont::short_at_top && (pattern & top) && !(~pattern & all & top)) {
                // Only the complement keeps off the top row.
                pattern = ~pattern & all;
                std::swap(fg, bg);
            }
            cells.push_back({symbol_glyph(set, pattern), fg, bg});
        }
    return cells;
}

} // namespace screen::pixels
