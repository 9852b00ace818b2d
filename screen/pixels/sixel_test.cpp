// The sixel encoder, read back by a decoder as a terminal reads it: the
// same picture pixel for pixel in both ways of showing black and both
// register forms, each used VGA colour's register defined once and no
// other, no sixel for black when it is the background, the run-length
// form where one colour runs on, and the passes the plain greedy choice
// would make.
#include "screen/pixels/sixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "screen/model/palette.h"
#include "screen/pixels/picture_scale.h"
#include "screen/testing/sixel_reader.h"

namespace {

using screen::pixels::encode_sixel;
using screen::pixels::Picture;
using screen::pixels::SixelBlack;
using screen::pixels::SixelOptions;
using screen::pixels::SixelRegisters;
using screen::pixels::testing::read_sixel;
using screen::pixels::testing::SixelImage;
using screen::pixels::testing::vga_picture;

struct Named {
    const char* name;
    Picture picture;
};

Picture random_picture(int w, int h, unsigned seed, int colours, int black_share = 0) {
    std::mt19937 random(seed);
    Picture p(w, h);
    for (auto& c : p.pixels) {
        const auto r = static_cast<unsigned>(random() % static_cast<unsigned>(colours + black_share));
        c = static_cast<std::uint8_t>(r < static_cast<unsigned>(colours) ? r : 0);
    }
    return p;
}

// Rows of runs of 1 to 12 pixels, each of a colour of the 16.
Picture random_runs(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            const auto colour = static_cast<std::uint8_t>(random() % 16);
            for (int end = std::min(w, x + 1 + static_cast<int>(random() % 12)); x < end; ++x) p.set(x, y, colour);
        }
    return p;
}

std::vector<Named> pictures() {
    std::vector<Named> all;
    all.push_back({"one white pixel", Picture(1, 1, 15)});
    all.push_back({"one black pixel", Picture(1, 1, 0)});
    all.push_back({"a row of 7 in grey", Picture(7, 1, 7)});
    all.push_back({"7 rows: a band and one row of the next", random_picture(9, 7, 1, 16)});
    all.push_back({"13 rows of noise in 16 colours", random_picture(50, 13, 2, 16)});
    all.push_back({"mostly black with specks", random_picture(64, 30, 3, 16, 200)});
    all.push_back({"two colours, no black", random_picture(40, 12, 4, 2)});
    all.push_back({"runs of every colour, 150 wide", random_runs(150, 20, 5)});
    Picture stripes(32, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) stripes.set(x, y, static_cast<std::uint8_t>(x / 2));
    all.push_back({"16 stripes", stripes});
    Picture high(3, 6 * 4 + 5, 0);
    high.set(1, 28, 9); // only the last row paints
    all.push_back({"only the last row paints", high});
    Picture low(3, 20, 0);
    low.set(2, 0, 4); // only the first row paints: the rest is the raster box
    all.push_back({"only the first row paints", low});
    // A bar with its label in white and one white line across black.
    screen::Framebuffer fb;
    fb.set_fill(1, 5);
    fb.fill_bar(100, 200, 140, 479);
    fb.draw_text_at(104, 210, "37");
    fb.draw_line(0, 100, 639, 130);
    all.push_back({"a bar, its label and a line", screen::pixels::picture_of(fb)});
    // Bars of every colour with their labels, runs across blocks of 64
    // columns, and a part of it whose width ends 11 columns into a block.
    screen::Framebuffer chart;
    for (int k = 0; k < 15; ++k) {
        chart.set_fill(1, k + 1);
        chart.fill_bar(20 + k * 40, 400 - k * 20, 50 + k * 40, 470);
        chart.draw_text_at(22 + k * 40, 390 - k * 20, std::to_string(k * 7).c_str());
    }
    chart.draw_line(0, 475, 639, 475);
    chart.draw_text_at(250, 40, "Rozlohy ostrovov");
    const Picture whole = screen::pixels::picture_of(chart);
    all.push_back({"bars of every colour with labels", whole});
    Picture part(203, 100);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) part.set(x, y, whole.at(x + 100, y + 330));
    all.push_back({"a part of the bars 203 wide", part});
    // Slices of every colour around a centre, outlined, a row of bars and a
    // line, made smaller as for a small terminal: bands of many colours
    // side by side, whose runs end many times in a block of 64 columns.
    screen::Framebuffer pie;
    for (int k = 0; k < 16; ++k) {
        pie.set_fill(1, (k + 13) % 16);
        pie.fill_pie_slice(320, 240, k * 22, k * 22 + 22, 115);
        pie.fill_bar(k * 40, 0, k * 40 + 39, 22);
    }
    pie.draw_text_at(113, 20, "Rozlohy ostrovov 123");
    pie.draw_line(0, 130, 639, 388);
    all.push_back({"slices and bars at 333x250", screen::pixels::scale_picture(screen::pixels::picture_of(pie), 333, 250)});
    return all;
}

