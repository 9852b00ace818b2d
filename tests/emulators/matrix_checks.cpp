#include "tests/emulators/matrix_checks.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "screen/codec/utf8.h"
#include "screen/pixels/labels.h"
#include "screen/pixels/picture_layout.h"
#include "screen/pixels/picture_scale.h"
#include "screen/scripted/png.h"

namespace emulators {
namespace {

constexpr int columns = 80, rows = 25;
constexpr unsigned magenta_hint = 0xFFFFFFFF; // no colour
// How far a glyph's ink may stray from the way between its background and
// its colour: fonts smooth their edges in their own ways.
constexpr int ink_tolerance = 16;
// A smoothed edge's blend of two colours is rounded to whole steps.
constexpr int blend_tolerance = 2;

int channel(unsigned rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

bool near(unsigned a, unsigned b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
    return true;
}

// Whether `p` lies (within `tolerance`) on the straight way from `a` to
// `b`, as a glyph's smoothed edge between its ink and its background does.
bool between(unsigned p, unsigned a, unsigned b, int tolerance) {
    double t_low = 0, t_high = 1;
    for (int shift : {0, 8, 16}) {
        const double pa = channel(a, shift), pb = channel(b, shift), pp = channel(p, shift);
        if (pa == pb) {
            if (std::abs(pp - pa) > tolerance) return false;
            continue;
        }
        double lo = (pp - tolerance - pa) / (pb - pa), hi = (pp + tolerance - pa) / (pb - pa);
        if (lo > hi) std::swap(lo, hi);
        t_low = std::max(t_low, lo);
        t_high = std::min(t_high, hi);
    }
    return t_low <= t_high;
}

unsigned pixel(const screen::Image& shot, int x, int y) { return colour_at(shot, x, y); }

std::string cell_name(int column, int row) { return "cell " + std::to_string(column) + "," + std::to_string(row); }

// The most frequent colour of a rectangle.
unsigned modal(const screen::Image& shot, int x0, int y0, int w, int h) {
    std::map<unsigned, int> seen;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) ++seen[pixel(shot, x, y)];
    unsigned best = 0;
    int most = -1;
    for (const auto& [rgb, n] : seen)
        if (n > most) {
            best = rgb;
            most = n;
        }
    return best;
}

// The 256-colour palette's colour at `index` (16-255), as xterm and the
// terminals that copy it define it.
unsigned palette_256(int index) {
    if (index >= 232) {
        const unsigned v = static_cast<unsigned>(8 + 10 * (index - 232));
        return (v << 16) | (v << 8) | v;
    }
    const int i = index - 16;
    auto level = [](int n) { return n == 0 ? 0u : static_cast<unsigned>(55 + 40 * n); };
    return (level(i / 36) << 16) | (level(i / 6 % 6) << 8) | level(i % 6);
}

// The characters of a snapshot's line (valid UTF-8: the layer wrote it).
std::u32string decoded(const std::string& line) {
    std::u32string out;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < line.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(line[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += code;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace

std::optional<Calibration> calibrate(const screen::Image& shot, std::string* why) {
    // The calibration's magenta: the most frequent colour that is not the
    // root window's black.
    std::map<unsigned, long> seen;
    for (int y = 0; y < shot.height; y += 2)
        for (int x = 0; x < shot.width; x += 2) ++seen[pixel(shot, x, y)];
    unsigned magenta = magenta_hint;
    long most = 0;
    for (const auto& [rgb, n] : seen)
        if (rgb != 0 && n > most) {
            magenta = rgb;
            most = n;
        }
    int left = shot.width, top = shot.height, right = -1, bottom = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (pixel(shot, x, y) == magenta) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int width = right - left + 1, height = bottom - top + 1;
    if (right < 0 || width % columns != 0 || height % rows != 0) {
        if (why)
            *why = "no calibration screen of 80x25 cells: " + hex(magenta) + " spans " + std::to_string(width) + "x" +
                   std::to_string(height) + " at " + std::to_string(left) + "," + std::to_string(top);
        return std::nullopt;
    }
    Calibration c;
    c.left = left;
    c.top = top;
    c.cell_width = width / columns;
    c.cell_height = height / rows;
    auto centre = [&](int column, int row) {
        return pixel(shot, left + (column - 1) * c.cell_width + c.cell_width / 2,
                     top + (row - 1) * c.cell_height + c.cell_height / 2);
    };
    // Row 3: ten blanks written in blue, then ten in the terminal's own colours.
    const unsigned blue = centre(5, 3);
    c.background = centre(15, 3);
    c.erases_in_colour = centre(5, 1) == blue && centre(75, 2) == blue;
    return c;
}

unsigned shown_rgb(Colours colours, std::uint8_t vga) {
    const unsigned want = vga_rgb(vga);
    if (colours == Colours::exact) return want;
    if (colours == Colours::xterm_16) {
        // VGA's order (blue first) is the reverse of ANSI's (red first).
        static const unsigned xterm[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                           0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                           0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
        const int v = vga & 7, ansi = ((v & 1) << 2) | (v & 2) | ((v & 4) >> 2);
        return xterm[ansi + (vga & 8)];
    }
    static unsigned found[16] = {};
    static bool known[16] = {};
    if (known[vga & 15]) return found[vga & 15];
    unsigned best = 0;
    long best_distance = -1;
    for (int i = 16; i < 256; ++i) {
        const unsigned c = palette_256(i);
        long d = 0;
        for (int shift : {0, 8, 16}) {
            const long diff = channel(c, shift) - channel(want, shift);
            d += diff * diff;
        }
        if (best_distance < 0 || d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    known[vga & 15] = true;
    return found[vga & 15] = best;
}

const char* name_of(Pixels pixels) {
    switch (pixels) {
    case Pixels::sixel: return "sixel";
    case Pixels::kitty: return "kitty image";
    case Pixels::half: return "half blocks";
    case Pixels::quadrants: return "quadrants";
    case Pixels::sextants: return "sextants";
    }
    return "?";
}

const char* name_of(Seen seen) {
    switch (seen) {
    case Seen::hole: return "hole";
    case Seen::colour: return "colour";
    case Seen::ink: return "ink";
    case Seen::band: return "band";
    case Seen::around: return "around";
    case Seen::picture: return "picture";
    case Seen::blurred: return "blurred";
    case Seen::missing: return "missing";
    }
    return "?";
}

void Findings::add(Seen seen, const std::string& where) {
    if (++counts[seen] <= 4) first[seen] += "    " + where + "\n";
}

std::string Findings::summary() const {
    std::string s;
    for (const auto& [seen, n] : counts) s += std::string(name_of(seen)) + " x" + std::to_string(n) + ":\n" + first.at(seen);
    return s;
}

std::optional<TextSnapshot> read_text_snapshot(const std::string& folder, const std::string& name) {
    std::ifstream text(folder + "/" + name + ".txt"), colours(folder + "/" + name + ".colours"),
        json(folder + "/" + name + ".json");
    if (!text || !colours) return std::nullopt;
    TextSnapshot s;
    std::string line;
    while (std::getline(text, line)) s.rows.push_back(decoded(line));
    while (std::getline(colours, line)) {
        std::vector<std::uint8_t> fg, bg;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            fg.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 1), nullptr, 16)));
            bg.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 1, 1), nullptr, 16)));
        }
        s.fg.push_back(fg);
        s.bg.push_back(bg);
    }
    if (s.rows.size() != rows || s.fg.size() != rows) return std::nullopt;
    for (int r = 0; r < rows; ++r)
        if (s.rows[static_cast<std::size_t>(r)].size() != columns || s.fg[static_cast<std::size_t>(r)].size() != columns)
            return std::nullopt;
    std::stringstream j;
    j << json.rdbuf();
    const std::string js = j.str();
    const std::size_t at = js.find("\"cursor\":[");
    if (at != std::string::npos) std::sscanf(js.c_str() + at, "\"cursor\":[%d,%d]", &s.cursor_column, &s.cursor_row);
    return s;
}

