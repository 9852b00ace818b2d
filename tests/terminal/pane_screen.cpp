// Reading a pane's capture into cells: glyphs split by UTF-8 sequence (every
// glyph of ours is one column wide), SGR sequences applied as the terminal
// applies them, the pen carried from row to row as tmux writes it.
#include "tests/terminal/pane_screen.h"

#include <array>
#include <cstdlib>

#include "screen/model/palette.h"

namespace terminal_test {

namespace {

// The terminal's 16 colours are numbered red-green-blue, VGA's blue-green-red.
constexpr std::array<int, 8> ansi_to_vga{0, 4, 2, 6, 1, 5, 3, 7};

Colour indexed(int n) {
    Colour c;
    c.kind = Colour::Kind::indexed;
    c.index = n;
    return c;
}

// Indices 16 to 231 form a 6x6x6 cube with red as the highest digit. For 130, i is 114: 114 / 36 =
// 3, 114 / 6 % 6 = 1 and 114 % 6 = 0, which gives (175, 95, 0).
screen::Rgb xterm_rgb(int n) {
    if (n < 16) {
        // The bright half is reordered like the dark one, so 9 becomes 8 + 4 = 12.
        int v = n < 8 ? ansi_to_vga[n] : 8 + ansi_to_vga[n - 8];
        return screen::vga_palette[v];
    }
    if (n < 232) {
        constexpr std::array<int, 6> level{0, 95, 135, 175, 215, 255};
        int i = n - 16;
        return {static_cast<std::uint8_t>(level[i / 36]),
                static_cast<std::uint8_t>(level[i / 6 % 6]),
                static_cast<std::uint8_t>(level[i % 6])};
    }
    // 24 greys in steps of 10, from 8 at index 232 to 238 at index 255.
    auto grey = static_cast<std::uint8_t>(8 + 10 * (n - 232));
    return {grey, grey, grey};
}

// A stray continuation byte or an invalid lead counts as one byte, so the parser always moves
// forward.
std::size_t glyph_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The colours stay as they were set and reverse is a flag beside them, so code 27 can undo code 7
// without swapping anything back.
struct Pen {
    Colour fg, bg;
    bool reverse = false;
};

// Parameters split at ';', empty ones as 0.
std::vector<int> parameters(std::string_view s) {
    std::vector<int> out;
    std::string current;
    for (char ch : s) {
        if (ch == ';') {
            out.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last parameter has no ';' behind it. An empty string also ends here and yields a single
    // 0, which makes a bare ESC[m a full reset.
    out.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
    return out;
}

// Codes act in order on the pen left by earlier sequences. The loop runs by index because 38 and
// 48 take the parameters behind them as operands.
void apply_sgr(Pen& pen, const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            pen = Pen{};
        } else if (v == 7) {
            pen.reverse = true;
        } else if (v == 27) {
            pen.reverse = false;
        } else if (v >= 30 && v <= 37) {
            pen.fg = indexed(v - 30);
        } else if (v >= 90 && v <= 97) {
            pen.fg = indexed(v - 90 + 8);
        } else if (v == 39) {
            pen.fg = Colour{};
        } else if (v >= 40 && v <= 47) {
            pen.bg = indexed(v - 40);
        } else if (v >= 100 && v <= 107) {
            pen.bg = indexed(v - 100 + 8);
        } else if (v == 49) {
            pen.bg = Colour{};
        } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
            Colour c;
            if (p[i + 1] == 5 && i + 2 < p.size()) {
                c = indexed(p[i + 2]);
                // Steps over the operands, which would otherwise be read as codes of their own:
                // the 7 in 38;5;7 would switch on reverse video.
                i += 2;
            } else if (p[i + 1] == 2 && i + 4 < p.size()) {
                c.kind = Colour::Kind::rgb;
                c.r = static_cast<std::uint8_t>(p[i + 2]);
                c.g = static_cast<std::uint8_t>(p[i + 3]);
                c.b = static_cast<std::uint8_t>(p[i + 4]);
                i += 4;
            } else {
                continue;
            }
            (v == 38 ? pen.fg : pen.bg) = c;
        }
        // Bold, underline and the like change no colour.
    }
}

screen::Rgb rgb_of(const Colour& c, int fallback) {
    switch (c.kind) {
    case Colour::Kind::terminal_default:
        return screen::vga_palette[static_cast<std::size_t>(fallback)];
    case Colour::Kind::indexed:
        return xterm_rgb(c.index);
    case Colour::Kind::rgb:
        return {c.r, c.g, c.b};
    }
    return {};
}

} // namespace

int vga_colour(const Colour& c) {
    switch (c.kind) {
    case Colour::Kind::terminal_default:
        return default_colour;
    case Colour::Kind::indexed:
        // The first 16 indices are mapped by number, without looking at the palette's RGB values.
        if (c.index < 8) return ansi_to_vga[static_cast<std::size_t>(c.index)];
        if (c.index < 16) return 8 + ansi_to_vga[static_cast<std::size_t>(c.index - 8)];
        break;
    case Colour::Kind::rgb:
        break;
    }
    screen::Rgb rgb = rgb_of(c, 0);
    for (std::size_t i = 0; i < screen::vga_palette.size(); ++i)
        if (screen::vga_palette[i] == rgb) return static_cast<int>(i);
    return other_colour;
}

