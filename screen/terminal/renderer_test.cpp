// The renderer's bytes read back by a terminal in memory: after every
// present the terminal must show the model (glyph and colours of every
// cell, the cursor), on terminals with and without 24-bit colour and
// background erase, as tall as the picture and taller.
#include "screen/terminal/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/testing/vterm_harness.h"

namespace screen {
namespace {

using harness::VirtualTerminal;

// One kind of terminal to test on. The name serves only in failure messages; features go to the
// renderer, and rows to both the renderer and the terminal in memory, so the two agree on the
// height.
struct Terminal {
    const char* name;
    TerminalFeatures features;
    int rows;
};

// Each entry names only the colour depth and whether erasing fills with the background; the other
// features keep their defaults, UTF-8 and bright backgrounds. Some tests pick an entry by its
// index: [0] is 16 colours without background erase, [2] is 24-bit colour, both 25 rows high. Add
// new kinds at the end, or those tests change their terminal without a word.
const std::vector<Terminal> terminals = {
    {"16 colours, 25 rows", {ColourDepth::ansi16, false}, 25},
    {"16 colours with erase, 25 rows", {ColourDepth::ansi16, true}, 25},
    {"24-bit, 25 rows", {ColourDepth::direct, false}, 25},
    {"24-bit with erase, 40 rows", {ColourDepth::direct, true}, 40},
    {"16 colours, 30 rows", {ColourDepth::ansi16, false}, 30},
};

// A model, the renderer and the terminal it writes to.
struct Session {
    explicit Session(const Terminal& t) : renderer(t.features, t.rows), vt(t.rows, 80) {}
    // The renderer takes the bytes it returns as shown, so they are fed to the terminal here at
    // once. A test that calls renderer.present itself and drops bytes that are not empty leaves
    // the renderer's front buffer ahead of the terminal.
    std::string present() {
        std::string bytes = renderer.present(model);
        vt.feed(bytes);
        return bytes;
    }
    TextScreen model;
    TerminalRenderer renderer;
    VirtualTerminal vt;
};

struct Step {
    const char* what;
    std::function<void(TextScreen&)> change;
};

// The steps run in this order on one model that is not reset between them, so each starts from the
// cursor, colours and picture the one before left. The scroll by three rows, for instance, relies
// on the cursor standing at column 1 of row 25 after the scroll by one. Moving a step changes what
// the later ones test.
const std::vector<Step> steps = {
    {"the start", [](TextScreen&) {}},
    {"text in colours, wrapping at column 80",
     [](TextScreen& s) {
         s.move_cursor(3, 2);
         s.set_text_colour(14);
         s.set_background_colour(1);
         s.write("Ostrov 1");
         s.move_cursor(70, 5);
         s.set_text_colour(12);
         s.set_background_colour(4);
         // The 21 characters start at column 70: the first 11 fill columns 70 to 80 of row 5 and
         // the other 10 go on in row 6, so the run crosses the right edge in one colour pair.
         s.write("koniec riadku a dalej");
         s.set_text_colour(8);
         s.set_background_colour(7);
         s.write(" sive");
     }},
    {"every code page 437 glyph in every colour",
     [](TextScreen& s) {
         // Sixty-four codes to a row, in rows 8 to 11. Foreground is the code's low four bits and
         // background the next three: code 219 lands at column 28 of row 11 in foreground 11 on
         // background 5. set_cell is used because write would act on some of the control codes,
         // the bell among them.
         for (int c = 0; c < 256; ++c)
             s.set_cell(1 + c % 64, 8 + c / 64,
                        Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c % 16),
                             static_cast<std::uint8_t>((c / 16) % 8)});
     }},
    {"program data holding escapes and controls",
     [](TextScreen& s) {
         s.move_cursor(1, 14);
         s.set_text_colour(7);
         s.set_background_colour(0);
         // The literal is split after \x9b and after the \x1b before the c, because a hex escape
         // in C++ takes in every hex digit that follows: unsplit, the 5A and the c would become
         // part of the escape.
         s.write("\x1b]0;titul\x07\x1b[2J\x1b[31mX\x9b" "5A\x1b" "c\x0e\x0f\x1b(0qq");
     }},
    {"a few cells changed apart on one row",
     [](TextScreen& s) {
         // The gaps between the changed cells are 1, 2, 14 and 47 cells wide, so both short and
         // long ways over unchanged cells come up. The last cell is in column 80, where a terminal
         // typically holds its cursor until the next character, which the cursor move afterwards
         // has to allow for.
         for (int x : {10, 12, 15, 30, 31, 79, 80}) s.set_cell(x, 3, Cell{'#', 10, 2});
     }},
    {"a long run of blanks in a background",
     [](TextScreen& s) {
         s.move_cursor(11, 20);
         s.set_background_colour(2);
         // The blanks fill columns 11 to 70, so the run ends short of the right edge, and erasing
         // to the end of the line in this background would spoil the ten cells after it.
         s.write(std::string(60, ' '));
         s.set_background_colour(0);
     }},
    {"the cursor moved, nothing else", [](TextScreen& s) { s.move_cursor(40, 12); }},
    {"a scroll by one row",
     [](TextScreen& s) {
         s.move_cursor(1, 25);
         s.set_text_colour(11);
         s.write("posledny riadok\r\n");
     }},
    {"a scroll by three rows, text on the new rows",
     [](TextScreen& s) {
         s.set_background_colour(5);
         s.write("jeden\r\ndva\r\ntri\r\nstyri");
     }},
    {"the bottom-right cell scrolls",
     [](TextScreen& s) {
         s.move_cursor(80, 25);
         s.write("Z");
     }},
    {"a scroll by more than the screen",
     [](TextScreen& s) {
         // Thirty line ends from the bottom row scroll further than the 25 rows of the picture, so
         // no old row is left to shift and the scroll count exceeds the size of the front buffer.
         for (int i = 0; i < 30; ++i) s.write("riadok\r\n");
     }},
    {"cleared in blue",
     [](TextScreen& s) {
         s.set_background_colour(1);
         s.set_text_colour(15);
         s.clear_screen();
         s.write("modra");
     }},
};

