/*
 * Writes the batch of questions for the terminal and turns the answers, the settings and the
 * measured size into its traits. The two halves depend on each other's order: the judgement tells
 * the two colour read-backs apart by position, and the two sixel areas likewise, so a change to
 * the batch needs a matching change there. Answers are folded in one at a time, then gaps are
 * filled from the window's pixels and the TERM name, and the symbols are chosen last, from traits
 * already settled. The renderer's features are then derived from those traits. Nothing is kept
 * between calls.
 */
#include "screen/terminal/terminal_traits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "screen/core/sequences.h"
#include "screen/terminal/glyphs.h"
#include "screen/terminal/renderer.h"

namespace screen {

namespace {

using Kind = TerminalReply::Kind;

// The numbers of a reply's text split at ';' (':' too: the colour forms
// use it), an empty field as -1.
std::vector<int> numbers_of(std::string_view text) {
    std::vector<int> out;
    // -1 means no digit seen yet, which keeps an empty field apart from a written 0: "38:2::1"
    // gives 38, 2, -1, 1.
    int current = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current = (current < 0 ? 0 : current) * 10 + (c - '0');
            // Capping after each digit keeps the next multiplication by ten well inside an int,
            // however long the number.
            if (current > 1'000'000) current = 1'000'000;
        } else if (c == ';' || c == ':') {
            out.push_back(current);
            current = -1;
        } else {
            break;
        }
    }
    // The last field has no separator after it, so it is added here. The result thus has at least
    // one element, {-1} for empty text, and callers may use front().
    out.push_back(current);
    return out;
}

// True when SGR parameters (as a status string gives them: "0;38:2::1:2:3")
// hold the colour `wanted` (38 and its sub-parameters, with or without the
// empty colour space of the ':' form).
bool sgr_holds(std::string_view sgr, const std::vector<int>& wanted) {
    std::vector<int> n = numbers_of(sgr);
    // "38:2::1:2:3" has an empty colour space field after the 2.
    for (std::size_t i = 0; i + 1 < n.size(); ++i)
        if (n[i] == 38 && n[i + 1] == 2 && i + 2 < n.size() && n[i + 2] == -1) n.erase(n.begin() + static_cast<std::ptrdiff_t>(i + 2));
    // The wanted numbers must stand side by side. "0;38:2::1:2:3" is split into 0, 38, 2, -1, 1,
    // 2, 3; with the -1 erased it holds 38, 2, 1, 2, 3.
    return std::search(n.begin(), n.end(), wanted.begin(), wanted.end()) != n.end();
}

// Two digits make one character: "524742" becomes "RGB". A pair that does not begin with a hex
// digit empties the whole result, and an odd digit at the end is ignored.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned v = 0;
        if (std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16).ec != std::errc{}) return {};
        out += static_cast<char>(v);
    }
    return out;
}

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (s.starts_with(p)) return true;
    return false;
}