Findings check_text(const screen::Image& shot, const Calibration& c, const TextSnapshot& want, const Expectation& e) {
    Findings f;
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            if (column == want.cursor_column && row == want.cursor_row) continue; // it may blink
            const std::size_t r = static_cast<std::size_t>(row - 1), k = static_cast<std::size_t>(column - 1);
            const char32_t ch = want.rows[r][k];
            const unsigned fg = shown_rgb(e.colours, want.fg[r][k]), bg = shown_rgb(e.colours, want.bg[r][k]);
            const int x0 = c.left + (column - 1) * c.cell_width, y0 = c.top + (row - 1) * c.cell_height;
            const bool blank = ch == U' ' || ch == 0 || ch == U'\u00A0';
            const bool block = ch == U'\u2588';
            if (blank || block || fg == bg) {
                const unsigned target = block ? fg : bg;
                long off = 0, in_default = 0;
                unsigned first_off = 0;
                for (int y = y0; y < y0 + c.cell_height; ++y)
                    for (int x = x0; x < x0 + c.cell_width; ++x) {
                        const unsigned p = pixel(shot, x, y);
                        if (near(p, target, e.tolerance)) continue;
                        if (off++ == 0) first_off = p;
                        if (p == c.background) ++in_default;
                    }
                if (off == 0) continue;
                const std::string where = cell_name(column, row) + ": " + hex(first_off) + " for " + hex(target);
                f.add(in_default * 2 > off && target != c.background ? Seen::hole : Seen::colour, where);
                continue;
            }
            // A glyph: its cell mostly its background (or its ink, for a
            // heavy glyph), and some pixel in its own ink.
            const unsigned m = modal(shot, x0, y0, c.cell_width, c.cell_height);
            if (!near(m, bg, e.tolerance) && !near(m, fg, e.tolerance)) {
                const std::string where = cell_name(column, row) + " '" + screen::codec::utf8(ch) +
                                          "': mostly " + hex(m) + " for " + hex(bg) + " with " + hex(fg);
                f.add(m == c.background ? Seen::hole : Seen::colour, where);
                continue;
            }
            // The pixel farthest from the background: the glyph's ink, on
            // the way to its colour and most of the way there (a smoothed
            // font may reach it nowhere in a thin stroke).
            unsigned farthest = m;
            int far_distance = -1;
            for (int y = y0; y < y0 + c.cell_height; ++y)
                for (int x = x0; x < x0 + c.cell_width; ++x) {
                    const unsigned p = pixel(shot, x, y);
                    int d = 0;
                    for (int shift : {0, 8, 16}) d += std::abs(channel(p, shift) - channel(bg, shift));
                    if (d > far_distance) {
                        far_distance = d;
                        farthest = p;
                    }
                }
            int full = 0;
            for (int shift : {0, 8, 16}) full += std::abs(channel(fg, shift) - channel(bg, shift));
            if (!between(farthest, bg, fg, ink_tolerance + e.tolerance) || 3 * far_distance < full)
                f.add(Seen::ink, cell_name(column, row) + " '" + screen::codec::utf8(ch) + "': ink " + hex(farthest) +
                                     " for " + hex(fg) + " on " + hex(bg));
        }
    return f;
}