TEST(TerminalRenderer, TheTerminalShowsTheModelAfterEveryPresent) {
    for (const Terminal& t : terminals) {
        // One session lives through all the steps, so every present after the first is a change
        // against the picture the earlier ones built up, and an error in the renderer's record of
        // the terminal shows in a later step too.
        Session s(t);
        for (const Step& step : steps) {
            step.change(s.model);
            s.present();
            EXPECT_EQ(s.vt.differences(s.model), "") << t.name << ": " << step.what;
            EXPECT_EQ(s.vt.cursor(), std::make_pair(s.model.cursor_x(), s.model.cursor_y()))
                << t.name << ": " << step.what;
            // A second present of the same model must be empty: this proves that the front buffer,
            // the cursor and the counts of scrolls and bells were all brought up to date by the
            // first. There is nothing to feed, so the renderer is called directly.
            EXPECT_EQ(s.renderer.present(s.model), "") << t.name << ": " << step.what << ", presented again";
        }
        // Nothing is drawn below the picture, and nothing is wiped by an alternate screen.
        for (int y = 26; y <= t.rows; ++y)
            for (int x = 1; x <= 80; ++x) {
                EXPECT_EQ(s.vt.cell(x, y).ch, U' ') << t.name << " row " << y;
                // A background of -1 is the terminal's default, so a cell erased or scrolled in
                // with a colour set fails here even though it looks blank. On the 25-row terminals
                // the loop has no rows to visit.
                EXPECT_EQ(s.vt.cell(x, y).bg, -1) << t.name << " row " << y;
            }
        EXPECT_FALSE(s.vt.alternate_screen_used()) << t.name;
    }
}

// The parameters of every SGR (ESC [ ... m) in some bytes, one list each.
std::vector<std::string> sgr_parameters(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        // The final byte of a sequence lies in 0x40 to 0x7e, and what stands between it and the
        // ESC [ is the parameters. For ESC [ 0 ; 3 1 m starting at 0, end is 6 and the four
        // characters from 2 are "0;31". A sequence cut off at the end of the bytes is left out.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        if (end < bytes.size() && bytes[end] == 'm') out.push_back(bytes.substr(i + 2, end - i - 2));
    }
    return out;
}

