// Reading captures back into cells: every colour form tmux writes, the pen
// carried across rows, reverse video, glyphs of several bytes, and the
// erased end of a row left unknown. The terminal tests rely on this.
#include "tests/terminal/pane_screen.h"

#include <gtest/gtest.h>

namespace terminal_test {
namespace {

struct ColourCase {
    const char* capture; // one cell "x" after the sequences
    int fg, bg;
};

TEST(PaneScreen, ColoursAreReadAsTheVgaColoursShown) {
    const ColourCase cases[] = {
        {"x", default_colour, default_colour},
        {"\x1b[34;41mx", 1, 4},           // terminal blue and red: VGA 1 and 4
        {"\x1b[33m\x1b[46mx", 6, 3},      // brown on cyan
        {"\x1b[93;40mx", 14, 0},          // bright yellow
        {"\x1b[97;104mx", 15, 9},         // bright white on bright blue
        {"\x1b[38;5;13;48;5;2mx", 13, 2}, // 256-colour indices below 16
        {"\x1b[38;5;127;48;5;248mx", 5, 7}, // the 256 colours given for magenta and light grey
        {"\x1b[38;5;128mx", other_colour, default_colour},
        {"\x1b[38;2;170;85;0;48;2;85;255;255mx", 6, 11},
        {"\x1b[38;2;1;2;3mx", other_colour, default_colour},
        {"\x1b[31;42m\x1b[0mx", default_colour, default_colour},
        {"\x1b[31;42m\x1b[39mx", default_colour, 2},
        {"\x1b[31;42m\x1b[1;4mx", 4, 2}, // bold and underline keep the colours
        {"\x1b[31;42m\x1b[7mx", 2, 4},   // reverse video swaps them
        {"\x1b[31;42;7m\x1b[27mx", 4, 2},
    };
    for (const ColourCase& c : cases) {
        PaneScreen s = PaneScreen::parse(c.capture, 80, 2);
        EXPECT_EQ(s.at(1, 1).glyph, "x") << c.capture;
        EXPECT_EQ(s.fg(1, 1), c.fg) << c.capture;
        EXPECT_EQ(s.bg(1, 1), c.bg) << c.capture;
    }
}

TEST(PaneScreen, RowsKeepThePenAndTheirGlyphs) {
    PaneScreen s = PaneScreen::parse("\x1b[34m\xe2\x96\x88\xe2\x96\x88"
                                     "ab \n\xe2\x94\x8c\x1b[92mo\n\n\n",
                                     80, 4);
    EXPECT_EQ(s.row(1), "\u2588\u2588ab");
    EXPECT_EQ(s.text(1, 1, 6), "\u2588\u2588ab  ");
    EXPECT_EQ(s.row(2), "\u250co");
    EXPECT_EQ(s.fg(1, 2), 1) << "the pen goes on into the next row";
    EXPECT_EQ(s.fg(2, 2), 10);
    EXPECT_TRUE(s.at(5, 1).written) << "a space written mid-row";
    EXPECT_FALSE(s.at(6, 1).written) << "the erased end of a row";
    EXPECT_EQ(s.row(3), "");
    EXPECT_EQ(s.at(81, 1).glyph, " ") << "outside the pane";
}

TEST(PaneScreen, FillIsWhatCoversTheCell) {
    // A blank shows its background, a block its foreground, and reverse
    // video the other one; 256-colour indices go to the nearest VGA colour.
    PaneScreen s = PaneScreen::parse("\x1b[38;5;127;48;5;130m \xe2\x96\x88\x1b[7m "
                                     "\xe2\x96\x88\x1b[0m\x1b[48;5;16m \x1b[38;5;87m\xe2\x96\x88",
                                     80, 1);
    EXPECT_EQ(s.fill(1, 1), 6);
    EXPECT_EQ(s.fill(2, 1), 5);
    EXPECT_EQ(s.fill(3, 1), 5);
    EXPECT_EQ(s.fill(4, 1), 6);
    EXPECT_EQ(s.fill(5, 1), 0);
    EXPECT_EQ(s.fill(6, 1), 11);
}

TEST(PaneScreen, EqualOnlyWhenEveryCellIs) {
    PaneScreen a = PaneScreen::parse("\x1b[31mab", 80, 1);
    EXPECT_TRUE(a == PaneScreen::parse("\x1b[31mab", 80, 1));
    EXPECT_FALSE(a == PaneScreen::parse("\x1b[31mac", 80, 1));
    EXPECT_FALSE(a == PaneScreen::parse("\x1b[32mab", 80, 1));
    EXPECT_FALSE(a == PaneScreen::parse("\x1b[31mab ", 80, 1));
}

} // namespace
} // namespace terminal_test
