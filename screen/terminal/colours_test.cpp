// The VGA colours at each depth a terminal has: the SGR written, the
// nearest of the 256 colours for each of the 16 (brown stays brown, the
// greys go to the grey ramp), and which cells a monochrome terminal shows
// reversed.
#include "screen/terminal/colours.h"

#include <gtest/gtest.h>

#include <string>

namespace screen {
namespace {

TEST(Colours, EachVgaColourHasItsNearestOfThe256) {
    // Worked out by hand from the cube's levels 0, 95, 135, 175, 215, 255
    // and the ramp's greys 8 + 10n.
    struct Case {
        std::uint8_t vga;
        int index;
        Rgb rgb;
    };
    const Case cases[] = {
        {0, 16, {0, 0, 0}},        {1, 19, {0, 0, 175}},      {2, 34, {0, 175, 0}},      {3, 37, {0, 175, 175}},
        {4, 124, {175, 0, 0}},     {5, 127, {175, 0, 175}},   {6, 130, {175, 95, 0}},    {7, 248, {168, 168, 168}},
        {8, 240, {88, 88, 88}},    {9, 63, {95, 95, 255}},    {10, 83, {95, 255, 95}},   {11, 87, {95, 255, 255}},
        {12, 203, {255, 95, 95}},  {13, 207, {255, 95, 255}}, {14, 227, {255, 255, 95}}, {15, 231, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(palette256_index(c.vga), c.index) << int(c.vga);
        EXPECT_EQ(palette256_rgb(c.index), c.rgb) << int(c.vga);
    }
    // Brown and yellow, light red and red, stay apart.
    EXPECT_NE(palette256_index(6), palette256_index(14));
    EXPECT_NE(palette256_index(12), palette256_index(4));
}

TEST(Colours, TheSgrOfAColourAtEachDepth) {
    struct Case {
        std::uint8_t vga;
        bool background;
        ColourDepth depth;
        std::string sgr;
    };
    const Case cases[] = {
        {6, false, ColourDepth::direct, "38;2;170;85;0"},
        {6, true, ColourDepth::direct, "48;2;170;85;0"},
        {6, false, ColourDepth::palette256, "38;5;130"},
        {7, true, ColourDepth::palette256, "48;5;248"},
        {6, false, ColourDepth::ansi16, "33"},
        {1, true, ColourDepth::ansi16, "44"},
        {12, false, ColourDepth::ansi16, "91"},
        {9, true, ColourDepth::ansi16, "104"}, // a full block drawn as a blank of its colour
        {15, false, ColourDepth::mono, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_colour(out, c.vga, c.background, c.depth);
        EXPECT_EQ(out, c.sgr) << int(c.vga) << (c.background ? " background" : " foreground") << " at "
                              << name_of(c.depth);
    }
}

TEST(Colours, AMonochromeTerminalReversesALightBackground) {
    struct Case {
        std::uint8_t fg, bg;
        bool reversed;
    };
    const Case cases[] = {
        {0, 7, true},   // star_shapes' highlight: black on light grey
        {15, 0, false}, // its other lines: white on black
        {7, 1, false},  // light text on blue
        {1, 7, true},   // blue text on light grey
        {14, 6, false}, // yellow on brown
        {7, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mono_reversed(c.fg, c.bg), c.reversed) << int(c.fg) << " on " << int(c.bg);
}

} // namespace
} // namespace screen