TEST(TerminalRenderer, NoSgrHoldsMoreThanTenParameters) {
    // mlterm drops a longer one whole; the longest change is a reset with a
    // 24-bit foreground and background, which follows every forgotten pen.
    for (const Terminal& t : terminals) {
        Session s(t);
        std::string bytes;
        bool reset_with_both = false;
        for (const Step& step : steps) {
            step.change(s.model);
            // With the pen forgotten before each present, the renderer cannot build on the colours
            // it set before and has to start them from a reset, which makes the longest changes
            // come up at each step that draws.
            s.renderer.forget_pen();
            const std::string present = s.present();
            bytes += present;
            reset_with_both = reset_with_both || present.find("\x1b[0;38;2;") != std::string::npos;
            EXPECT_EQ(s.vt.differences(s.model), "") << t.name << ": " << step.what;
        }
        bytes += plain_rows(s.model, t.features);
        // Parameters are counted as semicolons plus one. A reset takes 1 and a 24-bit foreground
        // and background 5 each, 11 in all, so a change of everything passes only when it is split
        // over more than one sequence.
        for (const std::string& p : sgr_parameters(bytes))
            EXPECT_LE(std::count(p.begin(), p.end(), ';') + 1, 10) << t.name << ": ESC[" << p << "m";
        // Only a 24-bit terminal is sent the long form of colours. Without this check the limit
        // could hold merely because the steps had stopped producing a reset followed by a 24-bit
        // foreground.
        if (t.features.colours == ColourDepth::direct) {
            EXPECT_TRUE(reset_with_both) << t.name << ": the longest case came";
        }
    }
}

TEST(TerminalRenderer, DataByte27IsItsGlyph) {
    Session s(terminals[0]);
    // The first present clears the terminal with ESC [ 2 J of its own. It is done before the data
    // is written, so that finding those bytes later can only mean that the data leaked through as
    // a command.
    s.present();
    s.model.move_cursor(5, 5);
    s.model.write("\x1b[2J\x1b[H!");
    std::string bytes = s.present();
    EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
    // The length is in UTF-8 bytes: 4 spaces before column 5, then 3 for an arrow, 3 for [2J, 3
    // for the second arrow and 3 for [H!, 16 together.
    EXPECT_EQ(s.vt.row_text(5).substr(0, 4 + 3 + 3 + 3 + 3), "    \u2190[2J\u2190[H!");
    EXPECT_EQ(s.vt.differences(s.model), "");
}

// The count of SGR sequences (ESC [ ... m) in some bytes.
int colour_changes(const std::string& bytes) {
    int n = 0;
    for (std::size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        // The sequence is taken to end at the first of these letters, so the list must hold each
        // final byte the renderer writes; one that is not listed would let the search run on into
        // the text or the next sequence.
        std::size_t end = bytes.find_first_of("ABCDHJKSTXmhlr", i + 2);
        if (end != std::string::npos && bytes[end] == 'm') ++n;
    }
    return n;
}

TEST(TerminalRenderer, ColoursChangeOnlyWhenACellNeedsOthers) {
    struct Case {
        const char* what;
        std::function<void(TextScreen&)> change;
        int changes;
    };
    const std::vector<Case> cases = {
        {"a run in one colour pair", [](TextScreen& s) { s.write(std::string(40, 'x')); }, 1},
        {"two pairs, then the first again",
         [](TextScreen& s) {
             s.write("aa");
             s.set_text_colour(12);
             s.write("bb");
             s.set_text_colour(7);
             s.write("cc");
         },
         3},
        {"blanks in other foregrounds need no change",
         [](TextScreen& s) {
             s.write("a");
             s.set_text_colour(3);
             s.write(" ");
             s.set_text_colour(9);
             s.write(" ");
             s.set_text_colour(7);
             s.write("b");
         },
         1},
    };
    for (const Case& c : cases) {
        TextScreen model;
        // Written cells stand on background 1 while the untouched rest of the row is black, so
        // leaving the written part always costs one change. That is the one added to the expected
        // count: the two pairs case has 3 changes in its text and 4 in the row.
        model.set_background_colour(1);
        c.change(model);
        std::string bytes = TerminalRenderer(terminals[0].features).present(model);
        // Row 1 as a first present draws it after its clear: the cells
        // written, then the start's blanks on black (one change more).
        std::size_t cleared = bytes.find("\x1b[2J");
        // This has to stop the test and not just note the failure, since substr from npos throws.
        ASSERT_NE(cleared, std::string::npos) << c.what;
        std::string row1 = bytes.substr(cleared, bytes.find("\x1b[2H") - cleared);
        EXPECT_EQ(colour_changes(row1), c.changes + 1) << c.what;
    }
}

