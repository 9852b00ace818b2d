// Test helpers of the drawing programs: a picture of the whole text screen
// as a person would see it (character, foreground, background of every
// cell), built by hand from the programs' rules and compared cell by cell
// with the screen a scripted run left; and the pinned clock of the random ones.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "screen/model/text_screen.h"

namespace drawings_test {

using screen::Cell;

inline Cell cell(std::uint8_t ch, int fg, int bg) {
    return Cell{ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

// The 80 x 25 cells of an expected screen, columns and rows from 1.
class Picture {
public:
    explicit Picture(Cell fill = Cell{}) { cells_.fill(fill); }
    explicit Picture(const screen::TextScreen& s) {
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) at(x, y) = s.at(x, y);
    }
    Cell& at(int x, int y) { return cells_[static_cast<std::size_t>((y - 1) * 80 + (x - 1))]; }
    const Cell& at(int x, int y) const { return cells_[static_cast<std::size_t>((y - 1) * 80 + (x - 1))]; }

    // The whole picture moved up n rows, the rows brought in filled with `fill`.
    Picture scrolled(int n, Cell fill) const {
        Picture p(fill);
        for (int y = 1; y + n <= 25; ++y)
            for (int x = 1; x <= 80; ++x) p.at(x, y) = at(x, y + n);
        return p;
    }

private:
    std::array<Cell, 80 * 25> cells_{};
};

inline std::string describe(const Cell& c) {
    std::ostringstream out;
    out << "'" << (c.ch >= 32 && c.ch < 127 ? static_cast<char>(c.ch) : '?') << "' (" << int(c.ch)
        << ") fg " << int(c.fg) << " bg " << int(c.bg);
    return out.str();
}

// Every cell of the screen against the picture; the differences listed by place.
inline ::testing::AssertionResult same_screen(const Picture& actual, const Picture& expected) {
    std::ostringstream diff;
    int differences = 0;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (!(actual.at(x, y) == expected.at(x, y))) {
                if (++differences <= 12)
                    diff << "\n  column " << x << ", row " << y << ": " << describe(actual.at(x, y))
                         << ", expected " << describe(expected.at(x, y));
            }
    if (differences == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << " cells differ:" << diff.str()
                                         << (differences > 12 ? "\n  ..." : "");
}
inline ::testing::AssertionResult same_screen(const screen::TextScreen& actual, const Picture& expected) {
    return same_screen(Picture(actual), expected);
}

// The characters of row y as text, code page 437 codes as bytes.
inline std::string row_text(const screen::TextScreen& s, int y) {
    return std::string(s.row_codes(y));
}

// The time of day a key script pins with its `clock` token, and the seed
// the random programs take from it.
struct Clock {
    int hour, minute, second, hundredths;
    std::string token() const {
        char buf[40];
        std::snprintf(buf, sizeof buf, "clock %02d:%02d:%02d.%02d", hour, minute, second, hundredths);
        return buf;
    }
    // The seed the clock gives: low half hour and minute, high half second and hundredths.
    std::uint32_t seed() const {
        return static_cast<std::uint32_t>(second * 256 + hundredths) << 16 |
               static_cast<std::uint32_t>(hour * 256 + minute);
    }
};

// A script at `clock` whose one key arrives at `key_ms`, after the `start` settings.
inline std::string script(const Clock& clock, int key_ms, const std::string& start = "") {
    return clock.token() + " " + start + " wait " + std::to_string(key_ms) + " x";
}

} // namespace drawings_test
