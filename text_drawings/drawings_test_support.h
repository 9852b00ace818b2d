// Test helpers of the drawing programs: a picture of the whole text screen
// as a person would see it (character, foreground, background of every
// cell), built by hand from the programs' rules and compared cell by cell
// with the screen a scripted run left; and the pinned clock of the random ones.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "screen/model/text_screen.h"
#include "screen/scripted/scripted_run.h"
#include "screen/testing/screen_rows.h"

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

using screen::testing::row;

// The time of day a key script pins with its `clock` token.
struct Clock {
    int hour, minute, second, hundredths;
    std::string token() const {
        char buf[40];
        std::snprintf(buf, sizeof buf, "clock %02d:%02d:%02d.%02d", hour, minute, second, hundredths);
        return buf;
    }
};

// A script at `clock` whose one key arrives at `key_ms`, after the `start` settings.
inline std::string script(const Clock& clock, int key_ms, const std::string& start = "") {
    return clock.token() + " " + start + " wait " + std::to_string(key_ms) + " x";
}

// A star as a person sees it: its colour and its place.
struct Star {
    int colour, x, y;
};

// A program of random stars, one a pause, as its tests see it: the screen
// is set up in its background with a figure of yellow stars (the frame, the
// cross), then one star comes each pause.
struct StarProgram {
    screen::MainBlock main;
    int pause_ms;
    int background;
    std::function<bool(int x, int y)> on_figure;

    // The screen once the figure is drawn: blank in the start foreground.
    Picture set_up(int start_fg = 7) const {
        constexpr int yellow = 14;
        Picture p(cell(' ', start_fg, background));
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x)
                if (on_figure(x, y)) p.at(x, y) = cell('*', yellow, background);
        return p;
    }

    Picture with_stars(const std::vector<Star>& stars, int start_fg = 7) const {
        Picture p = set_up(start_fg);
        for (const Star& s : stars)
            p.at(s.x, s.y) = cell('*', s.colour, background);
        return p;
    }
};

// The screens of a pinned clock, worked out by hand: for each case, the one
// key comes at `key_ms` and by then the first `stars` of `first` stand, one
// pause each.
struct FirstStarsCase {
    int key_ms;
    std::size_t stars;
};
inline void expect_first_stars(const StarProgram& program, const Clock& clock, const std::vector<Star>& first,
                               const std::vector<FirstStarsCase>& cases) {
    for (const FirstStarsCase& c : cases) {
        const std::string s = script(clock, c.key_ms);
        SCOPED_TRACE(s);
        auto run = screen::run_scripted(program.main, s);
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(run.time_ms, program.pause_ms * static_cast<long long>(c.stars));
        const std::vector<Star> shown(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(c.stars));
        EXPECT_TRUE(same_screen(run.text, program.with_stars(shown)));
    }
}

// Long runs take exactly their pauses: the virtual clock at the end.
struct PausesCase {
    Clock clock;
    int key_ms;
    long long time_ms;
};
inline void expect_pauses(const StarProgram& program, const std::vector<PausesCase>& cases) {
    for (const PausesCase& c : cases) {
        auto run = screen::run_scripted(program.main, script(c.clock, c.key_ms));
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(run.time_ms, c.time_ms) << c.clock.token();
    }
}

} // namespace drawings_test
