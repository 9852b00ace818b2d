// Helpers for the tests of both surveys: plans of small grids,
// scripted runs of one routine, snapshots read back as cells, and reference
// pictures drawn from the charts' tables. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/test_scratch_folder.h"
#include "surveys/survey_grid.h"
#include "screen/scripted/scripted_run.h"
#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"
#include "screen/testing/screen_rows.h"

namespace survey_test {

// A map drawn in the test: 20 rows of 42 marks as a Picture reads them.
struct Plan {
    std::array<std::string, 20> rows;

    // The frame round an interior of one mark ('.' water, a digit land).
    static Plan framed(char interior) {
        Plan p;
        for (int r = 1; r <= 20; ++r) {
            std::string& row = p.rows[static_cast<std::size_t>(r - 1)];
            row.assign(42, interior);
            if (r == 1 || r == 20) row.assign(42, '=');
            row.front() = '=';
            row.back() = '=';
        }
        return p;
    }
    Plan& set(int r, int c, char mark) {
        rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = mark;
        return *this;
    }
    // A run of `length` marks in row r from column 2.
    Plan& run(int r, int length, char mark) {
        for (int c = 2; c < 2 + length; ++c) set(r, c, mark);
        return *this;
    }
    // The first n interior cells in scan order, row by row.
    Plan& first_cells(int n, char mark) {
        for (int r = 2; r <= 19 && n > 0; ++r)
            for (int c = 2; c <= 41 && n > 0; ++c, --n) set(r, c, mark);
        return *this;
    }
    // n cells that touch nothing like them, not even at a corner: even
    // rows and even columns, in scan order (at most 9 x 20 = 180).
    Plan& apart(int n, char mark) {
        for (int r = 2; r <= 18 && n > 0; r += 2)
            for (int c = 2; c <= 40 && n > 0; c += 2, --n) set(r, c, mark);
        return *this;
    }
    // A small drawing of marks placed with its top-left corner at (r, c).
    Plan& shape(int r, int c, const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t j = 0; j < lines[i].size(); ++j)
                set(r + static_cast<int>(i), c + static_cast<int>(j), lines[i][j]);
        return *this;
    }
    survey::Picture picture() const {
        survey::Picture p;
        for (std::size_t i = 0; i < 20; ++i) p[i] = rows[i];
        return p;
    }
};

// Runs `body` on a survey S (either program's Survey) of `plan` in a
// scripted console, with the keys of `script`.
template <class S>
screen::ScriptedRun run_survey(const Plan& plan, const std::function<void(S&)>& body, const std::string& script = "") {
    return screen::run_scripted(
        [&](screen::Console& con) {
            S survey(con, plan.picture());
            body(survey);
        },
        script);
}

// Builds a key script that places snapshots at absolute virtual times (in
// increasing order), then any further tokens.
class Timeline {
public:
    Timeline& snap_at(long long t, const std::string& name) {
        script_ << "wait " << (t - now_) << " snap " << name << "\n";
        now_ = t;
        return *this;
    }
    Timeline& at(long long t, const std::string& tokens) {
        script_ << "wait " << (t - now_) << " " << tokens << "\n";
        now_ = t;
        return *this;
    }
    std::string str() const { return script_.str(); }

private:
    std::ostringstream script_;
    long long now_ = 0;
};

// A text snapshot read back: characters as Unicode, colours as numbers.
class Snapshot {
public:
    Snapshot(const common::testing::ScratchFolder& dir, const std::string& name) {
        std::ifstream txt(dir.path() / (name + ".txt"), std::ios::binary);
        std::ifstream colours(dir.path() / (name + ".colours"));
        std::ifstream json(dir.path() / (name + ".json"));
        if (!txt || !colours || !json) throw std::runtime_error("snapshot " + name + " missing");
        std::string line;
        for (int y = 1; y <= 25 && std::getline(txt, line); ++y) decode_row(y, line);
        for (int y = 1; y <= 25 && std::getline(colours, line); ++y)
            for (int x = 1; x <= 80 && line.size() >= 160; ++x) {
                fg_[index(x, y)] = std::stoi(line.substr(static_cast<std::size_t>(2 * x - 2), 1), nullptr, 16);
                bg_[index(x, y)] = std::stoi(line.substr(static_cast<std::size_t>(2 * x - 1), 1), nullptr, 16);
            }
        std::stringstream all;
        all << json.rdbuf();
        json_ = all.str();
    }

