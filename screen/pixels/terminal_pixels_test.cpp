// The graphics screen in the terminal: what each kind of output writes and
// when (only a changed picture, or any picture after the terminal changed,
// a redraw of sixels as a first draw there),
// our sixels read back at the size the terminal has room for with exactly
// the picture's colours, symbols read back by a terminal in memory with
// the chart's text as characters and in the colours the text screen has,
// and the whole backend on a pseudo-terminal: a key typed while graphics
// opens is kept when the terminal answers no question, and the picture is
// drawn again after a resize and stays after the end.
#include "screen/pixels/terminal_pixels.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "screen/console/console.h"
#include "screen/console/run.h"
#include "screen/core/sequences.h"
#include "screen/pixels/picture_layout.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/symbols.h"
#include "screen/terminal/judge.h"
#include "screen/terminal/renderer.h"
#include "screen/terminal/terminal_backend.h"
#include "screen/testing/sixel_reader.h"
#include "screen/testing/vterm_harness.h"

namespace screen {
namespace {

// A terminal that keeps what a view writes, of the traits a test gives it.
class FakeTerminal final : public PixelTerminal {
public:
    explicit FakeTerminal(TerminalTraits traits) : traits_(traits) {}
    void write(std::string_view bytes) override { written_ += bytes; }
    const TerminalTraits& traits() const override { return traits_; }
    // As the terminal backend sets them, by the renderer's rules.
    void set_colours(std::string& out, Pen& pen, const Cell& cell) const override {
        const TerminalFeatures f = renderer_features(traits_);
        append_pen(out, pen, shown_cell(cell, f), f);
    }
    TerminalTraits& change() { return traits_; }
    std::string take() {
        std::string out;
        out.swap(written_);
        return out;
    }

private:
    TerminalTraits traits_;
    std::string written_;
};

TerminalTraits terminal(int columns, int rows, int cell_width, int cell_height) {
    TerminalTraits t;
    t.columns = columns;
    t.rows = rows;
    t.cell_width = cell_width;
    t.cell_height = cell_height;
    t.answered = true;
    t.colours = ColourDepth::direct;
    t.symbols = SymbolSet::quadrants;
    return t;
}

core::Settings pixels(const char* kind) {
    core::Settings s;
    s.pixels = kind;
    s.term = "xterm-256color";
    s.locale = "C.UTF-8";
    return s;
}

// A chart-like picture: a title, a bar with its number, a slice.
Framebuffer chart() {
    Framebuffer fb;
    fb.draw_text_at(290, 20, "Rozlohy ostrovov");
    fb.set_fill(1, 5);
    fb.fill_bar(111, 80, 148, 479);
    fb.draw_text_at(122, 70, "37");
    fb.set_fill(1, 6);
    fb.fill_bar(400, 300, 520, 479);
    fb.set_fill(1, 11);
    fb.fill_pie_slice(500, 140, 0, 204, 100);
    return fb;
}

bool contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

TEST(TerminalView, EachKindOfOutputWritesOnlyWhenThePictureOrTheTerminalChanged) {
    struct Kind {
        const char* name;
        std::string starts_image; // what the picture shows itself by
    };
    const Kind kinds[] = {{"sixel", "\x1bP"}, {"kitty", "\x1b_Ga=T"}, {"symbols", "Rozlohy ostrovov"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        FakeTerminal t(terminal(80, 25, 9, 19));
        auto view = open_terminal_pixels(pixels(k.name), t);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->has_own_keys());
        EXPECT_TRUE(view->covers_text()) << "80x25 has no room for both";
        Framebuffer fb = chart();
        view->show(fb);
        const std::string first = t.take();
        EXPECT_TRUE(contains(first, k.starts_image));
        EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u) << "a present is one synchronized update";
        EXPECT_TRUE(first.ends_with("\x1b[?2026l"));
        EXPECT_EQ(first.find('\n'), std::string::npos) << "no bare line feed moves the picture";

        // The same picture drawn again writes nothing; a change writes again.
        fb.draw_text_at(290, 20, "Rozlohy ostrovov");
        view->show(fb);
        EXPECT_EQ(t.take(), "");
        fb.set_pixel(0, 0, 14);
        view->show(fb);
        EXPECT_TRUE(contains(t.take(), k.starts_image));
        // The terminal lost the picture: the same framebuffer is drawn whole.
        view->terminal_changed();
        view->show(fb);
        EXPECT_TRUE(contains(t.take(), k.starts_image));
        view->finish();
        EXPECT_EQ(t.take(), "\x1b[0m\x1b[25;1H\x1b[J")
            << "the cursor goes below the picture, on the last row, the terminal's own colours from there";
    }
}

// The bytes without kitty's image commands, which the terminal in memory
// does not take (it would print them).
std::string without_kitty_images(std::string bytes) {
    for (std::size_t at; (at = bytes.find("\x1b_G")) != std::string::npos;)
        bytes.erase(at, bytes.find("\x1b\\", at) + 2 - at);
    return bytes;
}

TEST(TerminalView, AroundThePictureTheScreensBlackAndAtTheEndTheTerminalsOwnBelowIt) {
    // The terminal showed its own colours before: a shell's text, a row
    // the shell painted. The graphics screen is black edge to edge.
    struct Case {
        const char* kind;
        int rows;
        bool erases_in_colour;
    };
    const Case cases[] = {
        {"sixel", 25, true}, {"sixel", 25, false}, {"kitty", 25, true},     {"symbols", 25, true},
        {"symbols", 25, false}, {"sixel", 52, true}, {"symbols", 56, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.kind) + " in 80x" + std::to_string(c.rows) +
                                 (c.erases_in_colour ? ", erasing in colour" : ", blanks written");
        TerminalTraits traits = terminal(80, c.rows, 9, 19);
        traits.erases_in_colour = c.erases_in_colour;
        FakeTerminal t(traits);
        auto view = open_terminal_pixels(pixels(c.kind), t);
        harness::VirtualTerminal vt(c.rows, 80);
        for (int y = 1; y <= c.rows; ++y) vt.feed(sequences::cursor_to(y, 1) + "$ ls\x1b[47m  \x1b[0m");
        view->show(chart());
        const std::string shown = t.take();
        vt.feed(without_kitty_images(shown));
        EXPECT_EQ(contains(shown, "\x1b[J") || contains(shown, "X\x1b") || contains(shown, "\x1b[K"), c.erases_in_colour)
            << what << ": erased only where the terminal erases in colour";
        const pixels::PictureLayout l = std::string(c.kind) == "symbols"
                                    ? pixels::lay_out_symbols(traits, pixels::dots_across(traits.symbols),
                                                              pixels::dots_down(traits.symbols))
                                    : pixels::lay_out_image(traits);
        const bool image = std::string(c.kind) != "symbols";
        const auto in_picture = [&](int x, int y) {
            return y >= l.top_row && y < l.top_row + l.rows && x >= l.left_column && x < l.left_column + l.columns;
        };
        int wrong = 0;
        for (int y = 1; y <= c.rows; ++y)
            for (int x = 1; x <= 80; ++x) {
                const harness::ShownCell cell = vt.cell(x, y);
                if (y < l.top_row) { // the text screen's rows above a picture below them: left alone
                    wrong += x == 1 && cell.ch != U'$';
                    continue;
                }
                if (!image && in_picture(x, y)) continue;
                wrong += cell.bg != 0 || (!in_picture(x, y) && cell.ch != U' ');
            }
        EXPECT_EQ(wrong, 0) << what << ": cells not in the screen's black";
        EXPECT_EQ(l.left_column, 1 + (80 - l.columns) / 2) << what << ": the picture in the middle";

        view->finish();
        vt.feed(t.take());
        EXPECT_EQ(vt.cursor(), std::make_pair(1, l.top_row + l.rows)) << what;
        for (int y = l.top_row + l.rows; y <= c.rows; ++y)
            for (int x = 1; x <= 80; ++x)
                if (vt.cell(x, y).bg != -1 || vt.cell(x, y).ch != U' ') ++wrong;
        EXPECT_EQ(wrong, 0) << what << ": below the last picture, not the terminal's own colours";
        if (!image && l.left_column > 1) {
            EXPECT_EQ(vt.cell(l.left_column - 1, l.top_row).bg, 0) << what << ": the picture's black stays beside it";
        }
    }
}

TEST(TerminalView, OurSixelsShowThePictureWholeInTheRoomTheTerminalHas) {
    struct Case {
        const char* what;
        TerminalTraits terminal;
        bool mlterm;
        int top_row, width, height;
    };
    const Case cases[] = {
        {"xterm 80x25, 11x19", terminal(80, 25, 11, 19), false, 1, 608, 456},
        {"mlterm 80x25, 10x19", terminal(80, 25, 10, 19), true, 1, 608, 456},
        {"xterm 80x52, 9x19: below the text", terminal(80, 52, 9, 19), false, 26, 640, 480},
        {"xterm 180x60, 9x19: twice the size", terminal(180, 60, 9, 19), false, 1, 1280, 960},
    };
    const Framebuffer fb = chart();
    for (const Case& c : cases) {
        TerminalTraits traits = c.terminal;
        traits.mlterm = c.mlterm;
        FakeTerminal t(traits);
        auto view = open_terminal_pixels(pixels("sixel"), t);
        view->show(fb);
        const std::string out = t.take();
        const std::string place = sequences::cursor_to(c.top_row, pixels::lay_out_image(traits).left_column);
        ASSERT_TRUE(contains(out, place + "\x1bP")) << c.what;
        const std::size_t from = out.find("\x1bP"), to = out.find("\x1b\\", from);
        const auto image = pixels::testing::read_sixel(out.substr(from, to + 2 - from));
        ASSERT_TRUE(image.has_value()) << c.what;
        EXPECT_TRUE(image->problems.empty()) << c.what;
        EXPECT_EQ(image->width, c.width) << c.what;
        EXPECT_EQ(image->height, c.height) << c.what;
        std::string why;
        const auto shown = pixels::testing::vga_picture(*image, &why);
        ASSERT_TRUE(shown.has_value()) << c.what << ": " << why;
        EXPECT_TRUE(*shown == pixels::scale_picture(pixels::picture_of(fb), c.width, c.height)) << c.what;
        // Exactly the picture's five colours (black, white, magenta, brown, light cyan), each once.
        EXPECT_EQ(image->registers.size(), 5u) << c.what;
        for (const auto& [number, reg] : image->registers) EXPECT_EQ(reg.form, c.mlterm ? 3 : 2) << c.what;
        EXPECT_EQ(image->registers.count(7), 0u) << "no register for a colour the picture lacks";
    }
}

TEST(TerminalView, SymbolsShowTheChartAndItsTextInATerminal) {
    struct Case {
        const char* what;
        SymbolSet symbols;
    };
    const Case cases[] = {{"half blocks", SymbolSet::half}, {"quadrants", SymbolSet::quadrants},
                          {"sextants", SymbolSet::sextants}};
    for (const Case& c : cases) {
        TerminalTraits traits = terminal(80, 25, 8, 16);
        traits.symbols = c.symbols;
        FakeTerminal t(traits);
        auto view = open_terminal_pixels(pixels("symbols"), t);
        view->show(chart());
        harness::VirtualTerminal vt(25, 80);
        vt.feed(t.take());
        // 64x24 cells of 10x20 pixels of the screen, from column 9.
        const auto fill = [&](int x, int y) {
            const harness::ShownCell cell = vt.cell(x / 10 + 9, y / 20 + 1);
            return cell.ch == U' ' ? cell.bg : -3;
        };
        EXPECT_EQ(fill(130, 300), 5) << c.what << ": the bar";
        EXPECT_EQ(fill(460, 400), 6) << c.what << ": the brown bar";
        EXPECT_EQ(fill(300, 300), 0) << c.what << ": the black between";
        EXPECT_TRUE(vt.shows("Rozlohy ostrovov")) << c.what << ": the title as text";
        EXPECT_TRUE(vt.shows("37")) << c.what << ": the bar's number as text";
        for (int y = 1; y <= 25; ++y)
            for (int x : {1, 8, 73, 80}) EXPECT_EQ(vt.cell(x, y).ch, U' ') << c.what << ": nothing beside the picture";
    }
}

// The top row of dots a terminal row of symbols shows, read back from its
// glyphs and colours: true where a dot is lit (not black).
std::vector<bool> top_dots(const harness::VirtualTerminal& vt, int row, SymbolSet set) {
    const int across = pixels::dots_across(set);
    std::vector<bool> dots;
    for (int x = 1; x <= vt.columns(); ++x) {
        const harness::ShownCell cell = vt.cell(x, row);
        unsigned pattern = 0;
        for (unsigned p = 0; p < 64; ++p)
            if (pixels::symbol_glyph(set, p) == cell.ch) {
                pattern = p;
                break;
            }
        for (int i = 0; i < across; ++i)
            dots.push_back(cell.ch == U' ' ? cell.bg > 0 : ((pattern >> i) & 1) ? cell.fg > 0 : cell.bg > 0);
    }
    return dots;
}

int runs_of(const std::vector<bool>& dots) {
    int runs = 0;
    for (std::size_t i = 0; i < dots.size(); ++i) runs += dots[i] && (i == 0 || !dots[i - 1]);
    return runs;
}

TEST(TerminalView, LineArtStaysLinesInSymbols) {
    // lake_areas' arches: half circles 20 pixels apart, one pixel wide.
    Framebuffer fb;
    for (int r = 200; r >= 20; r -= 20) fb.draw_arc(320, 240, 0, 180, r);
    for (SymbolSet set : {SymbolSet::half, SymbolSet::quadrants, SymbolSet::sextants}) {
        TerminalTraits traits = terminal(80, 25, 8, 16);
        traits.symbols = set;
        FakeTerminal t(traits);
        auto view = open_terminal_pixels(pixels("symbols"), t);
        view->show(fb);
        harness::VirtualTerminal vt(25, 80);
        vt.feed(t.take());
        // Along the dots at the top of the row that shows the pixels from
        // 220 on, just above the arches' foot, each arch but the smallest
        // is crossed twice, 20 pixels or more from the next: 19 crossings,
        // each apart from the next in dots of 5 pixels; in the half
        // blocks' dots of 10 pixels a few of them meet.
        const int row = 220 * 24 / 480 + 1;
        const int runs = runs_of(top_dots(vt, row, set));
        if (set == SymbolSet::half) {
            EXPECT_GE(runs, 15) << vt.row_text(row);
        } else {
            EXPECT_EQ(runs, 19) << static_cast<int>(set) << ": " << vt.row_text(row);
        }
        // The outermost arch reaches the picture's top rows: no dot of it is lost.
        EXPECT_NE(vt.row_text(24 * 40 / 480 + 1).find_first_not_of(' '), std::string::npos) << static_cast<int>(set);
    }
}

TEST(TerminalView, AFontWithoutTheSymbolsStillShowsTheLines) {
    // lake_areas' arches in half blocks, in an xterm whose font has no
    // block elements: it draws a cell's background and no glyph. Every cell
    // that holds a lit dot must still show light.
    Framebuffer fb;
    for (int r = 200; r >= 20; r -= 20) fb.draw_arc(320, 240, 0, 180, r);
    for (bool may_lack : {false, true}) {
        TerminalTraits traits = terminal(80, 25, 6, 13);
        traits.symbols = SymbolSet::half;
        traits.symbol_font = may_lack ? SymbolFont::may_lack : SymbolFont::exact;
        FakeTerminal t(traits);
        auto view = open_terminal_pixels(pixels("symbols"), t);
        view->show(fb);
        harness::VirtualTerminal vt(25, 80);
        vt.feed(t.take());
        int lit = 0, shown = 0;
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                const harness::ShownCell c = vt.cell(x, y);
                const bool has_light = c.bg > 0 || (c.ch != U' ' && c.fg > 0);
                lit += has_light;
                shown += has_light && c.bg > 0; // what is left without the glyph
            }
        EXPECT_GT(lit, 100) << may_lack;
        if (may_lack) {
            EXPECT_EQ(shown, lit) << "cells whose light is in a glyph the font lacks";
        } else {
            EXPECT_LT(shown, lit) << "a font with the glyphs keeps black the background of line art";
        }
    }
}

