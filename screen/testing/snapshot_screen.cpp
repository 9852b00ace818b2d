/*
 * Rebuilds a text screen from two files read in step, one line of UTF-8 glyphs and one line of hex
 * colour digits for each screen row. Any mismatch in length, encoding or colour ends the read with
 * nullopt, so a caller gets a whole screen or none. Lines after the last screen row are not looked
 * at.
 */
#include "screen/testing/snapshot_screen.h"

#include <fstream>
#include <vector>

#include "screen/codec/utf8.h"
#include "screen/model/cp437.h"

namespace screen::testing {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<TextScreen> snapshot_screen(const std::filesystem::path& dump, const std::string& name) {
    std::ifstream text(dump / (name + ".txt")), colours(dump / (name + ".colours"));
    if (!text || !colours) return std::nullopt;
    TextScreen screen;
    std::string row, inks;
    for (int y = 1; y <= TextScreen::rows; ++y) {
        if (!std::getline(text, row) || !std::getline(colours, inks) || inks.size() != 2 * TextScreen::columns)
            return std::nullopt;
        std::string_view rest = row;
        for (int x = 1; x <= TextScreen::columns; ++x) {
            if (rest.empty()) return std::nullopt;
            const codec::Utf8Char c = codec::decode_utf8(rest);
            const std::optional<std::uint8_t> code = c.valid ? unicode_to_cp437(c.code) : std::nullopt;
            // Two digits a cell, foreground first: column 3 reads inks[4] and inks[5].
            const int fg = hex_digit(inks[2 * (x - 1)]), bg = hex_digit(inks[2 * (x - 1) + 1]);
            if (!code || fg < 0 || bg < 0 || bg > 7) return std::nullopt;
            screen.set_cell(x, y, Cell{*code, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)});
            rest.remove_prefix(c.length);
        }
        // Glyphs left over past the last column refuse the dump, as too few do above.
        if (!rest.empty()) return std::nullopt;
    }
    return screen;
}

} // namespace screen::testing
