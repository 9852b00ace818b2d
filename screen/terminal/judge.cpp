#include "screen/terminal/judge.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "screen/core/sequences.h"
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

// What a terminal claims of its size is believed within these bounds: a
// cell of 2 to 256 pixels each way, at most 4096 cells each way, and no
// picture is made larger than four times the graphics screen each way,
// whatever room the terminal claims.
constexpr int largest_cell = 256, largest_terminal = 4096;
constexpr int largest_image_width = 4 * 640, largest_image_height = 4 * 480;
bool sane_cell(int pixels) { return pixels >= 2 && pixels <= largest_cell; }

// Terminals that erase in the current background though their terminfo
// entries lack bce, by the name they answer XTVERSION with.
bool erases_in_colour_by_name(std::string_view version) { return starts_with_any(version, {"kitty(", "tmux "}); }

// Terminals that show 24-bit colour, by the same name.
bool direct_by_name(std::string_view version) {
    return starts_with_any(version, {"kitty(", "foot(", "Konsole ", "WezTerm ", "contour "});
}

// The 16 colours were set to VGA's and read back so.
bool vga_palette_taken(const Answers& a) {
    if (!a.palette_checked) return false;
    for (std::size_t n = 0; n < a.palette_after_set.size(); ++n)
        if (palette_colour_of(a.palette_after_set[n]) != palette256_rgb(static_cast<int>(n))) return false;
    return true;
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

TerminalTraits judge_terminal(const core::Settings& settings, const TermInfo& terminfo, const Answers& a,
                              const MeasuredSize& asked_at, const MeasuredSize& now) {
    TerminalTraits t;
    t.utf8 = locale_is_utf8(settings.locale);
    t.linux_console = settings.term == "linux";
    t.mlterm = settings.mlterm || settings.term.starts_with("mlterm");
    t.columns = std::clamp(now.columns, 1, largest_terminal);
    t.rows = std::clamp(now.rows, 1, largest_terminal);
    t.answered = a.attributes;
    t.sixel = a.sixel;
    t.version = a.version;
    t.erases_in_colour = terminfo.back_colour_erase || erases_in_colour_by_name(a.version);

    int depth = 0; // 0 none shown, 1 the 16, 2 256, 3 24-bit
    if (a.direct_read_back || terminfo.direct_colour || direct_by_name(a.version)) depth = 3;
    if (a.palette_read_back || a.colour_count >= 256 || terminfo.colours >= 256) depth = std::max(depth, 2);
    if (a.colour_count >= 8) depth = std::max(depth, 1);
    const bool colour_shown = a.colour_read_back || a.colour_count >= 8;

    // The cell in pixels from the first source that tells a sane one.
    const std::array<std::pair<int, int>, 4> cells{{
        {a.cell_width, a.cell_height},
        {a.sixel_width / std::max(asked_at.columns, 1), a.sixel_height / std::max(asked_at.rows, 1)},
        {now.width_px / std::max(now.columns, 1), now.height_px / std::max(now.rows, 1)}, // borders and all
        // The text area over its cells (VTE tells no cell, and no pixels
        // through TIOCGWINSZ).
        {a.area_width / std::max(a.area_columns, 1), a.area_height / std::max(a.area_rows, 1)},
    }};
    for (const auto& [width, height] : cells) {
        if (sane_cell(width) && sane_cell(height)) {
            t.cell_width = width;
            t.cell_height = height;
            break;
        }
    }
    t.image_max_width = a.sixel_max_width > 0 ? std::min(a.sixel_max_width, largest_image_width) : largest_image_width;
    t.image_max_height = a.sixel_max_height > 0 ? std::min(a.sixel_max_height, largest_image_height) : largest_image_height;

    if (settings.truecolor_named() || t.mlterm) depth = 3;
    const std::string_view term = settings.term;
    if (depth < 3 && (term.find("direct") != std::string_view::npos || term.find("truecolor") != std::string_view::npos))
        depth = 3;
    if (depth < 2 && term.find("256") != std::string_view::npos) depth = 2;
    if (depth < 3 && vga_palette_taken(a)) {
        depth = 1;
        t.vga_palette = true;
    }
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

bool palette_worth_setting(const TerminalTraits& traits, const Answers& answers) {
    if (traits.linux_console || (traits.colours != ColourDepth::ansi16 && traits.colours != ColourDepth::palette256))
        return false;
    return std::none_of(answers.palette.begin(), answers.palette.end(), [](const std::string& c) { return c.empty(); });
}

std::string vga_palette_setting() {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int n = 0; n < 16; ++n) {
        const Rgb c = palette256_rgb(n);
        std::string spelled = "rgb:";
        for (std::uint8_t v : {c.r, c.g, c.b}) {
            if (spelled.size() > 4) spelled += '/';
            spelled += hex[v >> 4];
            spelled += hex[v & 15];
        }
        out += sequences::palette_colour(n, spelled);
    }
    return out;
}

std::string palette_put_back(const Answers& answers) {
    std::string out;
    for (std::size_t n = 0; n < answers.palette.size(); ++n)
        if (!answers.palette[n].empty()) out += sequences::palette_colour(static_cast<int>(n), answers.palette[n]);
    return out;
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
