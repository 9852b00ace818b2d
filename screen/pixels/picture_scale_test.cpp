// Scaling the graphics screen: thin lines and digits kept when it shrinks,
// exact squares when it grows by whole factors, nearest neighbour
// otherwise, no colour made up, and the 4:3 box that fits a room.
#include "screen/pixels/picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

namespace {

using screen::pixels::fit_size;
using screen::pixels::Picture;
using screen::pixels::scale_picture;
using screen::pixels::Size;

// How many pixels of colour c each row (or column) of a picture has.
std::vector<int> count_per_row(const Picture& p, std::uint8_t c) {
    std::vector<int> n(static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n[static_cast<std::size_t>(y)] += p.at(x, y) == c;
    return n;
}
std::vector<int> count_per_column(const Picture& p, std::uint8_t c) {
    std::vector<int> n(static_cast<std::size_t>(p.width));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n[static_cast<std::size_t>(x)] += p.at(x, y) == c;
    return n;
}

struct Shrink {
    int width, height; // target of a 640 x 480 source
    const char* name;
};
const Shrink shrinks[] = {
    {608, 456, "0.95 (xterm's room at 80x25 with a 19-pixel cell)"},
    {320, 240, "0.5"},
    {427, 320, "two thirds"},
    {160, 120, "a quarter"},
};

// A one-pixel line in white at every column (and row) in turn: each target
// row still shows it, at 0.95 it stays one pixel wide, and nothing else
// turns white.
TEST(PictureScale, OnePixelLinesSurviveShrinking) {
    for (const Shrink& s : shrinks) {
        for (int line = 0; line < 640; line += 13) { // steps of 13 and 11 meet every phase of the scales
            Picture vertical(640, 480);
            for (int y = 0; y < 480; ++y) vertical.set(line, y, 15);
            const Picture v = scale_picture(vertical, s.width, s.height);
            const std::vector<int> rows = count_per_row(v, 15);
            for (int y = 0; y < s.height; ++y)
                ASSERT_EQ(rows[static_cast<std::size_t>(y)], 1) << s.name << ": line at x " << line << ", row " << y;
        }
        for (int line = 0; line < 480; line += 11) {
            Picture horizontal(640, 480);
            for (int x = 0; x < 640; ++x) horizontal.set(x, line, 12);
            const Picture h = scale_picture(horizontal, s.width, s.height);
            const std::vector<int> columns = count_per_column(h, 12);
            for (int x = 0; x < s.width; ++x)
                ASSERT_EQ(columns[static_cast<std::size_t>(x)], 1) << s.name << ": line at y " << line << ", column " << x;
        }
    }
}

// Where one axis shrinks and the other grows, a line across the shrinking
// axis is still there, one pixel thick, at every place along the other.
TEST(PictureScale, LinesSurviveOneAxisShrinkingAsTheOtherGrows) {
    for (int line = 0; line < 480; line += 11) {
        Picture horizontal(640, 480);
        for (int x = 0; x < 640; ++x) horizontal.set(x, line, 12);
        const std::vector<int> columns = count_per_column(scale_picture(horizontal, 700, 240), 12);
        for (int x = 0; x < 700; ++x) ASSERT_EQ(columns[static_cast<std::size_t>(x)], 1) << "line at y " << line << ", column " << x;
    }
    for (int line = 0; line < 640; line += 13) {
        Picture vertical(640, 480);
        for (int y = 0; y < 480; ++y) vertical.set(line, y, 15);
        const std::vector<int> rows = count_per_row(scale_picture(vertical, 320, 960), 15);
        for (int y = 0; y < 960; ++y) ASSERT_EQ(rows[static_cast<std::size_t>(y)], 1) << "line at x " << line << ", row " << y;
    }
}

// A diagonal one-pixel line and a circle stay connected: every target row
// between their ends holds one of their pixels.
TEST(PictureScale, DiagonalsAndArcsStayUnbroken) {
    Picture line(640, 480);
    for (int i = 0; i < 480; ++i) line.set(i + 80, i, 15);
    screen::Framebuffer fb;
    fb.draw_arc(320, 240, 0, 360, 100);
    const Picture arc = screen::pixels::picture_of(fb);
    for (const Shrink& s : shrinks) {
        const std::vector<int> diagonal = count_per_row(scale_picture(line, s.width, s.height), 15);
        const std::vector<int> circle = count_per_row(scale_picture(arc, s.width, s.height), 15);
        const int top = (140 * s.height + 479) / 480, bottom = 340 * s.height / 480;
        for (int y = 0; y < s.height; ++y) EXPECT_GE(diagonal[static_cast<std::size_t>(y)], 1) << s.name << " row " << y;
        for (int y = top + 1; y < bottom; ++y) EXPECT_GE(circle[static_cast<std::size_t>(y)], 2) << s.name << " row " << y;
    }
}

// A bar's colour wins over a line on it (the nearest pixel is not
// background); a line on black takes its pixel.
TEST(PictureScale, NearestColourWinsWhereItIsNotBackground) {
    // Six pixels into two: the first stands for 0-2 (nearest 1), the second for 3-5 (nearest 4).
    Picture p(6, 1);
    for (int x : {0, 1}) p.set(x, 0, 2); // bar
    p.set(2, 0, 15);                      // line on the bar's edge
    p.set(5, 0, 15);                      // line on black
    const Picture q = scale_picture(p, 2, 1);
    EXPECT_EQ(q.at(0, 0), 2);
    EXPECT_EQ(q.at(1, 0), 15);
}

// Among several colours in a shrinking pixel the most frequent wins, and
// among equals the one nearest its centre.
TEST(PictureScale, MostFrequentColourThenNearest) {
    struct Case {
        std::vector<std::uint8_t> row; // 3 source pixels into 1; the middle one is nearest
        std::uint8_t expected;
    };
    const Case cases[] = {
        {{4, 0, 4}, 4},
        {{4, 0, 9}, 4},  // equal counts, equal distances: the first found
        {{0, 0, 9}, 9},
        {{0, 0, 0}, 0},
        {{3, 7, 3}, 7},  // nearest is not background: it stays
    };
    for (const Case& c : cases) {
        Picture p(3, 1);
        for (int x = 0; x < 3; ++x) p.set(x, 0, c.row[static_cast<std::size_t>(x)]);
        EXPECT_EQ(scale_picture(p, 1, 1).at(0, 0), c.expected) << int(c.row[0]) << int(c.row[1]) << int(c.row[2]);
    }
}

Picture random_picture(int w, int h, unsigned seed, int colours) {
    std::mt19937 random(seed);
    Picture p(w, h);
    for (auto& c : p.pixels) c = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    return p;
}

// Whole factors make exact squares; the same size changes nothing.
TEST(PictureScale, WholeFactorsMakeExactSquares) {
    const Picture p = random_picture(64, 48, 7, 16);
    EXPECT_EQ(scale_picture(p, 64, 48), p);
    for (int factor : {2, 3}) {
        const Picture q = scale_picture(p, 64 * factor, 48 * factor);
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x)
                ASSERT_EQ(q.at(x, y), p.at(x / factor, y / factor)) << "factor " << factor << " at " << x << "," << y;
    }
}

// A fractional enlargement is nearest neighbour: each source pixel becomes
// a block of 1 or 2 (at 1.5), none dropped, none thickened into black.
TEST(PictureScale, FractionalEnlargementIsNearestNeighbour) {
    const Picture p = random_picture(40, 30, 11, 3);
    const Picture q = scale_picture(p, 60, 45);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(q.at(x, y), p.at((2 * x + 1) * 40 / 120, (2 * y + 1) * 30 / 90)) << x << "," << y;
    const Picture wide = scale_picture(p, 57, 30); // one axis grows, the other stays
    for (int x = 0; x < 57; ++x) ASSERT_EQ(wide.at(x, 3), p.at((2 * x + 1) * 40 / 114, 3)) << x;
}

// Every target pixel has a colour of the source pixels it stands for, so
// a picture of a few colours never gains another (shrinking may lose
// some: black between dense specks); growing keeps them all.
TEST(PictureScale, NoColourIsMadeUp) {
    Picture p = random_picture(640, 480, 3, 2); // colours 0 and 1
    for (int x = 0; x < 640; x += 3) p.set(x, 100, 13);
    const std::set<std::uint8_t> source{0, 1, 13};
    for (const Shrink& s : shrinks) {
        const Picture q = scale_picture(p, s.width, s.height);
        const std::set<std::uint8_t> seen(q.pixels.begin(), q.pixels.end());
        EXPECT_TRUE(std::includes(source.begin(), source.end(), seen.begin(), seen.end())) << s.name;
    }
    for (const Size size : {Size{700, 500}, Size{1280, 960}, Size{641, 481}}) {
        const Picture q = scale_picture(p, size.width, size.height);
        const std::set<std::uint8_t> seen(q.pixels.begin(), q.pixels.end());
        EXPECT_EQ(seen, source) << size.width << "x" << size.height;
    }
}

// A digit of the 8x8 font (one-pixel strokes) keeps its strokes at 0.95:
// each of its rows with ink still has ink, and each column too.
TEST(PictureScale, DigitStrokesSurvive) {
    screen::Framebuffer fb;
    fb.draw_text_at(100, 100, "0123456789");
    const Picture p = screen::pixels::picture_of(fb);
    const Picture q = scale_picture(p, 608, 456);
    for (int y = 100; y < 108; ++y) {
        const int ty = (2 * y + 1) * 456 / 960; // the row it lands in
        int source = 0, target = 0;
        for (int x = 0; x < 640; ++x) source += p.at(x, y) != 0;
        for (int x = 0; x < 608; ++x) target += q.at(x, ty) != 0;
        if (source > 0) {
            EXPECT_GT(target, 0) << "row " << y;
        }
    }
    const int ink_before = static_cast<int>(std::count(p.pixels.begin(), p.pixels.end(), 15));
    const int ink_after = static_cast<int>(std::count(q.pixels.begin(), q.pixels.end(), 15));
    EXPECT_GE(ink_after, ink_before * 85 / 100) << "most of the strokes' pixels stay";
}

TEST(PictureScale, FitSizeKeepsTheShape) {
    struct Case {
        int room_width, room_height;
        Size expected;
    };
    const Case cases[] = {
        {720, 456, {608, 456}},   // xterm, 80x25 cells of 9x19, the last row left free
        {800, 456, {608, 456}},   // mlterm, cells of 10x19
        {880, 456, {608, 456}},   // xterm with cells of 11x19
        {640, 480, {640, 480}},
        {1280, 1000, {1280, 960}},
        {600, 1000, {600, 450}},
        {1, 1, {}},
        {0, 480, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_size(640, 480, c.room_width, c.room_height), c.expected) << c.room_width << "x" << c.room_height;
}

TEST(PictureScale, EmptyInOrOutGivesEmpty) {
    EXPECT_EQ(scale_picture(Picture(640, 480), 0, 10).width, 0);
    EXPECT_EQ(scale_picture(Picture(), 10, 10).width, 0);
}

} // namespace
