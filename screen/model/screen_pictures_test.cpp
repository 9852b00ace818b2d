// Pictures of the screens: the framebuffer through the VGA palette, the
// text screen with the text font and its cell colours.
#include "screen/model/pictures.h"

#include "screen/model/fonts.h"
#include "screen/model/palette.h"

#include "screen/testing/test_pictures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace screen {
namespace {

// Works out each expected pixel straight from the palette and font tables and compares it with the
// bytes of the rendered image, read three to a pixel in row order. The pixel loops only count
// mismatches, so a broken renderer reports one number per image or cell instead of thousands of
// failures. Fixed RGB values and a count of ink pixels cover what a comparison against shared
// tables cannot show.
Rgb rgb_at(const Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
    return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

TEST(RenderFramebuffer, EveryPixelTakesItsPaletteColour) {
    const Framebuffer fb = testing::every_colour_pattern();
    const Image image = render_framebuffer(fb);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    // rgb_at indexes without a bounds check, so a wrong size has to stop the test here. The last
    // pixel, (639, 479), starts at byte (479 * 640 + 639) * 3 = 921597 of 921600.
    ASSERT_EQ(image.rgb.size(), 640u * 480u * 3u);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!(rgb_at(image, x, y) == vga_palette[fb.at(x, y)])) ++wrong;
    EXPECT_EQ(wrong, 0);
    // Two colours a reader knows by name.
    Framebuffer one;
    one.set_pixel(0, 0, 6);
    one.set_pixel(639, 479, 14);
    const Image two = render_framebuffer(one);
    // Written out rather than looked up: a wrong palette entry would pass the loop above, since
    // renderer and test read the same table.
    EXPECT_EQ(rgb_at(two, 0, 0), (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(rgb_at(two, 639, 479), (Rgb{0xFF, 0xFF, 0x55}));
    EXPECT_EQ(rgb_at(two, 1, 0), (Rgb{0, 0, 0}));
}

TEST(RenderTextScreen, CellsAreDrawnInTheirOwnColours) {
    struct CellCase {
        int col, row;
        Cell cell;
    };
    // The first two cells are opposite corners, where an off-by-one in the 1-based columns and
    // rows would show.
    const CellCase cases[] = {
        {1, 1, {'A', 14, 1}},  {80, 25, {'z', 15, 4}}, {3, 22, {219, 3, 0}},
        {40, 12, {2, 12, 7}},  {2, 1, {196, 7, 0}},    {10, 5, {200, 10, 2}},
    };
    TextScreen text;
    for (const CellCase& c : cases) text.set_cell(c.col, c.row, c.cell);
    const Image image = render_text_screen(text);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    for (const CellCase& c : cases) {
        int wrong = 0, ink = 0;
        for (int r = 0; r < 16; ++r)
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost pixel of a glyph row.
                const bool on = text_glyph_row(c.cell.ch, r) & (0x80 >> x);
                ink += on;
                const Rgb want = vga_palette[on ? c.cell.fg : c.cell.bg];
                if (!(rgb_at(image, (c.col - 1) * 8 + x, (c.row - 1) * 16 + r) == want)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "cell " << c.col << "," << c.row;
        // A glyph with no bits set would match on paper alone and leave the foreground untested.
        EXPECT_GT(ink, 0) << "cell " << c.col << "," << c.row;
    }
    // An untouched cell: a space, light grey on black, so all black.
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(rgb_at(image, 8 * 5 + x, 16 * 3 + r), (Rgb{0, 0, 0}));
}

} // namespace
} // namespace screen
