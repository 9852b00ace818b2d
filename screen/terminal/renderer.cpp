// The text screen as terminal bytes. Every cell goes out as the UTF-8 of
// its code page 437 glyph, so no byte of the programs' data reaches the
// terminal as a control. Colours are set only when the next cell needs
// other ones (a blank needs only its background, and two blanks of one
// background look the same whatever their foreground); the cursor is moved
// only when the next changed cell is not where the last write left it, by
// the shortest of the moves that get it there.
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

#include "screen/model/cp437.h"
#include "screen/model/palette.h"

namespace screen {

namespace {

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

const std::array<std::string, 256>& glyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = cp437_utf8(static_cast<std::uint8_t>(c));
        return t;
    }();
    return table;
}

// The terminal's 16 colours are numbered red-green-blue, VGA's blue-green-red.
constexpr std::array<int, 8> vga_to_ansi{0, 4, 2, 6, 1, 5, 3, 7};

void append_colour(std::string& out, std::uint8_t c, bool background, const TerminalFeatures& f) {
    if (f.truecolor) {
        const Rgb& p = vga_palette[c];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(p.r) + ';' + std::to_string(p.g) + ';' + std::to_string(p.b);
    } else if (background) {
        out += std::to_string(40 + vga_to_ansi[c & 7]);
    } else {
        out += std::to_string((c < 8 ? 30 : 90) + vga_to_ansi[c & 7]);
    }
}

// SGR for cell `c` where the terminal's pen is fg / bg (unknown: none).
void append_pen(std::string& out, std::optional<std::uint8_t>& fg, std::optional<std::uint8_t>& bg, const Cell& c,
                const TerminalFeatures& f) {
    bool set_fg = !is_blank(c.ch) && fg != c.fg;
    bool set_bg = bg != c.bg;
    if (!set_fg && !set_bg) return;
    out += "\x1b[";
    if (!fg && !bg) out += "0;"; // nothing known: other attributes off too
    if (set_fg) {
        append_colour(out, c.fg, false, f);
        fg = c.fg;
        if (set_bg) out += ';';
    }
    if (set_bg) {
        append_colour(out, c.bg, true, f);
        bg = c.bg;
    }
    out += 'm';
}

std::string position(int x, int y) {
    std::string out = "\x1b[";
    if (y > 1 || x > 1) out += std::to_string(y);
    if (x > 1) out += ';' + std::to_string(x);
    return out + 'H';
}

// CSI n followed by `final`, the 1 left out.
std::string control(int n, char final) { return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final; }

// The shortest bytes that move a cursor known to stand at (cx, cy) to (x, y),
// without writing a cell. Line feeds are left out: the terminal's output
// processing may add a carriage return to them.
std::string shortest_move(int cx, int cy, int x, int y) {
    std::string best = position(x, y);
    const auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    std::string vertical;
    if (y < cy) vertical = control(cy - y, 'A');
    if (y > cy) vertical = control(y - cy, 'B');
    if (y != cy) consider(control(y, 'd') + (x == cx ? "" : control(x, 'G')));
    std::string horizontal;
    if (x == 1 && cx != 1) horizontal = "\r";
    else if (x < cx) horizontal = cx - x <= 3 ? std::string(static_cast<std::size_t>(cx - x), '\b') : control(cx - x, 'D');
    else if (x > cx) horizontal = control(x - cx, 'C');
    consider(vertical + horizontal);
    if (x != cx) consider(vertical + control(x, 'G'));
    return best;
}

} // namespace

TerminalRenderer::TerminalRenderer(TerminalFeatures features, int terminal_rows)
    : features_(features), terminal_rows_(terminal_rows) {}

void TerminalRenderer::redraw_all() { redraw_ = true; }

void TerminalRenderer::forget_pen() {
    pen_fg_.reset();
    pen_bg_.reset();
    cursor_known_ = false;
}

// The terminal's picture moves up n rows (n < 25); the rows that come in
// at the bottom are blank in the pen's background on a terminal that erases
// in colour, else unknown. On a terminal taller than the picture only rows
// 1-25 scroll, inside the scroll region.
void TerminalRenderer::scroll(int n) {
    if (terminal_rows_ != rows && !region_set_) {
        out_ += "\x1b[1;25r"; // which puts the cursor home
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
    const Cell scrolled_in = features_.erase_with_background && pen_bg_ ? Cell{' ', 7, *pen_bg_} : never_shown;
    std::fill(front_.end() - shift, front_.end(), scrolled_in);
}

std::string TerminalRenderer::release() {
    if (!region_set_) return {};
    region_set_ = false;
    cursor_known_ = false; // the reset puts the cursor home
    return "\x1b[r";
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
                same_pen = same_pen && pen_bg_ == c.bg && (is_blank(c.ch) || pen_fg_ == c.fg);
                bytes += glyphs()[c.ch].size();
            }
            if (same_pen && bytes <= 4) {
                for (int i = cursor_x_; i < x; ++i) out_ += glyphs()[target[index_of(i, y)].ch];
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

void TerminalRenderer::colours_for(const Cell& c) { append_pen(out_, pen_fg_, pen_bg_, c, features_); }

void TerminalRenderer::put_cell(const Cell& c, int x) {
    colours_for(c);
    out_ += glyphs()[c.ch];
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
        std::copy(text.cells().begin(), text.cells().end() - n * columns, before.begin() + n * columns);
        draw_changes(before);
        scroll(n);
    }
    draw_changes(text.cells());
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
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    pen_fg_.reset();
    pen_bg_.reset();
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
            if (features_.erase_with_background && is_blank(c.ch)) {
                int last = x;
                for (int i = x + 1; i <= columns && is_blank(target[index_of(i, y)].ch) && target[index_of(i, y)].bg == c.bg; ++i)
                    if (differs(i, y)) last = i;
                if (int n = last - x + 1; n >= min_erase) {
                    move_to(target, x, y);
                    colours_for(c);
                    out_ += "\x1b[" + std::to_string(n) + 'X'; // the cursor stays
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
    if (bell) out_ += '\a'; // bells of one present ring as one
    if (!cursor_known_ || cursor_x_ != cursor_x || cursor_y_ != cursor_y) {
        out_ += cursor_known_ ? shortest_move(cursor_x_, cursor_y_, cursor_x, cursor_y) : position(cursor_x, cursor_y);
        cursor_known_ = true;
        cursor_x_ = cursor_x;
        cursor_y_ = cursor_y;
    }
    shown_cursor_x_ = cursor_x;
    shown_cursor_y_ = cursor_y;
    if (wrap) out_ = "\x1b[?2026h" + out_ + "\x1b[?2026l";
    return std::move(out_);
}

std::string plain_rows(const TextScreen& text, TerminalFeatures features) {
    std::string out;
    for (int y = 1; y <= rows; ++y) {
        std::optional<std::uint8_t> fg, bg;
        for (int x = 1; x <= columns; ++x) {
            const Cell& c = text.at(x, y);
            append_pen(out, fg, bg, c, features);
            out += glyphs()[c.ch];
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

} // namespace screen