TEST(TerminalRenderer, TheSixteenColoursAreTheTerminalsOwn) {
    // VGA numbers blue-green-red, a terminal red-green-blue: VGA's blue (1)
    // is the terminal's colour 4, VGA's brown (6) its yellow (3).
    const int terminal_colour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    Session s(terminals[0]);
    for (int c = 0; c < 16; ++c)
        s.model.set_cell(c + 1, 1, Cell{'#', static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c % 8)});
    s.present();
    for (int c = 0; c < 16; ++c) {
        // The table swaps bits 0 and 2 of the colour number and keeps the bit for blue-green's
        // middle colour, green, and the one for brightness: 3 (011) becomes 6 (110), and 9 (1001)
        // becomes 12 (1100). palette_fg is the terminal's own number.
        EXPECT_EQ(s.vt.cell(c + 1, 1).palette_fg, terminal_colour[c]) << "colour " << c;
        EXPECT_EQ(s.vt.cell(c + 1, 1).palette_bg, terminal_colour[c % 8]) << "colour " << c;
    }
}

TEST(TerminalRenderer, A256ColourTerminalGetsTheNearestOfItsPalette) {
    Session s({"256 colours", {ColourDepth::palette256, true}, 25});
    for (int c = 0; c < 16; ++c)
        s.model.set_cell(c + 1, 1, Cell{'#', static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c % 8)});
    s.present();
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(s.vt.cell(c + 1, 1).palette_fg, palette256_index(static_cast<std::uint8_t>(c))) << "colour " << c;
        EXPECT_EQ(s.vt.cell(c + 1, 1).palette_bg, palette256_index(static_cast<std::uint8_t>(c % 8))) << "colour " << c;
    }
    // The loop takes its expected values from the same function the renderer's colours are judged
    // by, so one value is also pinned as a number. Colour 6 stands in column 7, as columns count
    // from 1.
    EXPECT_EQ(s.vt.cell(7, 1).palette_fg, 130) << "brown is the palette's brown, not its yellow";
}

TEST(TerminalRenderer, AFullBlockIsABlankInItsColour) {
    // A font may leave a gap between full blocks; a blank's background has none.
    struct Case {
        const char* what;
        TerminalFeatures features;
        bool blank; // shown as a blank, else as the block glyph
    };
    const Case cases[] = {
        {"24-bit", {ColourDepth::direct, true}, true},
        {"16 colours with bright backgrounds", {ColourDepth::ansi16, true}, true},
        {"the Linux console: no bright backgrounds", {ColourDepth::ansi16, true, true, false}, false},
    };
    for (const Case& c : cases) {
        Session s({c.what, c.features, 25});
        for (int x = 1; x <= 42; ++x) s.model.set_cell(x, 1, Cell{219, 6, 0}); // the map's brown frame
        s.model.set_cell(1, 2, Cell{219, 9, 0});                                 // light blue: a bright one
        const std::string bytes = s.present();
        EXPECT_EQ(bytes.find("\u2588"), c.blank ? std::string::npos : bytes.find("\u2588")) << c.what;
        EXPECT_EQ(s.vt.cell(1, 1).ch, U' ') << c.what << ": brown is no bright colour";
        // The harness gives bg as a VGA number, so brown is 6 here on the 16-colour terminals too,
        // where palette_bg would be the terminal's own 3.
        EXPECT_EQ(s.vt.cell(1, 1).bg, 6) << c.what;
        EXPECT_EQ(s.vt.cell(1, 2).ch, c.blank ? U' ' : U'\u2588') << c.what;
        // The block's colour 9 has to show either way: as the background when the cell is a blank,
        // as the foreground when the glyph itself is drawn.
        EXPECT_EQ(c.blank ? s.vt.cell(1, 2).bg : s.vt.cell(1, 2).fg, 9) << c.what;
        EXPECT_EQ(s.vt.differences(s.model), "") << c.what;
    }
}