const SixelOptions all_options[] = {
    {SixelBlack::background, SixelRegisters::percent},
    {SixelBlack::drawn, SixelRegisters::percent},
    {SixelBlack::background, SixelRegisters::rgb_8bit},
    {SixelBlack::drawn, SixelRegisters::rgb_8bit},
};

std::string describe(const SixelOptions& o) {
    return std::string(o.black == SixelBlack::drawn ? "black drawn" : "black as background") +
           (o.registers == SixelRegisters::rgb_8bit ? ", 8-bit registers" : ", percentages");
}

TEST(Sixel, DecodesToThePicturePixelForPixel) {
    for (const Named& n : pictures())
        for (const SixelOptions& o : all_options) {
            const std::string stream = encode_sixel(n.picture, o);
            const std::optional<SixelImage> image = read_sixel(stream);
            ASSERT_TRUE(image.has_value()) << n.name << ", " << describe(o);
            EXPECT_EQ(image->problems, std::vector<std::string>{}) << n.name << ", " << describe(o);
            EXPECT_EQ(image->width, n.picture.width);
            EXPECT_EQ(image->height, n.picture.height);
            std::string why;
            const std::optional<Picture> shown = vga_picture(*image, &why);
            ASSERT_TRUE(shown.has_value()) << n.name << ", " << describe(o) << ": " << why;
            EXPECT_EQ(*shown, n.picture) << n.name << ", " << describe(o);
        }
}

// Registers: one for each colour the picture has, numbered as the colour,
// in the form asked for; none for colours it lacks.
TEST(Sixel, OneRegisterForEachUsedColour) {
    for (const Named& n : pictures())
        for (const SixelOptions& o : all_options) {
            const std::optional<SixelImage> image = read_sixel(encode_sixel(n.picture, o));
            ASSERT_TRUE(image.has_value());
            std::set<int> used, defined;
            for (std::uint8_t c : n.picture.pixels) used.insert(c);
            for (const auto& [reg, value] : image->registers) {
                defined.insert(reg);
                EXPECT_EQ(value.form, o.registers == SixelRegisters::rgb_8bit ? 3 : 2) << n.name;
            }
            EXPECT_EQ(defined, used) << n.name << ", " << describe(o);
        }
}

// Black as the background: P2 = 0 so the terminal fills the box with
// register 0, and not one bit is painted with it. Drawn: every pixel painted.
TEST(Sixel, BlackIsLeftToTheFillOrDrawnEverywhere) {
    for (const Named& n : pictures()) {
        const std::optional<SixelImage> background = read_sixel(encode_sixel(n.picture));
        ASSERT_TRUE(background.has_value());
        EXPECT_EQ(background->p2, 0);
        EXPECT_EQ(background->bits_painted.count(0), 0u) << n.name;
        const std::optional<SixelImage> drawn = read_sixel(encode_sixel(n.picture, {SixelBlack::drawn}));
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(std::count(drawn->pixels.begin(), drawn->pixels.end(), -1), 0) << n.name;
    }
}