    char32_t ch(int x, int y) const { return ch_[index(x, y)]; }
    int fg(int x, int y) const { return fg_[index(x, y)]; }
    int bg(int x, int y) const { return bg_[index(x, y)]; }
    const std::string& json() const { return json_; }

    // Land cells of the map (rows 1-20, columns 1-42) already shown in a
    // colour: a digit that is not black.
    int revealed_cells() const {
        int n = 0;
        for (int y = 1; y <= 20; ++y)
            for (int x = 1; x <= 42; ++x)
                if (ch(x, y) >= U'1' && ch(x, y) <= U'9' && fg(x, y) != 0) ++n;
        return n;
    }

private:
    static std::size_t index(int x, int y) { return static_cast<std::size_t>((y - 1) * 80 + (x - 1)); }
    void decode_row(int y, const std::string& s) {
        int x = 1;
        for (std::size_t i = 0; i < s.size() && x <= 80; ++x) {
            const auto b = static_cast<unsigned char>(s[i]);
            char32_t u = b;
            int extra = 0;
            if (b >= 0xF0) { u = b & 0x07u; extra = 3; }
            else if (b >= 0xE0) { u = b & 0x0Fu; extra = 2; }
            else if (b >= 0xC0) { u = b & 0x1Fu; extra = 1; }
            ++i;
            for (; extra > 0 && i < s.size(); --extra, ++i)
                u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
            ch_[index(x, y)] = u;
        }
    }

    std::array<char32_t, 80 * 25> ch_{};
    std::array<int, 80 * 25> fg_{};
    std::array<int, 80 * 25> bg_{};
    std::string json_;
};

// The land cells of `plan` in the order a scripted run of `reveal` on a
// survey S shows them: a snapshot in the middle of each 200 ms step, and
// the one map cell newly shown in a colour in it ({0, 0} when none is).
template <class S>
std::vector<std::pair<int, int>> reveal_order(const Plan& plan, int cells, const std::function<void(S&)>& reveal) {
    common::testing::ScratchFolder dir("dvanast-surveys");
    Timeline timeline;
    for (int i = 0; i < cells; ++i) timeline.snap_at(200LL * i + 100, "step" + std::to_string(i));
    const auto run = screen::run_scripted(
        [&](screen::Console& con) {
            S survey(con, plan.picture());
            reveal(survey);
        },
        timeline.str(), dir.path().string());
    EXPECT_EQ(run.status, 0) << run.message;
    std::vector<std::pair<int, int>> order;
    std::array<bool, 20 * 42> shown{};
    for (int i = 0; i < cells; ++i) {
        const Snapshot s(dir, "step" + std::to_string(i));
        std::pair<int, int> fresh{0, 0};
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 42; ++c) {
                const bool lit = s.ch(c, r) >= U'1' && s.ch(c, r) <= U'9' && s.fg(c, r) != 0;
                bool& was = shown[static_cast<std::size_t>((r - 1) * 42 + (c - 1))];
                if (lit && !was) fresh = {r, c};
                was = was || lit;
            }
        order.push_back(fresh);
    }
    return order;
}

using screen::testing::row;
using screen::testing::shows;

// True when a pixel of colour c lies within one pixel of the point of a
// circle centred at (cx, cy) with radius r at angle a (degrees,
// counter-clockwise from 3 o'clock, y downwards).
inline bool colour_near_circle_point(const screen::Framebuffer& fb, int cx, int cy, int r, double a, int c) {
    const double t = a * std::numbers::pi / 180.0;
    const int x = static_cast<int>(std::lround(cx + r * std::cos(t)));
    const int y = static_cast<int>(std::lround(cy - r * std::sin(t)));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (fb.at(x + dx, y + dy) == c) return true;
    return false;
}

// The colour of the point at angle a, distance d from (cx, cy).
inline int colour_at_polar(const screen::Framebuffer& fb, int cx, int cy, double d, double a) {
    const double t = a * std::numbers::pi / 180.0;
    return fb.at(static_cast<int>(std::lround(cx + d * std::cos(t))),
                 static_cast<int>(std::lround(cy - d * std::sin(t))));
}

// The first pixel where two pictures differ, as "(x, y): a vs b", or "".
inline std::string first_difference(const screen::Framebuffer& a, const screen::Framebuffer& b) {
    for (int y = 0; y < screen::Framebuffer::height; ++y)
        for (int x = 0; x < screen::Framebuffer::width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                std::ostringstream s;
                s << "(" << x << ", " << y << "): " << int(a.at(x, y)) << " vs " << int(b.at(x, y));
                return s.str();
            }
    return "";
}

} // namespace survey_test