TEST(TerminalRenderer, AMonochromeTerminalShowsTheHighlightInReverseVideo) {
    // star_shapes' menu: white on black, the chosen line black on light grey.
    Session s({"monochrome", {ColourDepth::mono, true}, 25});
    s.model.set_text_colour(15);
    s.model.set_background_colour(0);
    s.model.write("1 - stvorec\r\n");
    s.model.set_text_colour(0);
    s.model.set_background_colour(7);
    s.model.write("2 - prazdny_stvorec   ");
    s.model.set_text_colour(15);
    s.model.set_background_colour(0);
    s.model.write("\r\n3 - obdlznik");
    s.model.set_cell(1, 5, Cell{219, 1, 0}); // a blue block on black: light
    const std::string bytes = s.present();
    // Searching for the bare text is enough, as a cursor position cannot hold it: the row comes
    // first in one and goes no higher than 25.
    EXPECT_EQ(bytes.find("38;"), std::string::npos) << "no colours at all";
    EXPECT_EQ(bytes.find("48;"), std::string::npos);
    // The highlighted text is 19 letters and 3 blanks, 22 columns, and the blanks must be reversed
    // like the letters or the bar would end early.
    for (int x = 1; x <= 22; ++x) {
        EXPECT_TRUE(s.vt.cell(x, 2).reverse) << "the highlight at column " << x;
        EXPECT_FALSE(s.vt.cell(x, 1).reverse) << "row 1 at column " << x;
        EXPECT_FALSE(s.vt.cell(x, 3).reverse) << "row 3 at column " << x;
    }
    EXPECT_EQ(s.vt.row_text(2).substr(0, 19), "2 - prazdny_stvorec");
    EXPECT_TRUE(s.vt.cell(1, 5).reverse);
    EXPECT_EQ(s.vt.cell(1, 5).ch, U' ');
    // Moving the highlight changes the reverse video of the two lines only.
    s.model.move_cursor(1, 2);
    s.model.set_text_colour(15);
    s.model.set_background_colour(0);
    s.model.write("2 - prazdny_stvorec   ");
    s.present();
    EXPECT_FALSE(s.vt.cell(1, 2).reverse);
    EXPECT_FALSE(s.vt.cell(22, 2).reverse) << "the erased end of the line is not reversed";
}

TEST(TerminalRenderer, AnAsciiTerminalGetsLineDrawingAndPlainLetters) {
    // triple_dice's dice box, a title with accents, arrows and a face.
    Session s({"ASCII", {ColourDepth::ansi16, true, false}, 25});
    const std::uint8_t box[] = {218, 196, 196, 191, 179, 201, 205, 187, 200, 188};
    for (std::size_t i = 0; i < sizeof box; ++i) s.model.set_cell(static_cast<int>(i) + 1, 1, Cell{box[i], 7, 0});
    s.model.move_cursor(1, 2);
    s.model.write("Ko\x9a" "ice \x82 \x1b\x18\x02");
    const std::string bytes = s.present();
    for (unsigned char c : bytes) EXPECT_LT(c, 0x80) << "a byte beyond ASCII";
    // Ten box characters of 3 UTF-8 bytes each make the 30 bytes compared.
    EXPECT_EQ(s.vt.row_text(1).substr(0, 30), "\u250c\u2500\u2500\u2510\u2502\u250c\u2500\u2510\u2514\u2518")
        << "box lines, the double ones as single";
    EXPECT_EQ(s.vt.row_text(2).substr(0, 12), "KoUice e <^o");
    // Either the bytes end with the switch back to ASCII, or the last such switch comes after the
    // last switch to line drawing.
    EXPECT_TRUE(bytes.ends_with(std::string("\x1b(B")) || bytes.rfind("\x1b(B") > bytes.rfind("\x1b(0"))
        << "the line-drawing set does not stay in";
    // Later text is plain ASCII again.
    s.model.move_cursor(1, 3);
    // In the DEC line-drawing set q is a horizontal line and x a vertical one, so these two
    // letters would show as lines if that set were still in.
    s.model.write("qx");
    s.present();
    EXPECT_EQ(s.vt.row_text(3).substr(0, 2), "qx");
}

