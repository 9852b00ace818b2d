// What the backend makes of a terminal from its answers (as real terminals
// gave them, measured under Xvfb and in tmux), the environment and the
// size: the colour depth, sixels, the cell's size in pixels, the largest
// image, the symbols for pictures. The answers go through the key decoder
// as they arrive among the keys, and the keys come out unharmed.
#include "screen/terminal/judge.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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
    TermInfo terminfo = {}; // TERM's entry, as the system's database has it
};

constexpr TermInfo bce{true, true, false, 8}, bce_256{true, true, false, 256};

core::Settings settings(const char* term, const char* locale = "C.UTF-8") {
    core::Settings s;
    s.term = term;
    s.locale = locale;
    return s;
}

TerminalTraits traits(ColourDepth colours, bool answered, bool sixel, int cell_width, int cell_height,
                      SymbolSet symbols) {
    TerminalTraits t;
    t.colours = colours;
    t.answered = answered;
    t.sixel = sixel;
    t.cell_width = cell_width;
    t.cell_height = cell_height;
    t.symbols = symbols;
    t.image_max_width = 2560; // four times the graphics screen each way, unless the terminal tells less
    t.image_max_height = 1920;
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
        x.terminfo = bce;
        x.want.erases_in_colour = true;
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
               {80, 25, 0, 0}, traits(ColourDepth::direct, true, false, 10, 19, SymbolSet::quadrants)};
        v.settings.colorterm = "truecolor";
        v.terminfo = bce_256;
        v.want.erases_in_colour = true;
        c.push_back(v);
    }
    {
        Case t{"tmux", settings("tmux-256color"), e + "P>|tmux 3.3a" + st + e + "[?1;2c", {80, 25, 1280, 800},
               traits(ColourDepth::palette256, true, false, 16, 32, SymbolSet::quadrants)};
        t.settings.in_tmux = true;
        t.want.version = "tmux 3.3a";
        t.terminfo = {true, false, false, 256};
        t.want.erases_in_colour = true; // though its entry lacks bce, as the matrix saw
        c.push_back(t);
    }
    {
        // Claims beyond belief: a cell of 99,999 pixels (CSI 16 t), a sixel
        // area of 2^31-1 and the largest image as large, a window of
        // 65535x65535 pixels: none is a cell, the image stays within its cap.
        Case a{"absurd claims", settings("xterm"),
               e + "[?2;0;2147483647;2147483647S" + e + "[?2;0;2147483647;2147483647S" + e + "[6;99999;99999t" + e +
                   "[?62;4c",
               {80, 25, 65535, 65535}, traits(ColourDepth::ansi16, true, true, 0, 0, SymbolSet::quadrants)};
        c.push_back(a);
        // ... and the cell from the window's pixels once the rest is absurd.
        Case w{"a sane window behind absurd answers", settings("xterm"), e + "[6;0;99999t" + e + "[?62;4c",
               {80, 25, 720, 475}, traits(ColourDepth::ansi16, true, true, 9, 19, SymbolSet::quadrants)};
        c.push_back(w);
        // A terminal of 65535x65535 cells is taken as 4096x4096.
        Case h{"a huge terminal", settings("xterm"), e + "[?62c", {65535, 65535, 0, 0},
               traits(ColourDepth::ansi16, true, false, 0, 0, SymbolSet::quadrants)};
        h.want.columns = h.want.rows = 4096;
        c.push_back(h);
    }
    {
        // GNU screen: no bce in its entry, and none by default: blanks are written out.
        Case g{"GNU screen", settings("screen"), e + "[?1;2c", {80, 25, 484, 329},
               traits(ColourDepth::ansi16, true, false, 6, 13, SymbolSet::quadrants)};
        g.terminfo = {true, false, false, 8};
        c.push_back(g);
    }
    {
        // kitty: no bce in its entry either, but Tc, and it erases in colour.
        Case k{"kitty", settings("xterm-kitty"),
               e + "P1$r38:2:1:2:3m" + st + e + "P1$r38:5:123m" + st + e + "P>|kitty(0.26.5)" + st + e + "[6;18;9t" + e +
                   "[?62;c",
               {80, 25, 720, 450}, traits(ColourDepth::direct, true, false, 9, 18, SymbolSet::sextants)};
        k.terminfo = {true, false, true, 256};
        k.want.version = "kitty(0.26.5)";
        k.want.erases_in_colour = true;
        c.push_back(k);
    }
    {
        // st: bce, 256 colours in its entry, and nothing answered but the
        // attributes; half blocks, its font short of the cell's top.
        Case t{"st", settings("st-256color"), e + "[?6c", {80, 25, 560, 375},
               traits(ColourDepth::palette256, true, false, 7, 15, SymbolSet::half)};
        t.terminfo = bce_256;
        t.want.erases_in_colour = true;
        t.want.symbol_font = SymbolFont::short_at_top;
        c.push_back(t);
    }
    {
        // Konsole reached without its COLORTERM (over ssh): its name tells the 24-bit colour.
        Case k{"Konsole by its name", settings("xterm-256color"), e + "P>|Konsole 22.12.3" + st + e + "[?62;1;4c",
               {80, 25, 642, 425}, traits(ColourDepth::direct, true, true, 8, 17, SymbolSet::quadrants)};
        k.terminfo = bce_256;
        k.want.version = "Konsole 22.12.3";
        k.want.erases_in_colour = true;
        c.push_back(k);
    }
    {
        // A TERM whose entry says RGB, and a terminal that answers nothing.
        Case d{"terminfo's RGB", settings("xterm-direct"), "", {80, 25, 0, 0},
               traits(ColourDepth::direct, false, false, 0, 0, SymbolSet::quadrants)};
        d.terminfo = {true, true, true, 0x1000000};
        d.want.erases_in_colour = true;
        c.push_back(d);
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
                 traits(ColourDepth::mono, false, false, 0, 0, SymbolSet::quadrants)});
    c.push_back({"a monochrome TERM on a terminal that reads colours back", settings("vt220"),
                 e + "P0$r" + st + e + "P1$r0;38:5:123m" + st + e + "[?62;22c", {80, 25, 0, 0},
                 traits(ColourDepth::palette256, true, false, 0, 0, SymbolSet::quadrants)});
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
           (t.erases_in_colour ? " erases in colour" : "") +
           (t.sixel ? " sixel" : "") + (t.mlterm ? " mlterm" : "") + (t.linux_console ? " linux" : "") + " font " +
           std::to_string(static_cast<int>(t.symbol_font)) + " version '" +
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
        for (const TerminalReply& r : decoder.take_replies()) answers.take(r, 0);
        const TerminalTraits got = judge_terminal(c.settings, c.terminfo, answers.answers(), c.size, c.size);
        EXPECT_EQ(describe(got), describe(c.want)) << c.what;
        EXPECT_TRUE(got == c.want) << c.what;
    }
}
// The palette: where the terminal tells its 16 colours and no 24-bit
// colour is known, they are set to VGA's; read back as set, the 16 are
// exact; read back as they were (Zutty ignores the set), the nearest of
// 256 stays.
TEST(TerminalTraits, TheSixteenColoursSetToVgasWhereTheTerminalTakesThem) {
    using Kind = TerminalReply::Kind;
    const auto answered = [](const std::string& (*colour)(int)) {
        std::vector<TerminalReply> r;
        for (int n = 0; n < 16; ++n) r.push_back({Kind::palette_colour, std::to_string(n) + ";" + colour(n)});
        r.push_back({Kind::primary_attributes, "6"});
        return r;
    };
    static const std::string own = "rgb:cdcd/0000/0000";
    const auto its_own = [](int) -> const std::string& { return own; };
    static std::array<std::string, 16> vga;
    for (int n = 0; n < 16; ++n) {
        const Rgb c = palette256_rgb(n);
        char spelled[32];
        std::snprintf(spelled, sizeof spelled, "rgb:%02x%02x/%02x%02x/%02x%02x", c.r, c.r, c.g, c.g, c.b, c.b);
        vga[static_cast<std::size_t>(n)] = spelled;
    }
    const auto vgas = [](int n) -> const std::string& { return vga[static_cast<std::size_t>(n)]; };
    struct Row {
        const char* what;
        bool takes_the_set;
        ColourDepth colours;
        bool vga_palette;
    };
    for (const Row& c : {Row{"st, rxvt-unicode: taken", true, ColourDepth::ansi16, true},
                          Row{"Zutty: ignored", false, ColourDepth::palette256, false}}) {
        const core::Settings st_settings = settings("st-256color");
        TerminalAnswers answers(st_settings, false, true);
        answers.take(answered(its_own), 0);
        TerminalTraits t = judge_terminal(st_settings, {}, answers.answers(), {}, {});
        ASSERT_TRUE(palette_worth_setting(t, answers.answers())) << c.what;
        EXPECT_EQ(palette_put_back(answers.answers()).substr(0, 52),
                  "\x1b]4;0;rgb:cdcd/0000/0000\x1b\\\x1b]4;1;rgb:cdcd/0000/0000\x1b\\")
            << c.what << ": each entry as it was told";
        answers.check_palette(0);
        answers.take(answered(c.takes_the_set ? vgas : its_own), 0);
        t = judge_terminal(st_settings, {}, answers.answers(), {}, {});
        EXPECT_EQ(t.colours, c.colours) << c.what;
        EXPECT_EQ(t.vga_palette, c.vga_palette) << c.what;
    }
    // Set: each ANSI number to its VGA colour (3 is brown, 4 blue).
    const std::string setting = vga_palette_setting();
    EXPECT_NE(setting.find("\x1b]4;3;rgb:aa/55/00\x1b\\\x1b]4;4;rgb:00/00/aa\x1b\\"), std::string::npos) << setting;
    // Not where 24-bit colour is known, nor where an entry went untold.
    TerminalAnswers xterm(settings("xterm"), false, true);
    xterm.take({Kind::status_string, "1$r0;38:2::1:2:3m"}, 0);
    xterm.take(answered(its_own), 0);
    EXPECT_FALSE(palette_worth_setting(judge_terminal(settings("xterm"), {}, xterm.answers(), {}, {}), xterm.answers()));
    TerminalAnswers partly(settings("xterm"), false, true);
    std::vector<TerminalReply> fifteen = answered(its_own);
    fifteen.erase(fifteen.begin() + 9);
    partly.take(fifteen, 0);
    EXPECT_FALSE(palette_worth_setting(judge_terminal(settings("xterm"), {}, partly.answers(), {}, {}), partly.answers()));
}

} // namespace
} // namespace screen
