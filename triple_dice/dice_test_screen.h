// What the triple_dice tests look at: a picture of the text screen, taken
// either from a run's final screen or from a snapshot file of the scripted
// timeline (NAME.txt in UTF-8, NAME.colours in hexadecimal), and the die
// value a person reads off a face.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/model/cp437.h"
#include "screen/model/text_screen.h"
#include "triple_dice/dice_pips.h"

namespace triple_dice::testing {

struct Shot {
    std::vector<std::u32string> rows;  // 25 rows of 80 characters
    std::vector<std::string> colours;  // 25 rows of 160 hex digits: fg then bg of each cell

    char32_t at(int x, int y) const { return rows.at(y - 1).at(x - 1); }
    int fg(int x, int y) const { return hex(colours.at(y - 1).at(2 * (x - 1))); }
    int bg(int x, int y) const { return hex(colours.at(y - 1).at(2 * (x - 1) + 1)); }

    // Row y with its ASCII characters, "#" for any other, trailing blanks dropped.
    std::string text(int y) const {
        std::string s;
        for (char32_t c : rows.at(y - 1)) s += c < 128 ? static_cast<char>(c) : '#';
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

private:
    static int hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
};

inline Shot shot_of(const screen::TextScreen& text) {
    static const char digits[] = "0123456789abcdef";
    Shot s;
    for (int y = 1; y <= screen::TextScreen::rows; ++y) {
        std::u32string row;
        std::string colours;
        for (int x = 1; x <= screen::TextScreen::columns; ++x) {
            const auto& cell = text.at(x, y);
            row += cell.ch == 0 ? U' ' : screen::cp437_to_unicode(cell.ch);
            colours += digits[cell.fg & 15];
            colours += digits[cell.bg & 15];
        }
        s.rows.push_back(row);
        s.colours.push_back(colours);
    }
    return s;
}

inline std::u32string from_utf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Snapshot NAME of a dump directory; an empty Shot (and a failure) when it is missing.
inline Shot load_shot(const std::string& dir, const std::string& name) {
    Shot s;
    std::ifstream txt(dir + "/" + name + ".txt"), colours(dir + "/" + name + ".colours");
    EXPECT_TRUE(txt && colours) << "no snapshot " << name << " in " << dir;
    for (std::string line; std::getline(txt, line);) s.rows.push_back(from_utf8(line));
    for (std::string line; std::getline(colours, line);) s.colours.push_back(line);
    EXPECT_EQ(s.rows.size(), 25u) << name;
    EXPECT_EQ(s.colours.size(), 25u) << name;
    return s;
}

// The pips of each value, by rows y - 1, y, y + 1 and columns x - 1, x, x + 1.
using testing::pips;

// The value shown on the face centred at (x, y), 0 when it is no die face.
inline int die_value(const Shot& s, int x, int y = 13) {
    for (int v = 1; v <= 6; ++v) {
        bool same = true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const char want = pips[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(dy + 1)]
                                       [static_cast<std::size_t>(dx + 1)];
                if (s.at(x + dx, y + dy) != static_cast<char32_t>(want)) same = false;
            }
        if (same) return v;
    }
    return 0;
}

} // namespace triple_dice::testing