TEST(TerminalRenderer, AScrollMovesTheTerminalInsteadOfRepainting) {
    // A wave of stars: a line at the bottom, then a line end, again and again.
    for (const Terminal& t : terminals) {
        Session s(t);
        for (int y = 1; y <= 25; ++y) {
            s.model.move_cursor(1 + (y * 7) % 70, y);
            s.model.write("*");
        }
        s.model.move_cursor(1, 25);
        s.present();
        for (int line = 0; line < 30; ++line) {
            // The column runs from 1 to 79 and leaves out 80, so the star itself does not reach
            // the right edge and the line end after it is the only thing that scrolls: one row per
            // present.
            s.model.move_cursor(1 + (line * 11) % 79, 25);
            s.model.write("*\r\n");
            // A new renderer knows nothing of the terminal, so its first present is the whole
            // picture drawn anew. The scroll must cost less than a quarter of that, which
            // repainting the rows that moved could not reach.
            std::size_t full = [&] {
                TerminalRenderer fresh(t.features, t.rows);
                return fresh.present(s.model).size();
            }();
            std::size_t bytes = s.present().size();
            EXPECT_EQ(s.vt.differences(s.model), "") << t.name << " line " << line;
            EXPECT_LT(bytes * 4, full) << t.name << " line " << line;
            // Where erasing fills with the background, the row scrolled in need not be written out
            // as blanks, so the limit is a fixed small number and no longer a share of the full
            // picture.
            if (t.features.erase_with_background) {
                EXPECT_LE(bytes, 64u) << t.name << " line " << line;
            }
        }
    }
}

TEST(TerminalRenderer, RedrawsAfterTheTerminalWasDisturbed) {
    struct Case {
        const char* what;
        std::string disturbance;
        bool picture_lost;
    };
    const std::vector<Case> cases = {
        {"another writer moved the cursor and set colours", "\x1b[31;42m\x1b[10;10H", false},
        {"the terminal was cleared and written over", "\x1b[0m\x1b[2J\x1b[Hshell prompt $ ", true},
    };
    for (const Case& c : cases) {
        Session s(terminals[2]);
        s.model.set_text_colour(14);
        s.model.write("obrazok");
        s.present();
        // The bytes go to the terminal behind the renderer's back, so its record is wrong until it
        // is told. Forgetting the pen is enough where the cells are untouched; once the cells are
        // lost, only redraw_all brings them back.
        s.vt.feed(c.disturbance);
        if (c.picture_lost) s.renderer.redraw_all();
        else s.renderer.forget_pen();
        // The new character in column 8 gives the next present something to draw, which comes out
        // in the wrong place or colours if the renderer still trusts its old pen and cursor.
        s.model.write("!");
        s.present();
        EXPECT_EQ(s.vt.differences(s.model), "") << c.what;
        EXPECT_EQ(s.vt.cursor(), std::make_pair(s.model.cursor_x(), s.model.cursor_y())) << c.what;
    }
}

TEST(TerminalRenderer, PlainRowsShowThePictureLineByLine) {
    TextScreen model;
    model.set_background_colour(3);
    model.set_text_colour(14);
    model.clear_screen();
    model.write("prvy riadok\r\n\x1b[0m druhy");
    model.place_cursor(1, 25);
    model.set_cell(80, 25, Cell{219, 4, 2});
    // Thirty rows leave room for the line end after row 25, which takes the cursor to row 26. On a
    // terminal of 25 rows that line end would scroll the first row away.
    VirtualTerminal vt(30, 80);
    vt.feed(plain_rows(model, {ColourDepth::direct, false}));
    EXPECT_EQ(vt.differences(model), "");
    EXPECT_EQ(vt.cursor(), std::make_pair(1, 26));
    EXPECT_EQ(vt.cell(1, 26).bg, -1); // the colours are reset at each line's end
}

// The characters some bytes print: every escape sequence and control code left out.
std::string printed(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps bytes above 127 from being negative where char is signed; they would then
        // count as control codes and be dropped.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
        } else if (c >= 32) {
            out += bytes[i];
        }
    }
    return out;
}