TEST(TerminalView, SymbolsTakeTheColoursTheTextScreenHas) {
    struct Case {
        ColourDepth colours;
        const char* has;      // a pattern the bytes must hold
        const char* lacks;    // and one they must not
    };
    const Case cases[] = {
        {ColourDepth::direct, "48;2;170;0;170", "48;5;"},
        {ColourDepth::palette256, "48;5;127", "48;2;"},
        {ColourDepth::ansi16, "45m", "48;"},
        {ColourDepth::mono, "7m", "4[0-7]m"},
    };
    for (const Case& c : cases) {
        TerminalTraits traits = terminal(80, 25, 8, 16);
        traits.colours = c.colours;
        FakeTerminal t(traits);
        auto view = open_terminal_pixels(pixels("symbols"), t);
        view->show(chart());
        const std::string out = t.take();
        EXPECT_TRUE(std::regex_search(out, std::regex(c.has))) << name_of(c.colours);
        EXPECT_FALSE(std::regex_search(out, std::regex(c.lacks))) << name_of(c.colours);
    }
}

// The kind of output some bytes of a view are.
std::string kind_of(const std::string& out) {
    if (contains(out, "\x1b_Ga=T")) return "kitty";
    if (contains(out, "\x1bP")) return "sixel";
    return "symbols";
}