Findings check_picture(const screen::Image& shot, const Calibration& c, const screen::pixels::Picture& fb,
                       const Expectation& e, bool ended) {
    Findings f;
    screen::TerminalTraits t;
    t.columns = columns;
    t.rows = rows;
    t.cell_width = c.cell_width;
    t.cell_height = c.cell_height;
    const bool image = e.pixels == Pixels::sixel || e.pixels == Pixels::kitty;
    const int across = e.pixels == Pixels::half ? 1 : 2;
    const int down = e.pixels == Pixels::half ? 2 : e.pixels == Pixels::quadrants ? 2 : 3;
    const screen::pixels::PictureLayout layout =
        image ? screen::pixels::lay_out_image(t) : screen::pixels::lay_out_symbols(t, across, down);
    const screen::pixels::Picture shown =
        image ? screen::pixels::scale_picture(fb, layout.width, layout.height) : screen::pixels::Picture{};
    const int px0 = c.left + (layout.left_column - 1) * c.cell_width, py0 = c.top + (layout.top_row - 1) * c.cell_height;
    const int pw = image ? layout.width : layout.columns * c.cell_width;
    const int ph = image ? layout.height : layout.rows * c.cell_height;

    // Around the picture: the graphics screen's black, to the text area's
    // edges; after the end, from the row below the picture's cells down, the
    // terminal's own background again (but for the cursor, at its start).
    const unsigned black = shown_rgb(e.colours, 0);
    const int below = c.top + (layout.top_row - 1 + layout.rows) * c.cell_height;
    for (int y = c.top; y < c.top + rows * c.cell_height; ++y)
        for (int x = c.left; x < c.left + columns * c.cell_width; ++x) {
            if (x >= px0 && x < px0 + pw && y >= py0 && y < py0 + ph) continue;
            const bool ended_below = ended && y >= below;
            if (ended_below && x < c.left + c.cell_width && y < below + c.cell_height) continue;
            const unsigned p = pixel(shot, x, y);
            const std::string where = "pixel " + std::to_string(x - c.left) + "," + std::to_string(y - c.top) +
                                      (ended_below ? " below the picture: " : " beside the picture: ") + hex(p);
            if (ended_below) {
                if (p != c.background) f.add(Seen::around, where);
                continue;
            }
            if (near(p, black, e.tolerance)) continue;
            f.add(p == c.background ? Seen::band : Seen::around, where);
        }

    std::set<unsigned> palette;
    for (std::uint8_t v : shown.pixels) palette.insert(image ? vga_rgb(v) : shown_rgb(e.colours, v));
    if (image) {
        std::set<unsigned> made_up;
        long wrong = 0;
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x) {
                const unsigned want = vga_rgb(shown.at(x, y));
                const unsigned got = pixel(shot, px0 + x, py0 + y);
                if (near(got, want, e.picture_tolerance)) continue;
                ++wrong;
                bool known = false;
                for (unsigned p : palette) known = known || near(got, p, e.picture_tolerance);
                if (!known) made_up.insert(got);
                if (wrong <= 4)
                    f.add(Seen::picture, "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + hex(got) +
                                             " for " + hex(want));
                else
                    ++f.counts[Seen::picture];
            }
        // Smoothing shows as colours of its own, many of them.
        if (made_up.size() > 16) {
            f.counts[Seen::blurred] = static_cast<long>(made_up.size());
            f.first[Seen::blurred] = "    " + std::to_string(made_up.size()) + " colours the picture does not have\n";
        }
        return f;
    }
    // Symbols: each cell only in the colours of the graphics screen's
    // pixels it stands for (a smoothed edge between two of them is fine).
    // The pixels, not the dots: the picture's text is written as
    // characters in its own colours, which its thin strokes lose in dots,
    // near where it stood: half a cell up or down, and two cells across (a
    // line of text in the terminal's cells is wider than the picture's).
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < layout.columns; ++column) {
            std::set<unsigned> colours;
            const int sx0 = std::max(0, (column - 2) * fb.width / layout.columns);
            const int sx1 = std::min(fb.width, (column + 3) * fb.width / layout.columns);
            const int sy0 = std::max(0, (2 * row - 1) * fb.height / (2 * layout.rows));
            const int sy1 = std::min(fb.height, (2 * row + 3) * fb.height / (2 * layout.rows));
            for (int y = sy0; y < sy1; ++y)
                for (int x = sx0; x < sx1; ++x) colours.insert(shown_rgb(e.colours, fb.at(x, y)));
            const int x0 = px0 + column * c.cell_width, y0 = py0 + row * c.cell_height;
            long off = 0;
            unsigned first = 0;
            for (int y = y0; y < y0 + c.cell_height; ++y)
                for (int x = x0; x < x0 + c.cell_width; ++x) {
                    const unsigned p = pixel(shot, x, y);
                    bool fine = false;
                    for (unsigned a : colours)
                        for (unsigned b : colours) fine = fine || between(p, a, b, std::max(e.tolerance, blend_tolerance));
                    if (!fine && off++ == 0) first = p;
                }
            if (off > 0)
                f.add(Seen::picture, cell_name(column + 1, layout.top_row + row) + ": " + hex(first) + " of " +
                                         std::to_string(colours.size()) + " colours, first " + hex(*colours.begin()));
        }
    // A glyph that falls short of its cell leaves a row of the cell's
    // background along its top or bottom: a tick at every row of a bar's
    // edge. No symbol splits a cell between its first two rows of pixels
    // or its last two, so these show alike, away from the cell's sides
    // and its middle (where a split down the cell is smoothed) and from
    // the picture's text, which is the terminal's characters.
    std::vector<screen::pixels::Label> labels = screen::pixels::find_labels(fb);
    const auto near_text = [&](int column, int row) {
        for (const screen::pixels::Label& l : labels) {
            const int lx0 = l.x * layout.columns / fb.width - 2, lx1 = (l.x + 8 * static_cast<int>(l.text.size())) * layout.columns / fb.width + 2;
            const int ly0 = l.y * layout.rows / fb.height - 1, ly1 = (l.y + 8) * layout.rows / fb.height + 1;
            if (column >= lx0 && column <= lx1 && row >= ly0 && row <= ly1) return true;
        }
        return false;
    };
    if (c.cell_height >= 6)
        for (int row = 0; row < layout.rows; ++row)
            for (int column = 0; column < layout.columns; ++column) {
                if (near_text(column, row)) continue;
                const int x0 = px0 + column * c.cell_width, y0 = py0 + row * c.cell_height;
                const int middle = x0 + c.cell_width / 2;
                for (int x = x0 + 1; x < x0 + c.cell_width - 1; ++x) {
                    if (std::abs(x - middle) <= 1) continue;
                    const int bottom = y0 + c.cell_height - 1;
                    if (near(pixel(shot, x, y0), pixel(shot, x, y0 + 1), blend_tolerance) &&
                        near(pixel(shot, x, bottom), pixel(shot, x, bottom - 1), blend_tolerance))
                        continue;
                    f.add(Seen::picture, cell_name(column + 1, layout.top_row + row) +
                                             ": its top or bottom row of pixels unlike the next (a glyph short of its cell)");
                    break;
                }
            }
    // Which symbols they are, from the cells split in two colours: a split
    // across (quadrants, sextants), a split into thirds down (sextants).
    // Told by a line drawing (the spiral) only: a bar's top edge falls
    // anywhere in its cell.
    const std::set<std::uint8_t> drawn(fb.pixels.begin(), fb.pixels.end());
    if (drawn.size() > 2) return f;
    long split = 0, across_split = 0, thirds = 0;
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < layout.columns; ++column) {
            const int x0 = px0 + column * c.cell_width, y0 = py0 + row * c.cell_height;
            auto at = [&](double fx, double fy) {
                return pixel(shot, x0 + static_cast<int>(fx * c.cell_width), y0 + static_cast<int>(fy * c.cell_height));
            };
            for (double fx : {0.25, 0.75}) {
                const unsigned p1 = at(fx, 0.2), p2 = at(fx, 0.42), p3 = at(fx, 0.58), p4 = at(fx, 0.8);
                if (p1 == p4 && p2 == p3 && p1 == p2) continue;
                ++split;
                if (p1 != p2 || p3 != p4) ++thirds;
            }
            for (double fy : {0.2, 0.8})
                if (at(0.25, fy) != at(0.75, fy)) ++across_split;
        }
    const Pixels seen = 4 * thirds > split ? Pixels::sextants : 4 * across_split > split ? Pixels::quadrants : Pixels::half;
    if (split > 0 && seen != e.pixels)
        f.add(Seen::picture, std::string("the picture is in ") + name_of(seen) + ", not " + name_of(e.pixels));
    return f;
}

std::optional<screen::pixels::Picture> picture_of_png(const std::string& path) {
    const std::optional<screen::Image> png = screen::read_png(path);
    if (!png) return std::nullopt;
    screen::pixels::Picture p(png->width, png->height);
    for (int y = 0; y < png->height; ++y)
        for (int x = 0; x < png->width; ++x) {
            const unsigned rgb = colour_at(*png, x, y);
            int index = -1;
            for (int v = 0; v < 16; ++v)
                if (vga_rgb(static_cast<std::uint8_t>(v)) == rgb) index = v;
            if (index < 0) return std::nullopt;
            p.set(x, y, static_cast<std::uint8_t>(index));
        }
    return p;
}

screen::Image text_area(const screen::Image& shot, const Calibration& c) {
    screen::Image out;
    out.width = columns * c.cell_width;
    out.height = rows * c.cell_height;
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned p = pixel(shot, c.left + x, c.top + y);
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 3;
            out.rgb[i] = static_cast<std::uint8_t>(p >> 16);
            out.rgb[i + 1] = static_cast<std::uint8_t>(p >> 8);
            out.rgb[i + 2] = static_cast<std::uint8_t>(p);
        }
    return out;
}

} // namespace emulators