// TERMs of terminals without colour.
bool monochrome_term(std::string_view term) {
    if (term.ends_with("-mono") || term.ends_with("-m")) return true;
    // The character after the model must be '-', so "vt100-w" counts and "vt1000" does not.
    for (std::string_view t : {"vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "vt510", "vt520"})
        if (term == t || (term.starts_with(t) && term.size() > t.size() && term[t.size()] == '-')) return true;
    return false;
}

// Terminals known to erase in the current background colour; elsewhere a
// blank is written as a space.
bool erases_in_colour(const core::Settings& settings) {
    if (settings.in_tmux) return true;
    const std::string_view term = settings.term;
    // "st" is compared whole, with "st-" as the prefix for its variants, because a bare "st"
    // prefix would match unrelated names.
    return term == "st" || starts_with_any(term, {"xterm", "tmux", "screen", "rxvt", "linux", "alacritty", "foot",
                                                  "kitty", "wezterm", "vte", "gnome", "konsole", "st-", "putty",
                                                  "contour", "ghostty", "mlterm"});
}

SymbolSet symbols_for(const core::Settings& settings, const TerminalTraits& t) {
    // Comes before the user's choice: without UTF-8 even a chosen set gives way to blanks.
    if (!t.utf8) return SymbolSet::blanks;
    // A value other than these four names, an empty one included, falls through to the judgement
    // by terminal.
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
    if (t.linux_console || t.version.starts_with("XTerm")) return SymbolSet::half;
    return SymbolSet::quadrants;
}

} // namespace

std::string terminal_queries(const core::Settings& settings, bool pixels) {
    namespace seq = sequences;
    if (settings.term == "linux") return std::string(seq::ask_device_attributes);
    std::string q;
    // Each read-back directly follows the colour it checks, since it reports the attributes in
    // force at that moment. The reset then keeps the probe's colour off later output.
    for (std::string_view part : {seq::set_direct_probe, seq::ask_attributes_set, seq::set_palette_probe,
                                  seq::ask_attributes_set, seq::sgr_reset, seq::ask_colour_count, seq::ask_version})
        q += part;
    // The present area is asked before the largest one; judge_terminal takes the first valid
    // answer as the present one.
    if (pixels)
        for (std::string_view part : {seq::ask_sixel_area, seq::ask_sixel_area_max, seq::ask_cell_size}) q += part;
    return q += seq::ask_device_attributes;
}

TerminalTraits judge_terminal(const core::Settings& settings, const std::vector<TerminalReply>& answers,
                              const MeasuredSize& asked_at, const MeasuredSize& now) {
    TerminalTraits t;
    t.utf8 = locale_is_utf8(settings.locale);
    t.linux_console = settings.term == "linux";
    t.mlterm = settings.mlterm || settings.term.starts_with("mlterm");
    t.columns = now.columns;
    t.rows = now.rows;

    int depth = 0; // 0 none shown, 1 the 16, 2 256, 3 24-bit
    // Kept apart from depth: a terminal may report some colour 38 that is not the one probed.
    // Depth then stays 0, yet a monochrome TERM is no longer believed.
    bool colour_shown = false;
    int status_seen = 0, geometry_seen = 0;
    for (const TerminalReply& r : answers) {
        switch (r.kind) {
        case Kind::primary_attributes: {
            t.answered = true;
            const std::vector<int> n = numbers_of(r.text);
            // The first number is the terminal's class and is skipped, so only a 4 among the
            // attributes after it means sixel, as in "62;4;22".
            t.sixel = std::find(n.begin() + (n.empty() ? 0 : 1), n.end(), 4) != n.end();
            break;
        }
        case Kind::status_string:
            // The first read-back follows the 24-bit colour, the second the 256-colour one.
            ++status_seen;
            // The answer was counted before this test, so a refused first read-back still leaves
            // the 256-colour one as number two.
            if (r.text.starts_with("1$r")) {
                const std::string_view sgr = std::string_view(r.text).substr(3);
                if (status_seen == 1 && sgr_holds(sgr, {38, 2, 1, 2, 3})) depth = std::max(depth, 3);
                if (status_seen == 2 && sgr_holds(sgr, {38, 5, 123})) depth = std::max(depth, 2);
                if (status_seen <= 2 && sgr_holds(sgr, {38})) colour_shown = true;
            }
            break;
        case Kind::capability: {
            if (!r.text.starts_with("1+r")) break;
            const std::string_view body = std::string_view(r.text).substr(3);
            const std::size_t eq = body.find('=');
            const std::string name = from_hex(body.substr(0, eq));
            const std::string value = eq == std::string_view::npos ? "" : from_hex(body.substr(eq + 1));
            if (name == "colors") {
                // A missing or unreadable value gives -1 here and so proves nothing; "323536"
                // decodes to "256" and gives depth 2.
                const int colours = numbers_of(value).front();
                if (colours >= 256) depth = std::max(depth, 2);
                else if (colours >= 8) depth = std::max(depth, 1);
                if (colours >= 8) colour_shown = true;
            } else if (name == "RGB" || name == "Tc") {
                // The name alone counts, whatever its value.
                depth = 3;
            }
            break;
        }
        case Kind::version: t.version = r.text; break;
        case Kind::window_report: {
            const std::vector<int> n = numbers_of(r.text);
            if (n.size() >= 3 && n[0] == 6 && n[1] > 0 && n[2] > 0) {
                // Height comes before width: "6;20;10" is a cell 20 high and 10 wide. This
                // overwrites an estimate made from the sixel area, which is asked for earlier.
                t.cell_height = n[1];
                t.cell_width = n[2];
            }
            break;
        }
        case Kind::graphics_attributes: {
            // ? 2 ; 0 ; W ; H S: the sixel area, now (first) and at most (second).
            const std::vector<int> n = numbers_of(r.text);
            if (n.size() < 4 || n[0] != 2 || n[1] != 0 || n[2] <= 0 || n[3] <= 0) break;
            if (geometry_seen++ == 0) {
                if (t.cell_width == 0 && asked_at.columns > 0 && asked_at.rows > 0) {
                    // Whole-pixel division: an area of 800 by 480 at 80 columns and 24 rows gives
                    // a cell of 10 by 20. If a side comes to 0, the window's pixels are tried
                    // below.
                    t.cell_width = n[2] / asked_at.columns;
                    t.cell_height = n[3] / asked_at.rows;
                }
            } else {
                t.image_max_width = n[2];
                t.image_max_height = n[3];
            }
            break;
        }
        case Kind::secondary_attributes: break;
        }
    }
    // The pixels of the window, borders and all, where nothing better came.
    if (t.cell_width <= 0 || t.cell_height <= 0) {
        t.cell_width = now.width_px > 0 && now.columns > 0 ? now.width_px / now.columns : 0;
        t.cell_height = now.height_px > 0 && now.rows > 0 ? now.height_px / now.rows : 0;
        // Both sides or neither: half a cell size is of no use.
        if (t.cell_width <= 0 || t.cell_height <= 0) t.cell_width = t.cell_height = 0;
    }

    // From here down the order decides. The TERM checks only raise the depth, while the last two
    // assignments can also lower it.
    if (settings.truecolor_named() || t.mlterm) depth = 3;
    const std::string_view term = settings.term;
    if (depth < 3 && (term.find("direct") != std::string_view::npos || term.find("truecolor") != std::string_view::npos))
        depth = 3;
    if (depth < 2 && term.find("256") != std::string_view::npos) depth = 2;
    // Nothing has shown a depth, so 16 colours are assumed unless TERM names a monochrome terminal
    // and no answer showed colour.
    if (depth == 0) depth = monochrome_term(term) && !colour_shown ? 0 : 1;
    // Overrides every raise above, COLORTERM included; NO_COLOR comes after it and so wins over
    // everything.
    if (t.linux_console) depth = 1;
    if (settings.no_color) depth = 0;
    constexpr std::array<ColourDepth, 4> depths{ColourDepth::mono, ColourDepth::ansi16, ColourDepth::palette256,
                                                ColourDepth::direct};
    // Depth is only ever 0 to 3 here, matching the four entries; a new level needs a new entry in
    // its place.
    t.colours = depths[static_cast<std::size_t>(depth)];
    // Must follow the loop, because the choice reads the version that an answer may have filled
    // in.
    t.symbols = symbols_for(settings, t);
    return t;
}

TerminalFeatures renderer_features(const TerminalTraits& traits, const core::Settings& settings) {
    TerminalFeatures f;
    f.colours = traits.colours;
    // Taken from TERM and tmux in the settings, as no query in the batch asks about it.
    f.erase_with_background = erases_in_colour(settings);
    f.utf8 = traits.utf8;
    f.bright_backgrounds = !traits.linux_console;
    return f;
}

} // namespace screen
