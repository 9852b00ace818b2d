// The renderer's bytes read back by a terminal in memory: after every
// present the terminal must show the model (glyph and colours of every
// cell, the cursor), on terminals with and without 24-bit colour and
// background erase, as tall as the picture and taller.
#include "screen/terminal_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/vterm_harness.h"

namespace screen {
namespace {

using harness::VirtualTerminal;

// One kind of terminal to test against. The same height goes to the renderer and to the terminal
// in memory, so both agree on whether there are rows below the picture.
struct Terminal {
    const char* name;
    TerminalFeatures features;
    int rows;
};

// Tests below also pick from this list by index: [0] must stay the 16-colour terminal of 25 rows
// and [2] a 24-bit one, so add new kinds at the end.
const std::vector<Terminal> terminals = {
    {"16 colours, 25 rows", {false, false}, 25},
    {"16 colours with erase, 25 rows", {false, true}, 25},
    {"24-bit, 25 rows", {true, false}, 25},
    {"24-bit with erase, 40 rows", {true, true}, 40},
    {"16 colours, 30 rows", {false, false}, 30},
};

// A model, the renderer and the terminal it writes to.
struct Session {
    explicit Session(const Terminal& t) : renderer(t.features, t.rows), vt(t.rows, 80) {}
    // Plays the caller's part of a present: the bytes reach the terminal first, then the model is
    // marked, so the next present starts from what the terminal shows.
    std::string present() {
        std::string bytes = renderer.present(model);
        vt.feed(bytes);
        model.mark_presented();
        return bytes;
    }
    TextScreen model;
    TerminalRenderer renderer;
    VirtualTerminal vt;
};

// One change to the model, made on top of whatever the earlier steps left there.
struct Step {
    const char* what;
    std::function<void(TextScreen&)> change;
};

// The order matters: all steps run on one session, so cells, colours and cursor carry over. A step
// put in between can change what later ones test.
const std::vector<Step> steps = {
    {"the start", [](TextScreen&) {}},
    {"text in colours, wrapping at column 80",
     [](TextScreen& s) {
         s.move_cursor(3, 2);
         s.set_text_colour(14);
         s.set_background_colour(1);
         s.write("Ostrov 1");
         // 21 characters from column 70: the first 11 fill row 5 up to column 80, the other 10 go
         // on at row 6. The grey text then follows from column 11.
         s.move_cursor(70, 5);
         s.set_text_colour(12);
         s.set_background_colour(4);
         s.write("koniec riadku a dalej");
         s.set_text_colour(8);
         s.set_background_colour(7);
         s.write(" sive");
     }},
    {"every code page 437 glyph in every colour",
     [](TextScreen& s) {
         // Four rows of 64 codes, from row 8 down. Code 200, for example, lands at column 9, row
         // 11, in colour 8 on 4. Each of the 128 colour pairs occurs twice.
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
         // Sent through raw, these bytes would set a title, clear the screen, change colours or
         // reset the terminal. The literal is split after \x9b and \x1b because a hex escape would
         // otherwise take the following 5A or c as more of its digits.
         s.write("\x1b]0;titul\x07\x1b[2J\x1b[31mX\x9b" "5A\x1b" "c\x0e\x0f\x1b(0qq");
     }},
    {"a few cells changed apart on one row",
     [](TextScreen& s) {
         // Gaps of one, two and many unchanged cells, neighbours that touch, and the last column,
         // where a terminal holds back its wrap.
         for (int x : {10, 12, 15, 30, 31, 79, 80}) s.set_cell(x, 3, Cell{'#', 10, 2});
     }},
    {"a long run of blanks in a background",
     [](TextScreen& s) {
         s.move_cursor(11, 20);
         s.set_background_colour(2);
         // The blanks cover columns 11 to 70. The ten cells to their right keep another
         // background, so erasing to the end of the line alone would colour too much.
         s.write(std::string(60, ' '));
         s.set_background_colour(0);
     }},
    {"the cursor moved, nothing else", [](TextScreen& s) { s.move_cursor(40, 12); }},
    {"a scroll by one row",
     [](TextScreen& s) {
         s.move_cursor(1, 25);
         s.set_text_colour(11);
         // The line end on row 25 is what scrolls the picture.
         s.write("posledny riadok\r\n");
     }},
    {"a scroll by three rows, text on the new rows",
     [](TextScreen& s) {
         s.set_background_colour(5);
         // The cursor still stands on row 25 from the step before, so each of the three line ends
         // scrolls once before the next word is written.
         s.write("jeden\r\ndva\r\ntri\r\nstyri");
     }},
    {"the bottom-right cell scrolls",
     [](TextScreen& s) {
         s.move_cursor(80, 25);
         s.write("Z");
     }},
    {"a scroll by more than the screen",
     [](TextScreen& s) {
         // 30 line ends within one present exceed the 25 rows, so no row of the old picture is
         // left to be moved.
         for (int i = 0; i < 30; ++i) s.write("riadok\r\n");
     }},
    {"cleared in blue",
     [](TextScreen& s) {
         // Set before the clear, so that the whole screen is filled with blue and not only the
         // text.
         s.set_background_colour(1);
         s.set_text_colour(15);
         s.clear_screen();
         s.write("modra");
     }},
};

TEST(TerminalRenderer, TheTerminalShowsTheModelAfterEveryPresent) {
    for (const Terminal& t : terminals) {
        Session s(t);
        for (const Step& step : steps) {
            step.change(s.model);
            s.present();
            EXPECT_EQ(s.vt.differences(s.model), "") << t.name << ": " << step.what;
            EXPECT_EQ(s.vt.cursor(), std::make_pair(s.model.cursor_x(), s.model.cursor_y()))
                << t.name << ": " << step.what;
            // Asks the renderer directly, past Session::present: with the model just marked and
            // nothing changed, not even a cursor move or a colour may be sent.
            EXPECT_EQ(s.renderer.present(s.model), "") << t.name << ": " << step.what << ", presented again";
        }
        // Nothing is drawn below the picture, and nothing is wiped by an alternate screen.
        for (int y = 26; y <= t.rows; ++y)
            for (int x = 1; x <= 80; ++x) {
                // Runs only for the terminals of 30 and 40 rows. A scroll that moved the whole
                // terminal instead of the picture would leave text or a background here.
                EXPECT_EQ(s.vt.cell(x, y).ch, U' ') << t.name << " row " << y;
                EXPECT_EQ(s.vt.cell(x, y).bg, -1) << t.name << " row " << y;
            }
        EXPECT_FALSE(s.vt.alternate_screen_used()) << t.name;
    }
}

TEST(TerminalRenderer, DataByte27IsItsGlyph) {
    Session s(terminals[0]);
    // The first present clears the terminal itself; it has to be out of the way before the search
    // for a clear below means anything.
    s.present();
    s.model.move_cursor(5, 5);
    s.model.write("\x1b[2J\x1b[H!");
    std::string bytes = s.present();
    EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
    // The arrow of code 27 takes three bytes in UTF-8, hence 16 bytes: four blanks, then arrow,
    // "[2J", arrow, "[H!".
    EXPECT_EQ(s.vt.row_text(5).substr(0, 4 + 3 + 3 + 3 + 3), "    \u2190[2J\u2190[H!");
    EXPECT_EQ(s.vt.differences(s.model), "");
}

// The count of SGR sequences (ESC [ ... m) in some bytes.
int colour_changes(const std::string& bytes) {
    int n = 0;
    for (std::size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        // Parameters hold none of these letters, so the first one found ends the sequence: in ESC
        // [0;31m it is the m, which counts, in ESC [2H the H, which doesn't. A sequence setting
        // both colours counts once.
        std::size_t end = bytes.find_first_of("ABCDHJKSTXmhlr", i + 2);
        if (end != std::string::npos && bytes[end] == 'm') ++n;
    }
    return n;
}

// A first present on a fresh renderer, whose colours are still unknown, so the first cell always
// costs one change.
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
             // A blank shows only its background. The pen can stay at 7 on 1 through both blanks,
             // and the b needs no change either.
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
        model.set_background_colour(1);
        c.change(model);
        std::string bytes = TerminalRenderer(terminals[0].features).present(model);
        // Row 1 as a first present draws it after its clear: the cells
        // written, then the start's blanks on black (one change more).
        std::size_t cleared = bytes.find("\x1b[2J");
        // Must stop the test here: substr below would throw on a position that was not found.
        ASSERT_NE(cleared, std::string::npos) << c.what;
        // Row 1 ends where the cursor is sent to row 2. For the case with two pairs this piece
        // holds 7, 12 and 7 on blue, then the black: four changes.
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
        // The table swaps the lowest and the third bit and keeps the bright one: 9 (1001) becomes
        // 12 (1100). Backgrounds run only to 7, so cell 10 has 12 on 4.
        EXPECT_EQ(s.vt.cell(c + 1, 1).palette_fg, terminal_colour[c]) << "colour " << c;
        EXPECT_EQ(s.vt.cell(c + 1, 1).palette_bg, terminal_colour[c % 8]) << "colour " << c;
    }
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
        // 30 lines outlast the 25 rows, so every star of the first picture scrolls out. Columns
        // stay within 1 to 79: a star in column 80 would bring the wrap into play.
        for (int line = 0; line < 30; ++line) {
            s.model.move_cursor(1 + (line * 11) % 79, 25);
            s.model.write("*\r\n");
            // The price of drawing everything, measured before the model is marked presented. The
            // fresh renderer only reads the model, so the session's present still finds the
            // changes.
            std::size_t full = [&] {
                TerminalRenderer fresh(t.features, t.rows);
                return fresh.present(s.model).size();
            }();
            std::size_t bytes = s.present().size();
            EXPECT_EQ(s.vt.differences(s.model), "") << t.name << " line " << line;
            EXPECT_LT(bytes * 4, full) << t.name << " line " << line;
            // The tight limit is asked only where an erase fills with the current background; the
            // others have just the quarter of a full drawing.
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
        // Goes to the terminal behind the renderer's back. The first disturbance leaves every cell
        // intact, so forgetting the pen is enough; the second destroys the picture.
        s.vt.feed(c.disturbance);
        if (c.picture_lost) s.renderer.redraw_all();
        else s.renderer.forget_pen();
        // Gives the present a cell to draw. A renderer trusting its old pen would put it at row
        // 10, column 10, in red on green.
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
    // A filled last column before the final CR LF: a wrap there must not add an empty line.
    model.set_cell(80, 25, Cell{219, 4, 2});
    // Taller than the picture, because the 25th line end would scroll row 1 away on a terminal of
    // 25 rows.
    VirtualTerminal vt(30, 80);
    vt.feed(plain_rows(model, {true, false}));
    EXPECT_EQ(vt.differences(model), "");
    EXPECT_EQ(vt.cursor(), std::make_pair(1, 26));
    EXPECT_EQ(vt.cell(1, 26).bg, -1); // the colours are reset at each line's end
}

TEST(PauseStart, APauseRightAfterAnotherCountsFromItsDeadline) {
    struct Case {
        const char* what;
        std::int64_t start_ms;
        std::optional<std::int64_t> previous_deadline_ms;
        std::int64_t lateness_us;
        std::int64_t starts_ms;
    };
    const Case cases[] = {
        {"the first pause starts at its call", 1000, std::nullopt, 0, 1000},
        {"woken 0.3 ms late, called in the same millisecond", 1200, 1200, 300, 1200},
        {"woken 1.4 ms late: the 2 ms it took are made up", 1202, 1200, 1400, 1200},
        {"work of its own after the wake-up still counts", 1205, 1200, 1400, 1205},
        {"a key read in between: from its call", 9000, 1200, 300, 9000},
        {"woken half a minute late (a stop): not made up", 31200, 1200, 30'000'000, 31200},
        {"a time read before the last pause ended: from its call", 1100, 1200, 300, 1100},
    };
    // A wake-up 1.4 ms after 1200 is at 1201.4, so a call read as 1202 still counts from 1200,
    // while 1205 is past it. At 31200 the call fits the lateness, and only pause_chain_limit_ms
    // refuses it.
    for (const Case& c : cases)
        EXPECT_EQ(pause_start_ms(c.start_ms, c.previous_deadline_ms, c.lateness_us), c.starts_ms) << c.what;
}

TEST(BusyPollWait, ACostlyLoopIdlesLongerACheapOneAsAsked) {
    struct Case {
        const char* what;
        int asked_ms;
        std::int64_t work_us;
        int wait_ms;
    };
    const Case cases[] = {
        {"a look only never waits", 0, 500, 0},
        {"a loop that only polls keeps the millisecond", 1, 5, 1},
        {"50 us of work between polls: 5 ms, a hundredth of the core", 1, 50, 5},
        {"the same picture drawn again for 400 us: the limit", 1, 400, busy_idle_limit_ms},
        {"the clock stepped back: as asked", 1, -20, 1},
        {"a longer wait asked is kept", 40, 5000, 40},
    };
    // A hundred times the work is the aim: 50 us give 5 ms, and 400 us would give 40 but stop at
    // 32. The limit caps only what is added, so 40 ms asked stay 40.
    for (const Case& c : cases) EXPECT_EQ(busy_poll_wait_ms(c.asked_ms, c.work_us), c.wait_ms) << c.what;
}

} // namespace
} // namespace screen
