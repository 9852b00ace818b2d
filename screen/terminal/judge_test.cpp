// What the backend makes of a terminal from its answers (as real terminals
// gave them, measured under Xvfb and in tmux), the environment and the
// size: the colour depth, sixels, the cell's size in pixels, the largest
// image, the symbols for pictures. The answers go through the key decoder
// as they arrive among the keys, and the keys come out unharmed.
#include "screen/terminal/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screen {
namespace {

const std::string e = "\x1b";
const std::string st = "\x1b\\";

struct Case {
    const char* what;
    core::Settings settings;
    std::string answers; // the bytes the terminal sent back
    MeasuredSize size;
    TerminalTraits want;
};

core::Settings settings(const char* term, const char* locale = "C.UTF-8") {
    core::Settings s;
    s.term = term;
    s.locale = locale;
    return s;
}

TerminalTraits traits(ColourDepth colours, bool answered, bool sixel, int cell_width, int cell_height,
                      SymbolSet symbols, bool erases_in_colour = true) {
    TerminalTraits t;
    t.erases_in_colour = erases_in_colour;
    t.colours = colours;
    t.answered = answered;
    t.sixel = sixel;
    t.cell_width = cell_width;
    t.cell_height = cell_height;
    t.symbols = symbols;
    return t;
}

std::vector<Case> cases() {
    std::vector<Case> c;
    {
        // xterm -ti vt340 with the Lucida Typewriter 18 bitmap font: 24-bit
        // colour read back, sixels, the sixel area of 80x25 cells of 11x19.
        Case x{"xterm", settings("xterm"),
               e + "P1$r0;38:2::1:2:3m" + st + e + "P1$r0;38:5:123m" + st + e + "P>|XTerm(379)" + st + e +
                   "[?2;0;880;475S" + e + "[?2;0;1000;1000S" + e + "[?63;1;2;4;6;9;15;16;22;28c",
               {80, 25, 884, 479}, traits(ColourDepth::direct, true, true, 11, 19, SymbolSet::half)};
        x.want.version = "XTerm(379)";
        x.want.symbol_font = SymbolFont::may_lack;
        x.want.image_max_width = x.want.image_max_height = 1000;
        c.push_back(x);
    }
    {
        // mlterm: 24-bit colour shown but read back as 256, cell size from CSI 16 t.
        Case m{"mlterm", settings("mlterm"),
               e + "P1$r0;38;5;16m" + st + e + "P1$r0;38;5;123m" + st + e + "P1+r636f6c6f7273=323536" + st + e +
                   "[?1;3;0S" + e + "[?1;3;0S" + e + "[6;19;10t" + e + "[?63;1;2;3;4;6;7;15;18;22;29c",
               {80, 25, 800, 475}, traits(ColourDepth::direct, true, true, 10, 19, SymbolSet::quadrants)};
        m.settings.mlterm = true;
        m.want.mlterm = true;
        c.push_back(m);
    }
    {
        // xfce4-terminal (VTE 0.70): no cell size, no pixels in TIOCGWINSZ,
        // but its text area in pixels and in cells.
        Case v{"xfce4-terminal", settings("xterm-256color"),
               e + "P0$r" + st + e + "P0$r" + st + e + "[4;475;800t" + e + "[8;25;80t" + e + "[?65;1;9c",
               {80, 25, 0, 0}, traits(ColourDepth::palette256, true, false, 10, 19, SymbolSet::quadrants)};
        v.settings.colorterm = "truecolor";
        v.want.colours = ColourDepth::direct;
        c.push_back(v);
    }
    {
        Case t{"tmux", settings("tmux-256color"), e + "P>|tmux 3.3a" + st + e + "[?1;2c", {80, 25, 1280, 800},
               traits(ColourDepth::palette256, true, false, 16, 32, SymbolSet::quadrants)};
        t.settings.in_tmux = true;
        t.want.version = "tmux 3.3a";
        c.push_back(t);
    }
    c.push_back({"libvterm", settings("xterm-256color"),
                 e + "P1$r38:2:1:2:3m" + st + e + "P1$r38:5:123m" + st + e + "[?1;2c", {80, 25, 0, 0},
                 traits(ColourDepth::direct, true, false, 0, 0, SymbolSet::quadrants)});
    c.push_back({"no answer, TERM=xterm", settings("xterm"), "", {80, 25, 0, 0},
                 traits(ColourDepth::ansi16, false, false, 0, 0, SymbolSet::quadrants)});
    c.push_back({"no answer, TERM=xterm-256color", settings("xterm-256color"), "", {80, 25, 0, 0},
                 traits(ColourDepth::palette256, false, false, 0, 0, SymbolSet::quadrants)});
    {
        Case t{"no answer, COLORTERM=truecolor", settings("xterm"), "", {100, 40, 900, 760},
               traits(ColourDepth::direct, false, false, 9, 19, SymbolSet::quadrants)};
        t.settings.colorterm = "truecolor";
        t.want.columns = 100;
        t.want.rows = 40;
        c.push_back(t);
    }
    c.push_back({"no answer, a monochrome TERM", settings("vt220"), "", {80, 25, 0, 0},
                 traits(ColourDepth::mono, false, false, 0, 0, SymbolSet::quadrants, false)});
    c.push_back({"a monochrome TERM on a terminal that reads colours back", settings("vt220"),
                 e + "P0$r" + st + e + "P1$r0;38:5:123m" + st + e + "[?62;22c", {80, 25, 0, 0},
                 traits(ColourDepth::palette256, true, false, 0, 0, SymbolSet::quadrants, false)});
    {
        Case n{"NO_COLOR in xterm", settings("xterm"), e + "P1$r0;38:2::1:2:3m" + st + e + "[?63;4c", {80, 25, 0, 0},
               traits(ColourDepth::mono, true, true, 0, 0, SymbolSet::quadrants)};
        n.settings.no_color = true;
        c.push_back(n);
    }
    {
        Case l{"the Linux console", settings("linux"), e + "[?6c", {80, 25, 0, 0},
               traits(ColourDepth::ansi16, true, false, 0, 0, SymbolSet::half)};
        l.want.linux_console = true;
        c.push_back(l);
    }
    {
        Case a{"LANG=C", settings("xterm-256color", "C"), "", {80, 25, 0, 0},
               traits(ColourDepth::palette256, false, false, 0, 0, SymbolSet::blanks)};
        a.want.utf8 = false;
        c.push_back(a);
    }
    {
        Case s{"st: half blocks, its font short of the cell's top", settings("st-256color"), e + "[?6c",
               {80, 25, 560, 375}, traits(ColourDepth::palette256, true, false, 7, 15, SymbolSet::half)};
        s.want.symbol_font = SymbolFont::short_at_top;
        c.push_back(s);
    }
    {
        Case k{"kitty draws the sextants itself", settings("xterm-kitty"), e + "P>|kitty(0.26.5)" + st + e + "[?62;c",
               {80, 25, 0, 0}, traits(ColourDepth::ansi16, true, false, 0, 0, SymbolSet::sextants)};
        k.want.version = "kitty(0.26.5)";
        c.push_back(k);
    }
    {
        Case s{"DVANAST_SYMBOLS chooses", settings("xterm"), e + "P>|XTerm(379)" + st + e + "[?63;1c", {80, 25, 0, 0},
               traits(ColourDepth::ansi16, true, false, 0, 0, SymbolSet::sextants)};
        s.settings.symbols = "sextants";
        s.want.version = "XTerm(379)";
        c.push_back(s);
    }
    return c;
}

std::string describe(const TerminalTraits& t) {
    return std::string(name_of(t.colours)) + (t.utf8 ? " utf8" : " ascii") + (t.answered ? " answered" : "") +
           (t.sixel ? " sixel" : "") + (t.mlterm ? " mlterm" : "") + (t.linux_console ? " linux" : "") +
           (t.erases_in_colour ? " erases" : "") + " font " + std::to_string(static_cast<int>(t.symbol_font)) + " version '" +
           t.version + "' symbols " + std::to_string(static_cast<int>(t.symbols)) + " " + std::to_string(t.columns) +
           "x" + std::to_string(t.rows) + " cell " + std::to_string(t.cell_width) + "x" + std::to_string(t.cell_height) +
           " max " + std::to_string(t.image_max_width) + "x" + std::to_string(t.image_max_height);
}

TEST(TerminalTraits, WhatEachTerminalHasFromItsAnswers) {
    for (const Case& c : cases()) {
        // The answers arrive in pieces with keys typed before, between and after them.
        KeyDecoder decoder;
        Keyboard keys;
        std::size_t between = 1; // the start of the second answer: an ESC that ends no string
        while (between < c.answers.size() && !(c.answers[between] == '\x1b' && c.answers[between + 1] != '\\')) ++between;
        between = std::min(between, c.answers.size());
        const std::string typed = "a" + c.answers.substr(0, between) + "b" + c.answers.substr(between) + "\x1b[A" + "c";
        for (std::size_t i = 0; i < typed.size(); i += 7) decoder.feed(typed.substr(i, 7), 0, keys);
        EXPECT_EQ(keys.take_all(), std::string("ab") + '\0' + "\x48" + "c") << c.what;
        TerminalAnswers answers(c.settings, true);
        for (const TerminalReply& r : decoder.take_replies()) answers.take(r);
        const TerminalTraits got = judge_terminal(c.settings, answers.answers(), c.size, c.size);
        EXPECT_EQ(describe(got), describe(c.want)) << c.what;
        EXPECT_TRUE(got == c.want) << c.what;
    }
}
} // namespace
} // namespace screen