// Compares squared RGB distances over the whole palette. Index 130 is (175, 95, 0), only 25 + 100
// = 125 away from brown (170, 85, 0), so it reads as 6.
int nearest_vga_colour(const Colour& c, int fallback) {
    screen::Rgb rgb = rgb_of(c, fallback);
    int best = 0;
    long best_distance = -1;
    for (std::size_t i = 0; i < screen::vga_palette.size(); ++i) {
        const screen::Rgb& p = screen::vga_palette[i];
        long dr = p.r - rgb.r, dg = p.g - rgb.g, db = p.b - rgb.b;
        long d = dr * dr + dg * dg + db * db;
        // The negative start value lets the first entry in; the strict comparison gives a tie to
        // the lower colour number.
        if (best_distance < 0 || d < best_distance) {
            best = static_cast<int>(i);
            best_distance = d;
        }
    }
    return best;
}

PaneScreen::PaneScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

// x and y count from 0 here, while the public methods count from 1. Input beyond the last row is
// ignored, and cells that are never reached keep their defaults: blank and not written.
PaneScreen PaneScreen::parse(std::string_view capture, int columns, int rows) {
    PaneScreen s(columns, rows);
    Pen pen;
    int x = 0, y = 0;
    std::size_t i = 0;
    while (i < capture.size() && y < rows) {
        unsigned char ch = static_cast<unsigned char>(capture[i]);
        if (ch == '\n') {
            ++y;
            x = 0;
            ++i;
        } else if (ch == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            // Finds the sequence's final byte, 0x40 to 0x7e. Sequences ending in anything but 'm'
            // are skipped without effect.
            std::size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e))
                ++end;
            if (end < capture.size() && capture[end] == 'm')
                apply_sgr(pen, parameters(capture.substr(i + 2, end - i - 2)));
            // For a sequence cut off by the end of the capture this lands past the end, which
            // stops the loop.
            i = end + 1;
        } else {
            std::size_t n = std::min(glyph_length(ch), capture.size() - i);
            // Glyphs beyond the last column are dropped, not wrapped; only a newline starts the
            // next row.
            if (x < columns) {
                Cell& c = s.cells_[static_cast<std::size_t>(y * columns + x)];
                c.glyph = std::string(capture.substr(i, n));
                c.fg = pen.fg;
                c.bg = pen.bg;
                c.reverse = pen.reverse;
                c.written = true;
            }
            ++x;
            i += n;
        }
    }
    return s;
}

// The shared blank cell lets this return a reference even outside the pane. A reference to a real
// cell is valid only as long as the screen it came from.
const Cell& PaneScreen::at(int column, int row) const {
    static const Cell blank;
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return blank;
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::string PaneScreen::text(int column, int row, int length) const {
    std::string out;
    for (int x = column; x < column + length; ++x)
        out += at(x, row).glyph;
    return out;
}

// Written and erased blanks are trimmed alike, so only Cell::written tells "ab " from "ab".
std::string PaneScreen::row(int row) const {
    std::string out = text(1, row, columns_);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The swap comes before the conversion, so a reversed cell in default colours still gives
// default_colour.
int PaneScreen::fg(int column, int row) const {
    const Cell& c = at(column, row);
    return vga_colour(c.reverse ? c.bg : c.fg);
}

int PaneScreen::bg(int column, int row) const {
    const Cell& c = at(column, row);
    return vga_colour(c.reverse ? c.fg : c.bg);
}

int PaneScreen::fill(int column, int row) const {
    const Cell& c = at(column, row);
    // Any glyph other than the full block is treated like a blank and judged by its background.
    bool block = c.glyph == "\u2588";
    // A blank shows its background, a full block its foreground; reverse
    // video swaps the two.
    bool show_fg = block != c.reverse;
    // Default colours are taken as light grey on black, so an unwritten cell fills as 0.
    return show_fg ? nearest_vga_colour(c.fg, 7) : nearest_vga_colour(c.bg, 0);
}

std::string PaneScreen::dump() const {
    std::string out;
    for (int y = 1; y <= rows_; ++y) {
        std::string n = std::to_string(y);
        // The padding relies on row numbers of at most three digits.
        out += std::string(3 - n.size(), ' ') + n + " |" + row(y) + "\n";
    }
    out += "cursor at column " + std::to_string(cursor_.first) + ", row " +
           std::to_string(cursor_.second) + "\n";
    return out;
}

// Colours are compared in the form tmux wrote them, so an index and an RGB value that look the
// same still differ. The size check comes first because the loop indexes both cell lists together.
bool operator==(const PaneScreen& a, const PaneScreen& b) {
    if (a.columns_ != b.columns_ || a.rows_ != b.rows_) return false;
    for (std::size_t i = 0; i < a.cells_.size(); ++i) {
        const Cell& p = a.cells_[i];
        const Cell& q = b.cells_[i];
        if (p.glyph != q.glyph || p.fg != q.fg || p.bg != q.bg || p.reverse != q.reverse ||
            p.written != q.written)
            return false;
    }
    return true;
}

} // namespace terminal_test
