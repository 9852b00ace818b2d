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

#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "screen/console/console.h"
#include "screen/console/run.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/symbols.h"
#include "screen/terminal/renderer.h"
#include "screen/terminal/terminal_backend.h"
#include "screen/terminal/judge.h"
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
        const TerminalFeatures f = renderer_features(traits_, core::Settings{});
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
        std::string starts_image; // the sequence that opens the picture
    };
    const Kind kinds[] = {{"sixel", "\x1b[1;1H\x1bP"}, {"kitty", "\x1b_G"}, {"symbols", "\x1b[1;1H"}};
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
        EXPECT_EQ(t.take(), "\x1b[25;1H") << "the cursor goes below the picture, on the last row";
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
        const std::string place = "\x1b[" + std::to_string(c.top_row) + ";1H";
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
        // 64x24 cells of 10x20 pixels of the screen.
        const auto fill = [&](int x, int y) {
            const harness::ShownCell cell = vt.cell(x / 10 + 1, y / 20 + 1);
            return cell.ch == U' ' ? cell.bg : -3;
        };
        EXPECT_EQ(fill(130, 300), 5) << c.what << ": the bar";
        EXPECT_EQ(fill(460, 400), 6) << c.what << ": the brown bar";
        EXPECT_EQ(fill(300, 300), 0) << c.what << ": the black between";
        EXPECT_TRUE(vt.shows("Rozlohy ostrovov")) << c.what << ": the title as text";
        EXPECT_TRUE(vt.shows("37")) << c.what << ": the bar's number as text";
        for (int y = 1; y <= 25; ++y)
            for (int x = 65; x <= 80; ++x) EXPECT_EQ(vt.cell(x, y).ch, U' ') << c.what << ": nothing right of the picture";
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
        std::string starts; // what the picture starts with
    };
    const Case cases[] = {
        {"the attributes list sixels", "", true, true, "\x1bP"},
        {"they do not", "", true, false, "\x1b[0;"},
        {"DVANAST_PIXELS=symbols over sixels", "symbols", true, true, "\x1b[0;"},
        {"DVANAST_PIXELS=sixel without", "sixel", true, false, "\x1bP"},
    };
    for (const Case& c : cases) {
        TerminalTraits traits = terminal(80, 25, 9, 19);
        traits.answered = c.answered;
        traits.sixel = c.sixel;
        FakeTerminal t(traits);
        core::Settings s = pixels(c.choice);
        auto view = open_terminal_pixels(s, t);
        view->show(chart());
        const std::string out = t.take();
        EXPECT_EQ(out.substr(std::string("\x1b[?2026h\x1b[1;1H").size(), c.starts.size()), c.starts) << c.what;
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

} // namespace
} // namespace screen