// One view through a run of changes of the terminal (and one of the
// picture): each redraw writes what a first draw on that terminal writes,
// whether the picture's size, place or registers changed or not.
TEST(TerminalView, ARedrawOfSixelsIsWhatAFirstDrawThereWrites) {
    struct Step {
        const char* what;
        int columns, rows;
        bool mlterm, picture_changes;
    };
    const Step steps[] = {
        {"180x60: twice the size", 180, 60, false, false},
        {"190x64: still twice the size", 190, 64, false, false},
        {"the same terminal after a stop", 190, 64, false, false},
        {"the picture changed", 190, 64, false, true},
        {"80x52: the screen's size, below the text", 80, 52, false, false},
        {"mlterm's registers", 80, 52, true, false},
        {"180x60 again", 180, 60, false, false},
    };
    Framebuffer fb = chart();
    FakeTerminal t(terminal(180, 60, 9, 19));
    auto view = open_terminal_pixels(pixels("sixel"), t);
    for (const Step& s : steps) {
        TerminalTraits traits = terminal(s.columns, s.rows, 9, 19);
        traits.mlterm = s.mlterm;
        t.change() = traits;
        if (s.picture_changes) fb.fill_bar(300, 200, 340, 260);
        view->terminal_changed();
        view->show(fb);
        FakeTerminal fresh(traits);
        open_terminal_pixels(pixels("sixel"), fresh)->show(fb);
        EXPECT_EQ(t.take(), fresh.take()) << s.what;
    }
}