TEST(TerminalRenderer, APresentDrawsOnlyWhatDiffersFromWhatTheTerminalShows) {
    struct Case {
        const char* what;
        std::function<void(TextScreen&)> change;
        std::string printed;
    };
    const std::string blank_row(80, ' ');
    const std::vector<Case> cases = {
        {"nothing written", [](TextScreen&) {}, ""},
        {"the same characters again", [](TextScreen& s) { s.move_cursor(1, 1); s.write("top"); }, ""},
        {"one new character", [](TextScreen& s) { s.move_cursor(2, 1); s.write("X"); }, "X"},
        {"changed and changed back", [](TextScreen& s) { s.move_cursor(1, 1); s.write("T\bt"); }, ""},
        {"a scroll: only the row scrolled in", [](TextScreen& s) { s.move_cursor(1, 25); s.write("\n"); }, blank_row},
        {"a scroll and a write on the new row",
         [](TextScreen& s) { s.move_cursor(1, 25); s.write("\nq"); }, "q" + blank_row.substr(1)},
        {"a write over the row the scroll moved up: the one new letter",
         [](TextScreen& s) {
             // The scroll carries "low" from row 25 to row 24, and "lew" over it differs in the
             // middle letter only. The expected text is therefore one e, then the 80 blanks of the
             // new row 25, which this terminal without background erase gets written out.
             s.move_cursor(1, 25);
             s.write("\n");
             s.move_cursor(1, 24);
             s.write("lew");
         },
         "e" + blank_row},
    };
    for (const auto& c : cases) {
        Session s(terminals[0]);
        s.model.write("top");
        s.model.move_cursor(1, 25);
        s.model.write("low");
        s.present();
        c.change(s.model);
        EXPECT_EQ(printed(s.present()), c.printed) << c.what;
        EXPECT_EQ(s.vt.differences(s.model), "") << c.what;
    }
}

TEST(TerminalRenderer, TheCursorTakesTheShortestMove) {
    struct Case {
        int to_x, to_y;
        std::size_t at_most; // bytes
    };
    // All moves start from column 10 of row 5. The limits are the lengths of the shortest forms:
    // ESC [ C is 3 bytes, ESC [ 2 B is 4, ESC [ H is 3, and ESC [ 20 ; 70 H is 8.
    const std::vector<Case> cases = {
        {11, 5, 3},  // one to the right
        {8, 5, 2},   // two to the left: backspaces
        {1, 5, 1},   // the line's start: a carriage return
        {10, 4, 3},  // one up
        {10, 7, 4},  // two down
        {1, 6, 4},   // the next line's start
        {70, 20, 8}, // far away: the absolute position
        {1, 1, 3},   // home
    };
    for (const Case& c : cases) {
        Session s(terminals[0]);
        s.model.move_cursor(10, 5);
        s.present();
        s.model.move_cursor(c.to_x, c.to_y);
        const std::string bytes = s.present();
        EXPECT_LE(bytes.size(), c.at_most) << c.to_x << "," << c.to_y << ": " << ::testing::PrintToString(bytes);
        EXPECT_EQ(s.vt.cursor(), std::make_pair(c.to_x, c.to_y)) << ::testing::PrintToString(bytes);
    }
}

TEST(TerminalRenderer, APresentOfAFewCellsIsNotWrappedAndCostsFewBytes) {
    struct Case {
        const char* what;
        std::function<void(TextScreen&)> change;
        bool wrapped;
        std::size_t at_most; // bytes
    };
    const std::vector<Case> cases = {
        {"a revealed cell next to the last",
         [](TextScreen& s) {
             s.move_cursor(12, 8);
             s.write("7");
         },
         false, 8},
        {"a cell in a new colour one row up",
         [](TextScreen& s) {
             s.move_cursor(11, 7);
             s.set_text_colour(14);
             s.write("7");
         },
         false, 12},
        {"two rows changed", [](TextScreen& s) { s.move_cursor(1, 1); s.write("ab"); s.move_cursor(1, 2); s.write("cd"); }, true, 64},
        {"a whole row", [](TextScreen& s) { s.move_cursor(1, 3); s.write(std::string(40, '#')); }, true, 80},
    };
    for (const Case& c : cases) {
        Session s(terminals[0]);
        s.model.move_cursor(10, 8);
        s.model.write("7");
        s.present();
        c.change(s.model);
        const std::string bytes = s.present();
        // The two sequences turn synchronized output on and off, so that a terminal which knows
        // them shows the present in one piece. They take 8 bytes each, and the 16 together are
        // more than either unwrapped case may use in all.
        EXPECT_EQ(bytes.starts_with("\x1b[?2026h") && bytes.ends_with("\x1b[?2026l"), c.wrapped) << c.what;
        EXPECT_LE(bytes.size(), c.at_most) << c.what << ": " << ::testing::PrintToString(bytes);
        EXPECT_EQ(s.vt.differences(s.model), "") << c.what;
    }
}

