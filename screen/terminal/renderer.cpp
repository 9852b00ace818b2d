// The text screen as terminal bytes. Every cell goes out as its code page
// 437 glyph (the UTF-8 of it, or on an ASCII terminal its DEC line-drawing
// character or ASCII stand-in), so no byte of the programs' data reaches
// the terminal as a control. Colours are set only when the next cell needs
// other ones (a blank needs only its background, and two blanks of one
// background look the same whatever their foreground); the cursor is moved
// only when the next changed cell is not where the last write left it, by
// the shortest of the moves that get it there. A full block is written as
// a blank in the block's colour, which no font draws with a gap.
//
// When the model scrolled, the rows that move up are painted where they
// still stand, then the terminal scrolls: a line written at the bottom and
// scrolled up within one present is written once, at the bottom. On a
// terminal that erases in colour the rows that scroll in are taken as
// blank in the pen's background, so they are not erased again. On a
// terminal taller than 25 rows the scroll region 1-25 stays set between
// presents while the picture keeps scrolling (release() ends it).
#include "screen/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "screen/core/sequences.h"
#include "screen/glyphs/glyphs.h"

namespace screen {

namespace {

namespace seq = sequences;

constexpr int columns = TextScreen::columns;
constexpr int rows = TextScreen::rows;

// A run of blanks at least this long is erased (ECH) instead of written:
// shorter runs cost no more as spaces, and need no cursor move after them.
constexpr int min_erase = 8;
// A gap of unchanged cells at most this long is written again instead of
// jumping over it (when the colours allow it).
constexpr int max_rewrite = 4;

constexpr bool is_blank(std::uint8_t ch) { return ch == 0 || ch == ' '; }

// What a person sees of a cell: a blank shows only its background.
bool looks_alike(const Cell& a, const Cell& b) {
    if (is_blank(a.ch) && is_blank(b.ch)) return a.bg == b.bg;
    return a == b;
}

// A present that draws at most this many cells, all on one row, cannot
// tear: it is left out of synchronized output, whose wrapper would cost
// more than the cells.
constexpr int max_untorn_cells = 16;

// A front-buffer cell the terminal does not show yet (at the start, rows
// scrolled in): a value no cell can hold, so it differs from every cell.
constexpr Cell never_shown{0, 0xFF, 0xFF};

constexpr std::size_t index_of(int x, int y) { return static_cast<std::size_t>((y - 1) * columns + (x - 1)); }

constexpr std::uint8_t full_block = 219;

// mlterm drops an SGR of more than 10 parameters whole, so no SGR gets
// more: a reset and two 24-bit colours (11) go out as two.
constexpr int max_sgr_parameters = 10;

int parameters_in(std::string_view part) { return 1 + static_cast<int>(std::count(part.begin(), part.end(), ';')); }

// The parts (each one or more parameters) as few SGRs as hold them.
void append_sgr(std::string& out, std::span<const std::string> parts) {
    int in_this = 0;
    for (const std::string& part : parts) {
        const int n = parameters_in(part);
        if (in_this > 0 && in_this + n > max_sgr_parameters) {
            out += 'm';
            in_this = 0;
        }
        if (in_this == 0) out += seq::csi;
        else out += ';';
        out += part;
        in_this += n;
    }
    if (in_this > 0) out += 'm';
}

} // namespace

void append_pen(std::string& out, Pen& pen, const Cell& c, const TerminalFeatures& f) {
    if (f.colours == ColourDepth::mono) {
        if (pen.bg == c.bg) return;
        out += !pen.bg ? (c.bg ? seq::sgr_reset_reversed : seq::sgr_reset)
                       : (c.bg ? seq::sgr_reversed : seq::sgr_not_reversed);
        pen = {c.fg, c.bg};
        return;
    }
    const bool set_fg = !is_blank(c.ch) && pen.fg != c.fg;
    const bool set_bg = pen.bg != c.bg;
    if (!set_fg && !set_bg) return;
    // The parts of the change, each whole in one SGR: with nothing known
    // other attributes go off too.
    std::string parts[3];
    int count = 0;
    if (!pen.fg && !pen.bg) parts[count++] = "0";
    if (set_fg) {
        append_colour(parts[count++], c.fg, false, f.colours);
        pen.fg = c.fg;
    }
    if (set_bg) {
        append_colour(parts[count++], c.bg, true, f.colours);
        pen.bg = c.bg;
    }
    append_sgr(out, std::span<const std::string>(parts, static_cast<std::size_t>(count)));
}

namespace {

std::string position(int x, int y) {
    std::string out(seq::csi);
    if (y > 1 || x > 1) out += std::to_string(y);
    if (x > 1) out += ';' + std::to_string(x);
    return out + 'H';
}

// The shortest bytes that move a cursor known to stand at (cx, cy) to (x, y),
// without writing a cell. A line feed goes only to column 1 (the terminal's
// output processing may add a carriage return to it) and never from row 25
// (where it would scroll).
std::string shortest_move(int cx, int cy, int x, int y) {
    std::string best = position(x, y);
    const auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    std::string vertical;
    if (y < cy) vertical = seq::csi_n(cy - y, 'A');
    if (y > cy) vertical = seq::csi_n(y - cy, 'B');
    if (y != cy) consider(seq::csi_n(y, 'd') + (x == cx ? "" : seq::csi_n(x, 'G')));
    std::string horizontal;
    if (x == 1 && cx != 1) horizontal = "\r";
    else if (x < cx) horizontal = cx - x <= 3 ? std::string(static_cast<std::size_t>(cx - x), '\b') : seq::csi_n(cx - x, 'D');
    else if (x > cx) horizontal = seq::csi_n(x - cx, 'C');
    consider(vertical + horizontal);
    if (x != cx) consider(vertical + seq::csi_n(x, 'G'));
    if (x == 1 && y > cy && y <= rows) consider((cx == 1 ? "" : "\r") + std::string(static_cast<std::size_t>(y - cy), '\n'));
    return best;
}

} // namespace

Cell shown_cell(const Cell& c, const TerminalFeatures& f) {
    const bool block = c.ch == full_block;
    if (f.colours == ColourDepth::mono) {
        // A block shows its foreground all over: light when that is the lighter.
        const bool reversed = block ? lightness(c.fg) > lightness(c.bg) : mono_reversed(c.fg, c.bg);
        const std::uint8_t ch = block || is_blank(c.ch) ? ' ' : c.ch;
        return Cell{ch, static_cast<std::uint8_t>(reversed ? 0 : 7), static_cast<std::uint8_t>(reversed ? 7 : 0)};
    }
    if (block && (c.fg < 8 || f.bright_backgrounds)) return Cell{' ', 7, c.fg};
    if (c.ch == 0) return Cell{' ', c.fg, c.bg};
    return c;
}

TerminalRenderer::TerminalRenderer(TerminalFeatures features, int terminal_rows)
    : features_(features), terminal_rows_(terminal_rows) {}

void TerminalRenderer::redraw_all() { redraw_ = true; }

void TerminalRenderer::forget_pen() {
    pen_ = {};
    cursor_known_ = false;
}

// The terminal's picture moves up n rows (n < 25); the rows that come in
// at the bottom are blank in the pen's background on a terminal that erases
// in colour, else unknown. On a terminal taller than the picture only rows
// 1-25 scroll, inside the scroll region.
void TerminalRenderer::scroll(int n) {
    if (terminal_rows_ != rows && !region_set_) {
        out_ += seq::scroll_region(1, rows); // which puts the cursor home
        region_set_ = true;
        cursor_known_ = true;
        cursor_x_ = cursor_y_ = 1;
    }
    if (!cursor_known_) {
        out_ += position(1, rows);
    } else if (cursor_y_ != rows || cursor_x_ != 1) {
        out_ += shortest_move(cursor_x_, cursor_y_, 1, rows);
    }
    out_.append(static_cast<std::size_t>(n), '\n');
    cursor_known_ = true;
    cursor_x_ = 1;
    cursor_y_ = rows;
    const auto shift = static_cast<std::ptrdiff_t>(n * columns);
    std::move(front_.begin() + shift, front_.end(), front_.begin());
    // Reverse video does not reach erased cells: on a monochrome terminal
    // they are known only while it is off.
    const bool erased_known = features_.erase_with_background && pen_.bg &&
                              (features_.colours != ColourDepth::mono || *pen_.bg == 0);
    const Cell scrolled_in = erased_known ? Cell{' ', 7, *pen_.bg} : never_shown;
    std::fill(front_.end() - shift, front_.end(), scrolled_in);
}

std::string TerminalRenderer::release() {
    if (!region_set_) return {};
    region_set_ = false;
    cursor_known_ = false; // the reset puts the cursor home
    return std::string(seq::scroll_region_off);
}

void TerminalRenderer::move_to(const Cells& target, int x, int y) {
    if (cursor_known_ && cursor_y_ == y && cursor_x_ == x) return;
    if (cursor_known_ && cursor_y_ == y && cursor_x_ < x) {
        int gap = x - cursor_x_;
        if (gap <= max_rewrite) {
            // The cells in between show what the model holds: writing them
            // again is shorter than a jump when no colour must change.
            std::size_t bytes = 0;
            bool same_pen = true;
            for (int i = cursor_x_; i < x; ++i) {
                const Cell& c = target[index_of(i, y)];
                same_pen = same_pen && pen_.bg == c.bg && (is_blank(c.ch) || pen_.fg == c.fg) && rewrites_as_is(c.ch);
                bytes += features_.utf8 ? utf8_glyph(c.ch).size() : 1;
            }
            if (same_pen && bytes <= 4) {
                for (int i = cursor_x_; i < x; ++i) put_glyph(target[index_of(i, y)].ch);
                cursor_x_ = x;
                return;
            }
        }
    }
    out_ += cursor_known_ ? shortest_move(cursor_x_, cursor_y_, x, y) : position(x, y);
    cursor_x_ = x;
    cursor_y_ = y;
    cursor_known_ = true;
}

void TerminalRenderer::colours_for(const Cell& c) { append_pen(out_, pen_, c, features_); }

void TerminalRenderer::put_glyph(std::uint8_t ch) {
    if (features_.utf8) {
        out_ += utf8_glyph(ch);
        return;
    }
    const AsciiGlyph g = ascii_glyph(ch);
    if (g.line_drawing != line_drawing_) {
        out_ += g.line_drawing ? seq::line_drawing_on : seq::line_drawing_off;
        line_drawing_ = g.line_drawing;
    }
    out_ += g.ch;
}

// A glyph that goes out without a switch of character set first.
bool TerminalRenderer::rewrites_as_is(std::uint8_t ch) const {
    return features_.utf8 || ascii_glyph(ch).line_drawing == line_drawing_;
}

TerminalRenderer::Cells TerminalRenderer::shown(const Cells& model) const {
    Cells out;
    for (std::size_t i = 0; i < model.size(); ++i) out[i] = shown_cell(model[i], features_);
    return out;
}

void TerminalRenderer::put_cell(const Cell& c, int x) {
    colours_for(c);
    put_glyph(c.ch);
    // After column 80 the terminal's cursor waits at the margin (or stands
    // beyond the picture): the next write places it anew.
    if (x < columns) cursor_x_ = x + 1;
    else cursor_known_ = false;
}

std::string TerminalRenderer::present(const TextScreen& text) {
    if (!redraw_ && cursor_known_ && text.version() == version_seen_) return {};
    out_.clear();
    cells_drawn_ = 0;
    rows_drawn_ = 0;
    version_seen_ = text.version();
    const Cells target = shown(text.cells());
    const std::uint64_t scrolled = text.scroll_count() - scrolls_seen_;
    scrolls_seen_ = text.scroll_count();
    if (redraw_) {
        clear();
    } else if (scrolled >= static_cast<std::uint64_t>(rows)) {
        front_.fill(never_shown); // every row is new: drawn over as it stands
    } else if (scrolled > 0) {
        // The rows that move up, painted where they stand before the scroll.
        const auto n = static_cast<int>(scrolled);
        Cells before = front_;
        std::copy(target.begin(), target.end() - n * columns, before.begin() + n * columns);
        draw_changes(before);
        scroll(n);
    }
    draw_changes(target);
    const bool bell = text.bell_count() != bells_seen_;
    bells_seen_ = text.bell_count();
    return finish_present(text.cursor_x(), text.cursor_y(), bell);
}

std::string TerminalRenderer::redraw() {
    if (!shown_any_) return {};
    const Cells shown = front_;
    out_.clear();
    cells_drawn_ = 0;
    rows_drawn_ = 0;
    clear();
    draw_changes(shown);
    return finish_present(shown_cursor_x_, shown_cursor_y_, false);
}

// The terminal emptied, the pen and the front buffer forgotten.
void TerminalRenderer::clear() {
    // Default colours first, so the clear does not paint the terminal.
    out_ += release();
    out_ += seq::clear_screen;
    pen_ = {};
    cursor_known_ = true;
    cursor_x_ = cursor_y_ = 1;
    redraw_ = false;
    front_.fill(never_shown);
}

// The cells of `target` that look other than the front buffer's, drawn;
// the front buffer becomes `target`.
void TerminalRenderer::draw_changes(const Cells& target) {
    const auto differs = [&](int x, int y) { return !looks_alike(target[index_of(x, y)], front_[index_of(x, y)]); };
    for (int y = 1; y <= rows; ++y) {
        bool row_drawn = false;
        for (int x = 1; x <= columns;) {
            if (!differs(x, y)) {
                ++x;
                continue;
            }
            row_drawn = true;
            const Cell& c = target[index_of(x, y)];
            if (features_.erase_with_background && is_blank(c.ch) &&
                (features_.colours != ColourDepth::mono || c.bg == 0)) {
                int last = x;
                for (int i = x + 1; i <= columns && is_blank(target[index_of(i, y)].ch) && target[index_of(i, y)].bg == c.bg; ++i)
                    if (differs(i, y)) last = i;
                if (int n = last - x + 1; n >= min_erase) {
                    move_to(target, x, y);
                    colours_for(c);
                    out_ += seq::erase_characters(n); // the cursor stays
                    cells_drawn_ += n;
                    x = last + 1;
                    continue;
                }
            }
            move_to(target, x, y);
            put_cell(c, x);
            ++cells_drawn_;
            ++x;
        }
        if (row_drawn) ++rows_drawn_;
    }
    front_ = target;
    shown_any_ = true;
}

// The bell and the cursor after the cells. Synchronized output wraps a
// present that draws more than a few cells, so the terminal never shows
// half a change.
std::string TerminalRenderer::finish_present(int cursor_x, int cursor_y, bool bell) {
    const bool wrap = cells_drawn_ > max_untorn_cells || rows_drawn_ > 1;
    // The line-drawing set never stays in after a present: whatever writes
    // next (a notice, a picture's labels, the shell) writes ASCII.
    if (line_drawing_) {
        out_ += seq::line_drawing_off;
        line_drawing_ = false;
    }
    if (bell) out_ += '\a'; // bells of one present ring as one
    if (!cursor_known_ || cursor_x_ != cursor_x || cursor_y_ != cursor_y) {
        out_ += cursor_known_ ? shortest_move(cursor_x_, cursor_y_, cursor_x, cursor_y) : position(cursor_x, cursor_y);
        cursor_known_ = true;
        cursor_x_ = cursor_x;
        cursor_y_ = cursor_y;
    }
    shown_cursor_x_ = cursor_x;
    shown_cursor_y_ = cursor_y;
    if (wrap) out_ = std::string(seq::sync_begin) + out_ + std::string(seq::sync_end);
    return std::move(out_);
}

std::string plain_row(const TextScreen& text, int y, TerminalFeatures features) {
    std::string out;
    Pen pen;
    bool line_drawing = false;
    for (int x = 1; x <= columns; ++x) {
        const Cell c = shown_cell(text.at(x, y), features);
        append_pen(out, pen, c, features);
        if (features.utf8) {
            out += utf8_glyph(c.ch);
            continue;
        }
        const AsciiGlyph g = ascii_glyph(c.ch);
        if (g.line_drawing != line_drawing) out += g.line_drawing ? seq::line_drawing_on : seq::line_drawing_off;
        line_drawing = g.line_drawing;
        out += g.ch;
    }
    if (line_drawing) out += seq::line_drawing_off;
    out += seq::sgr_reset;
    return out + "\r\n";
}

std::string plain_rows(const TextScreen& text, TerminalFeatures features) {
    std::string out;
    for (int y = 1; y <= rows; ++y) out += plain_row(text, y, features);
    return out;
}

} // namespace screen
