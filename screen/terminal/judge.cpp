#include "screen/terminal/judge.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "screen/glyphs/glyphs.h"
#include "screen/terminal/renderer.h"

namespace screen {

namespace {

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (s.starts_with(p)) return true;
    return false;
}

// TERMs of terminals without colour.
bool monochrome_term(std::string_view term) {
    if (term.ends_with("-mono") || term.ends_with("-m")) return true;
    for (std::string_view t : {"vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "vt510", "vt520"})
        if (term == t || (term.starts_with(t) && term.size() > t.size() && term[t.size()] == '-')) return true;
    return false;
}

// Terminals known to erase in the current background colour; elsewhere a
// blank is written as a space.
bool erases_in_colour(const core::Settings& settings) {
    if (settings.in_tmux) return true;
    const std::string_view term = settings.term;
    return term == "st" || starts_with_any(term, {"xterm", "tmux", "screen", "rxvt", "linux", "alacritty", "foot",
                                                  "kitty", "wezterm", "vte", "gnome", "konsole", "st-", "putty",
                                                  "contour", "ghostty", "mlterm"});
}

bool is_st(const core::Settings& settings) { return settings.term == "st" || settings.term.starts_with("st-"); }

SymbolSet symbols_for(const core::Settings& settings, const TerminalTraits& t) {
    if (!t.utf8) return SymbolSet::blanks;
    const std::string_view chosen = settings.symbols;
    if (chosen == "blanks") return SymbolSet::blanks;
    if (chosen == "half") return SymbolSet::half;
    if (chosen == "quadrants") return SymbolSet::quadrants;
    if (chosen == "sextants") return SymbolSet::sextants;
    // Terminals that draw the legacy computing symbols themselves, whatever the font.
    if (starts_with_any(t.version, {"kitty", "foot", "WezTerm", "contour"}) ||
        starts_with_any(settings.term, {"xterm-kitty", "foot", "wezterm", "contour"}))
        return SymbolSet::sextants;
    // The Linux console's font, and xterm's (it draws what its font has,
    // and a bitmap font often lacks the quadrants), have the half blocks.
    // st's font falls short of its cell (below): a split down the middle of
    // a cell would show that at every row of a bar's edge; half blocks
    // split across, and their glyph can always be the lower half.
    if (t.linux_console || t.version.starts_with("XTerm") || is_st(settings)) return SymbolSet::half;
    return SymbolSet::quadrants;
}

// xterm draws only the glyphs its font has, and a bitmap font may have no
// block elements (its default one where xfonts-base is missing); symbols
// chosen by DVANAST_SYMBOLS say the font has them. st draws them from its
// font too, and its default one (DejaVu Sans Mono at 12 pixels) spans 14
// pixels of its cell of 15, leaving the top row.
SymbolFont symbol_font_of(const core::Settings& settings, const TerminalTraits& t) {
    if (t.version.starts_with("XTerm") && settings.symbols.empty()) return SymbolFont::may_lack;
    if (is_st(settings)) return SymbolFont::short_at_top;
    return SymbolFont::exact;
}

} // namespace

TerminalTraits judge_terminal(const core::Settings& settings, const Answers& a, const MeasuredSize& asked_at,
                              const MeasuredSize& now) {
    TerminalTraits t;
    t.utf8 = locale_is_utf8(settings.locale);
    t.linux_console = settings.term == "linux";
    t.mlterm = settings.mlterm || settings.term.starts_with("mlterm");
    t.columns = now.columns;
    t.rows = now.rows;
    t.answered = a.attributes;
    t.sixel = a.sixel;
    t.version = a.version;
    t.erases_in_colour = erases_in_colour(settings);

    int depth = 0; // 0 none shown, 1 the 16, 2 256, 3 24-bit
    if (a.direct_read_back) depth = 3;
    if (a.palette_read_back || a.colour_count >= 256) depth = std::max(depth, 2);
    if (a.colour_count >= 8) depth = std::max(depth, 1);
    const bool colour_shown = a.colour_read_back || a.colour_count >= 8;

    if (a.cell_width > 0 && a.cell_height > 0) {
        t.cell_width = a.cell_width;
        t.cell_height = a.cell_height;
    } else if (a.sixel_width > 0 && asked_at.columns > 0 && asked_at.rows > 0) {
        t.cell_width = a.sixel_width / asked_at.columns;
        t.cell_height = a.sixel_height / asked_at.rows;
    }
    t.image_max_width = a.sixel_max_width;
    t.image_max_height = a.sixel_max_height;
    // The pixels of the window, borders and all, where nothing better came.
    if (t.cell_width <= 0 || t.cell_height <= 0) {
        t.cell_width = now.width_px > 0 && now.columns > 0 ? now.width_px / now.columns : 0;
        t.cell_height = now.height_px > 0 && now.rows > 0 ? now.height_px / now.rows : 0;
        if (t.cell_width <= 0 || t.cell_height <= 0) t.cell_width = t.cell_height = 0;
    }
    // The text area over its cells, as the terminal told them (VTE tells
    // no cell, and TIOCGWINSZ has no pixels there).
    if ((t.cell_width <= 0 || t.cell_height <= 0) && a.area_width > 0 && a.area_columns > 0) {
        t.cell_width = a.area_width / a.area_columns;
        t.cell_height = a.area_height / a.area_rows;
        if (t.cell_width <= 0 || t.cell_height <= 0) t.cell_width = t.cell_height = 0;
    }

    if (settings.truecolor_named() || t.mlterm) depth = 3;
    const std::string_view term = settings.term;
    if (depth < 3 && (term.find("direct") != std::string_view::npos || term.find("truecolor") != std::string_view::npos))
        depth = 3;
    if (depth < 2 && term.find("256") != std::string_view::npos) depth = 2;
    if (depth == 0) depth = monochrome_term(term) && !colour_shown ? 0 : 1;
    if (t.linux_console) depth = 1;
    if (settings.no_color) depth = 0;
    constexpr std::array<ColourDepth, 4> depths{ColourDepth::mono, ColourDepth::ansi16, ColourDepth::palette256,
                                                ColourDepth::direct};
    t.colours = depths[static_cast<std::size_t>(depth)];
    t.symbols = symbols_for(settings, t);
    t.symbol_font = symbol_font_of(settings, t);
    return t;
}

TerminalFeatures renderer_features(const TerminalTraits& traits) {
    TerminalFeatures f;
    f.colours = traits.colours;
    f.erase_with_background = traits.erases_in_colour;
    f.utf8 = traits.utf8;
    f.bright_backgrounds = !traits.linux_console;
    return f;
}

} // namespace screen