// One colour running across the screen is one repeat; a band with a
// colour in one place only paints there; an all-black picture is its
// raster box and register 0 alone.
TEST(Sixel, ExactStreamsOfSimplePictures) {
    struct Case {
        const char* name;
        Picture picture;
        SixelOptions options;
        std::string expected;
    };
    Picture white_row(640, 6, 15);
    Picture dot(10, 12, 0);
    dot.set(4, 7, 10);
    Picture greys(5, 1, 7);
    greys.set(4, 0, 8);
    const Case cases[] = {
        {"a band of white", white_row, {}, "\x1bPq\"1;1;640;6#15;2;100;100;100#15!640~\x1b\\"},
        {"one dot in the second band", dot, {}, "\x1bPq\"1;1;10;12#0;2;0;0;0#10;2;33;100;33-#10!4?A\x1b\\"},
        {"all black", Picture(8, 8, 0), {}, "\x1bPq\"1;1;8;8#0;2;0;0;0\x1b\\"},
        {"all black, drawn", Picture(8, 8, 0), {SixelBlack::drawn}, "\x1bPq\"1;1;8;8#0;2;0;0;0#0!8~-#0!8B\x1b\\"},
        // Light grey runs under the dark grey pixel, which is painted over it.
        {"grey then dark grey", greys, {SixelBlack::background, SixelRegisters::rgb_8bit},
         "\x1bPq\"1;1;5;1#7;3;170;170;170#8;3;85;85;85#7!5@$#8!4?@\x1b\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_sixel(c.picture, c.options), c.expected) << c.name;
}

// The stream as written by walking every column of every colour's pass
// again after each pass: what encode_sixel must choose, pass for pass.
std::string every_column_walked(const Picture& p, const SixelOptions& o) {
    const auto number = [](int n) { return std::to_string(n); };
    const auto run_cost = [&](int n) { return n <= 3 ? n : 2 + static_cast<int>(number(n).size()); };
    std::string out = "\x1bPq\"1;1;" + number(p.width) + ';' + number(p.height);
    std::set<int> used(p.pixels.begin(), p.pixels.end());
    for (int c : used) {
        const screen::Rgb rgb = screen::vga_palette[static_cast<std::size_t>(c)];
        const auto channel = [&](std::uint8_t v) { return number(o.registers == SixelRegisters::rgb_8bit ? v : screen::pixels::sixel_percent(v)); };
        out += '#' + number(c) + (o.registers == SixelRegisters::rgb_8bit ? ";3;" : ";2;") + channel(rgb.r) + ';' +
               channel(rgb.g) + ';' + channel(rgb.b);
    }
    std::string bands, last_painting;
    for (int top = 0; top < p.height; top += 6) {
        std::vector<std::vector<int>> mask(16, std::vector<int>(static_cast<std::size_t>(p.width)));
        std::vector<int> keep(static_cast<std::size_t>(p.width));
        std::set<int> pending;
        for (int x = 0; x < p.width; ++x)
            for (int r = 0; r < 6; ++r) {
                if (top + r >= p.height) {
                    keep[static_cast<std::size_t>(x)] |= 1 << r;
                    continue;
                }
                const int c = p.at(x, top + r);
                mask[static_cast<std::size_t>(c)][static_cast<std::size_t>(x)] |= 1 << r;
                if (c == 0 && o.black == SixelBlack::background) keep[static_cast<std::size_t>(x)] |= 1 << r;
                else pending.insert(c);
            }
        if (top > 0) bands += '-';
        std::string band;
        while (!pending.empty()) {
            int best = -1, best_cost = 0;
            std::vector<std::pair<int, int>> best_runs; // length, bits
            for (int c : pending) {
                std::vector<std::pair<int, int>> runs;
                const std::vector<int>& set = mask[static_cast<std::size_t>(c)];
                for (int x = 0; x < p.width;) {
                    int must = set[static_cast<std::size_t>(x)], must_not = keep[static_cast<std::size_t>(x)], end = x + 1;
                    for (; end < p.width && ((must | set[static_cast<std::size_t>(end)]) &
                                             (must_not | keep[static_cast<std::size_t>(end)])) == 0;
                         ++end) {
                        must |= set[static_cast<std::size_t>(end)];
                        must_not |= keep[static_cast<std::size_t>(end)];
                    }
                    runs.emplace_back(end - x, must);
                    x = end;
                }
                while (runs.back().second == 0) runs.pop_back();
                int cost = static_cast<int>(number(c).size());
                for (const auto& [n, bits] : runs) cost += run_cost(n);
                if (best < 0 || cost < best_cost) {
                    best = c;
                    best_cost = cost;
                    best_runs = runs;
                }
            }
            pending.erase(best);
            band += (band.empty() ? "#" : "$#") + number(best);
            for (const auto& [n, bits] : best_runs) {
                const char ch = static_cast<char>('?' + bits);
                band += n <= 3 ? std::string(static_cast<std::size_t>(n), ch) : '!' + number(n) + ch;
            }
            for (int x = 0; x < p.width; ++x) keep[static_cast<std::size_t>(x)] |= mask[static_cast<std::size_t>(best)][static_cast<std::size_t>(x)];
        }
        bands += band;
        if (!band.empty()) last_painting = bands;
    }
    return out + last_painting + "\x1b\\";
}

// The encoder takes columns by blocks and keeps a colour's runs from pass
// to pass while nothing painted near them; neither may change its choice.
TEST(Sixel, ChoosesWhatWalkingEveryColumnAgainChooses) {
    for (const Named& n : pictures())
        for (const SixelOptions& o : all_options)
            EXPECT_EQ(encode_sixel(n.picture, o), every_column_walked(n.picture, o)) << n.name << ", " << describe(o);
}

// Percentages nearest to the VGA channels: 0xAA is 67, 0x55 is 33.
TEST(Sixel, PercentagesOfTheVgaChannels) {
    EXPECT_EQ(screen::pixels::sixel_percent(0x00), 0);
    EXPECT_EQ(screen::pixels::sixel_percent(0x55), 33);
    EXPECT_EQ(screen::pixels::sixel_percent(0xAA), 67);
    EXPECT_EQ(screen::pixels::sixel_percent(0xFF), 100);
}

TEST(Sixel, EmptyPictureGivesNothing) { EXPECT_EQ(encode_sixel(Picture()), ""); }

} // namespace