TEST(TerminalView, TheOutputFollowsTheTerminalsAnswers) {
    struct Case {
        const char* what;
        const char* choice;
        bool answered, sixel;
        const char* version; // XTVERSION's answer
        const char* term;
        bool kitty_window;   // KITTY_WINDOW_ID is set
        const char* kind;
    };
    const Case cases[] = {
        {"the attributes list sixels", "", true, true, "", "xterm-256color", false, "sixel"},
        {"they do not", "", true, false, "", "xterm-256color", false, "symbols"},
        {"DVANAST_PIXELS=symbols over sixels", "symbols", true, true, "", "xterm-256color", false, "symbols"},
        {"DVANAST_PIXELS=sixel without", "sixel", true, false, "", "xterm-256color", false, "sixel"},
        {"kitty by its name", "", true, false, "kitty(0.26.5)", "xterm-256color", false, "kitty"},
        {"kitty by its TERM, no name told", "", true, false, "", "xterm-kitty", false, "kitty"},
        {"tmux inside kitty: its name wins", "", true, false, "tmux 3.3a", "tmux-256color", true, "symbols"},
        {"GNU screen inside kitty, no name told", "", true, false, "", "screen", true, "symbols"},
        {"no answer, mlterm's TERM", "", false, false, "", "mlterm", false, "sixel"},
        {"no answer, xterm's", "", false, false, "", "xterm-256color", false, "symbols"},
    };
    for (const Case& c : cases) {
        TerminalTraits traits = terminal(80, 25, 9, 19);
        traits.answered = c.answered;
        traits.sixel = c.sixel;
        traits.version = c.version;
        FakeTerminal t(traits);
        core::Settings s = pixels(c.choice);
        s.term = c.term;
        s.kitty = c.kitty_window;
        auto view = open_terminal_pixels(s, t);
        view->show(chart());
        EXPECT_EQ(kind_of(t.take()), c.kind) << c.what;
    }
}