TEST(TerminalRenderer, ALineWrittenAtTheBottomAndScrolledIsWrittenOnce) {
    // star_wave's line: a star at the bottom, then the line's end.
    for (int terminal_rows : {25, 50}) {
        Session s({"16 colours with erase", {ColourDepth::ansi16, true}, terminal_rows});
        s.model.move_cursor(1, 25);
        s.present();
        for (int line = 0; line < 40; ++line) {
            s.model.set_text_colour(1 + line % 15);
            // This writes (line * 7) % 70 blanks, from none to 63, so the star stands in columns 1
            // to 64. The limit of under 16 bytes for a present then holds only if the renderer
            // moves over the blanks and does not print them.
            for (int x = 1; x < 1 + (line * 7) % 70; ++x) s.model.write(" ");
            s.model.write("*\r\n");
            const std::string bytes = s.present();
            // The first scroll on the taller terminal also sets the scroll region.
            EXPECT_LT(bytes.size(), line == 0 ? 24u : 16u)
                << terminal_rows << " rows, line " << line << ": " << ::testing::PrintToString(bytes);
            EXPECT_EQ(s.vt.differences(s.model), "") << terminal_rows << " rows, line " << line;
        }
        // The scroll region a taller terminal needs stays set until released.
        EXPECT_EQ(s.renderer.release(), terminal_rows == 25 ? "" : "\x1b[r") << terminal_rows;
        // Releasing forgets the region, so a second call has nothing left to undo.
        EXPECT_EQ(s.renderer.release(), "");
    }
}

TEST(TerminalRenderer, BellsOfOnePresentRingOnce) {
    Session s(terminals[0]);
    // The first present draws the whole screen; with that out of the way, the next one can be
    // compared with the bell alone.
    s.present();
    s.model.write("\a\a");
    EXPECT_EQ(s.present(), "\a");
    EXPECT_EQ(s.vt.bells(), 1);
    EXPECT_EQ(s.present(), "");
    s.model.write("\a");
    s.present();
    EXPECT_EQ(s.vt.bells(), 2);
}

TEST(TerminalRenderer, ARedrawShowsTheLastPresentAgain) {
    Session s(terminals[2]);
    EXPECT_EQ(s.renderer.redraw(), "") << "nothing was shown yet";
    s.model.set_text_colour(14);
    s.model.set_background_colour(1);
    s.model.write("obrazok");
    s.model.move_cursor(20, 7);
    s.present();
    // This text reaches the model but no present, so the redraw, which is not given the model,
    // must leave it out.
    s.model.write("not shown yet");
    s.vt.feed("\x1b[0m\x1b[2J\x1b[Hshell prompt $ ");
    // The picture as of the last present is built again in a model of its own, since the session's
    // model has moved on. Its cursor is not at 20,7; the cursor is compared separately below.
    const TextScreen shown = [] {
        TextScreen t;
        t.set_text_colour(14);
        t.set_background_colour(1);
        t.write("obrazok");
        return t;
    }();
    s.vt.feed(s.renderer.redraw());
    EXPECT_EQ(s.vt.differences(shown), "");
    EXPECT_EQ(s.vt.cursor(), std::make_pair(20, 7));
    // The redraw must leave the renderer's record matching the terminal, so that this present adds
    // just the text held back and the picture comes out whole.
    s.present();
    EXPECT_EQ(s.vt.differences(s.model), "") << "and the next present goes on from there";
}

} // namespace
} // namespace screen