// A program that opens graphics at once, draws the chart, and waits for a
// key: its code is the exit status.
int chart_then_key() {
    Console con(make_terminal_backend(STDIN_FILENO, STDOUT_FILENO, core::Settings::from_environment(),
                                      GraphicsViews{nullptr, open_terminal_pixels}));
    int key = 0;
    std::string message;
    const int status = run_block(con, [&](Console& c) {
        c.open_graphics("d:\\zq\\gdv");
        c.set_fill(1, 5);
        c.fill_bar(111, 80, 148, 479);
        c.draw_text_at(122, 70, "37");
        c.draw_text_at(290, 20, "Rozlohy ostrovov");
        key = c.read_key();
    }, message);
    return status == 0 ? key : 200 + status;
}

std::vector<std::pair<std::string, std::string>> symbols_terminal() {
    return {{"TERM", "xterm-256color"}, {"COLORTERM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
            {"DVANAST_KEYS", ""}, {"DVANAST_PIXELS", ""}, {"TMUX", ""}};
}

TEST(TerminalPixelsInABackend, AKeyTypedWhileGraphicsOpensIsKeptWhenTheTerminalAnswersNothing) {
    harness::PtyChild child(chart_then_key, 25, 80, symbols_terminal());
    child.answer_queries(false);
    // The key comes while graphics waits for answers that never come.
    child.wait_until([](const harness::VirtualTerminal&) { return false; }, 50);
    child.type("k");
    const auto end = child.wait_end(5000);
    ASSERT_TRUE(end.has_value()) << "the program still waits: the key was lost";
    EXPECT_EQ(*end, (harness::ChildEnd{true, 'k'}));
}

TEST(TerminalPixelsInABackend, ThePictureIsDrawnAgainAfterAResizeAndStaysAfterTheEnd) {
    harness::PtyChild child(chart_then_key, 25, 80, symbols_terminal());
    const auto title_shown = [](const harness::VirtualTerminal& t) { return t.shows("Rozlohy ostrovov"); };
    ASSERT_TRUE(child.wait_until(title_shown)) << child.terminal().row_text(2);
    EXPECT_FALSE(child.terminal().cursor_visible()) << "no cursor over the picture";
    // Larger, never smaller than 80x25: the picture comes back whole.
    child.resize(30, 100);
    child.terminal().feed("\x1b[H\x1b[2J"); // a terminal that clears on a resize
    ASSERT_TRUE(child.wait_until(title_shown)) << "not drawn again after the resize";
    child.resize(25, 80);
    child.terminal().feed("\x1b[H\x1b[2J");
    ASSERT_TRUE(child.wait_until(title_shown)) << "not drawn again after the second resize";
    child.type("q");
    EXPECT_EQ(child.wait_end(), (harness::ChildEnd{true, 'q'}));
    EXPECT_TRUE(title_shown(child.terminal())) << "the picture is gone after the end";
    EXPECT_TRUE(child.terminal().cursor_visible());
    EXPECT_EQ(child.terminal().cursor().second, 25) << "the cursor below the picture";
}

// A terminal that claims what no terminal has, to a program that shows
// its chart in sixels: the picture stays within the room at a sane cell
// size and within four times the graphics screen each way, and the run
// goes on to its key. Each claim answers the question that asks it; the
// attributes list sixels.
TEST(TerminalPixelsInABackend, AbsurdClaimsOfTheTerminalMakeNoAbsurdPicture) {
    struct Case {
        const char* what;
        int rows, columns;
        std::string cell, area;     // the answers to CSI 16 t and XTSMGRAPHICS ("": none)
        int window_width, window_height; // TIOCGWINSZ's pixels
        bool memory_limit;          // 200 MB more than the program has at its start
        int widest, tallest;        // the picture's largest size
    };
    const std::vector<Case> cases = {
        {"a cell of 99,999 pixels", 25, 80, "\x1b[6;99999;99999t", "", 0, 0, false, 640, 384},
        {"a sixel area of 2^31-1 pixels", 25, 80, "", "\x1b[?2;0;2147483647;2147483647S", 0, 0, false, 640, 384},
        {"a window of 65535x65535 pixels on 80x25 cells", 25, 80, "", "", 65535, 65535, false, 640, 384},
        {"1000x1000 cells under a memory limit", 1000, 1000, "", "", 0, 0, true, 2560, 1920},
    };
    for (const Case& c : cases) {
        if (c.memory_limit && !test_support::memory_limits_work) continue;
        const auto program = [c] {
            if (c.window_width > 0) {
                winsize size{};
                ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
                size.ws_xpixel = static_cast<unsigned short>(c.window_width);
                size.ws_ypixel = static_cast<unsigned short>(c.window_height);
                ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
            }
            if (c.memory_limit) {
                std::ifstream status("/proc/self/status");
                long kib = 0;
                for (std::string line; std::getline(status, line);)
                    if (line.starts_with("VmSize:")) kib = std::atol(line.c_str() + 7);
                const rlim_t bytes = static_cast<rlim_t>(kib) * 1024 + (200u << 20);
                const rlimit limit{bytes, bytes};
                setrlimit(RLIMIT_AS, &limit);
            }
            return chart_then_key();
        };
        std::vector<std::pair<std::string, std::string>> env = symbols_terminal();
        env.emplace_back("DVANAST_PIXELS", "sixel");
        harness::PtyChild child(program, c.rows, c.columns, env);
        child.answer_queries(false);
        int widest = 0, tallest = 0;
        std::string asked, drawn; // what is still to look at
        child.also_answer([&](std::string_view written) {
            asked += written;
            drawn += written;
            const std::vector<std::pair<std::string, std::string>> answers = {
                {"\x1b[16t", c.cell}, {"\x1b[?2;1;0S", c.area}, {"\x1b[?2;4;0S", c.area}, {"\x1b[c", "\x1b[?62;4c"}};
            std::string replies;
            for (;;) { // the questions in the order they came
                std::size_t first = std::string::npos;
                const std::pair<std::string, std::string>* which = nullptr;
                for (const auto& a : answers)
                    if (const std::size_t at = asked.find(a.first); at < first) {
                        first = at;
                        which = &a;
                    }
                if (!which) break;
                replies += which->second;
                asked.erase(0, first + which->first.size());
            }
            if (asked.size() > 16) asked.erase(0, asked.size() - 16);
            static const std::regex raster("\"1;1;([0-9]+);([0-9]+)");
            for (std::sregex_iterator m(drawn.begin(), drawn.end(), raster), end; m != end; ++m) {
                widest = std::max(widest, std::stoi((*m)[1]));
                tallest = std::max(tallest, std::stoi((*m)[2]));
            }
            if (drawn.size() > 32) drawn.erase(0, drawn.size() - 32); // a raster cut in two is read whole next time
            return replies;
        });
        ASSERT_TRUE(child.wait_until([&](const harness::VirtualTerminal&) { return widest > 0; }, 20000))
            << c.what << ": no picture";
        child.type("k");
        EXPECT_EQ(child.wait_end(20000), (harness::ChildEnd{true, 'k'})) << c.what;
        EXPECT_LE(widest, c.widest) << c.what;
        EXPECT_LE(tallest, c.tallest) << c.what;
        EXPECT_GT(widest, 0) << c.what;
    }
}

} // namespace
} // namespace screen
