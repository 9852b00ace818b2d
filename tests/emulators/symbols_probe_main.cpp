// symbols_probe: a probe of libchafa's block symbols for the surveys'
// line art, run inside a terminal emulator by hand (no test runs it). It
// draws one picture with one choice of symbols, sized to the terminal,
// and waits for 'q'; screenshots of it tell which choice keeps the spiral,
// the arches and the chart's labels legible.
//
//   symbols_probe PICTURE CHOICE [CELL_WIDTH CELL_HEIGHT]
//
// PICTURE: chart, spiral or arches. The cell size (default 9x19) gives the
// canvas the picture's 4:3 shape in all columns and all rows but the last.
// CHOICE:
//   blocks-80x30   today's output: blocks, 80x30 canvas of 8x16 cells, chafa scales
//   blocks         blocks (half, quarter, eighths), chafa scales
//   blocks-thin    blocks, the picture first scaled by ours to chafa's 8x8 a cell
//   blocks-grid    blocks, scaled by ours to 2x2 a cell (quadrants), then 8x8
//   sextants-thin  sextants and blocks, scaled by ours to 8x8 a cell
//   sextants-grid  sextants and blocks, scaled by ours to 2x3 a cell, then 8x8
//   braille-thin   braille dots, scaled by ours to 8x8 a cell
//   braille-grid   braille dots, scaled by ours to 2x4 a cell, then 8x8
//   border-thin    blocks and box-drawing borders, scaled by ours to 8x8 a cell
// A choice ending in "+labels" also writes the picture's text (found by
// its exact 8x8 glyphs) as characters of the terminal's font, centred on
// the cells where it stood.
#include "screen/model/fonts.h"
#include "screen/model/palette.h"
#include "screen/pixels/picture_scale.h"
#include "tests/emulators/survey_pictures.h"

#include <chafa.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

void write_all(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(1, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Text drawn with the 8x8 font: where each run of glyphs stands, in which
// colour on which background.
struct Label {
    int x, y; // top left of the first glyph
    std::string text;
    std::uint8_t colour, background;
};

std::vector<Label> find_labels(const screen::pixels::Picture& p) {
    std::map<std::uint64_t, char> glyphs;
    // Letters and digits only: a small glyph such as '.' or '-' matches any
    // fragment of line art or of another glyph.
    for (int code = 33; code < 127; ++code) {
        if (!std::isalnum(code)) continue;
        std::uint64_t bits = 0;
        for (int r = 0; r < 8; ++r) bits = bits << 8 | screen::graphics_glyph_row(static_cast<std::uint8_t>(code), r);
        if (bits != 0) glyphs.emplace(bits, static_cast<char>(code));
    }
    std::vector<Label> labels;
    std::vector<bool> taken(static_cast<std::size_t>(p.width * p.height));
    for (int y = 0; y + 8 <= p.height; ++y)
        for (int x = 0; x + 8 <= p.width; ++x) {
            if (taken[static_cast<std::size_t>(y * p.width + x)]) continue;
            // A glyph in one of the window's colours: its lit pixels that colour, none of the others.
            auto glyph_at = [&](int gx, int gy, std::uint8_t& colour) -> char {
                std::array<bool, 16> seen{};
                for (int i = 0; i < 64; ++i) seen[p.at(gx + i % 8, gy + i / 8)] = true;
                for (std::uint8_t c = 1; c < 16; ++c) {
                    if (!seen[c]) continue;
                    std::uint64_t bits = 0;
                    for (int r = 0; r < 8; ++r)
                        for (int k = 0; k < 8; ++k) bits = bits << 1 | (p.at(gx + k, gy + r) == c);
                    const auto it = glyphs.find(bits);
                    if (it != glyphs.end()) {
                        colour = c;
                        return it->second;
                    }
                }
                return 0;
            };
            std::uint8_t colour = 0;
            char ch = glyph_at(x, y, colour);
            if (!ch) continue;
            // The background: the window's colour that is not the glyph's.
            std::uint8_t background = 0;
            for (int i = 0; i < 64; ++i)
                if (p.at(x + i % 8, y + i / 8) != colour) background = p.at(x + i % 8, y + i / 8);
            Label l{x, y, std::string(1, ch), colour, background};
            // The rest of the run: glyphs (or blanks between words) every 8 pixels.
            for (int gx = x + 8; gx + 8 <= p.width; gx += 8) {
                std::uint8_t next_colour = 0;
                const char next = glyph_at(gx, y, next_colour);
                if (next && next_colour == colour) {
                    l.text += next;
                    continue;
                }
                bool blank = true;
                for (int i = 0; i < 64 && blank; ++i) blank = p.at(gx + i % 8, y + i / 8) == l.background;
                if (!blank) break;
                l.text += ' ';
            }
            while (l.text.back() == ' ') l.text.pop_back();
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < static_cast<int>(l.text.size()) * 8 && x + c < p.width; ++c)
                    taken[static_cast<std::size_t>((y + r) * p.width + x + c)] = true;
            labels.push_back(l);
        }
    return labels;
}

std::string sgr(const char* which, std::uint8_t vga) {
    const screen::Rgb c = screen::vga_palette[vga];
    return std::string("\x1b[") + which + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: symbols_probe PICTURE CHOICE [CELL_WIDTH CELL_HEIGHT]\n");
        return 2;
    }
    const std::optional<screen::Framebuffer> fb = emulators::survey_picture(argv[1]);
    if (!fb) return 2;
    const std::string choice = argv[2];
    const int cell_w = argc > 4 ? std::atoi(argv[3]) : 9, cell_h = argc > 4 ? std::atoi(argv[4]) : 19;
    winsize ws{};
    ::ioctl(1, TIOCGWINSZ, &ws);
    const int cols = ws.ws_col > 0 ? ws.ws_col : 80, rows = ws.ws_row > 0 ? ws.ws_row : 25;

    // The canvas: the picture's shape in cells of cell_w x cell_h.
    int canvas_cols = 80, canvas_rows = 30;
    if (choice != "blocks-80x30") {
        const screen::pixels::Size px = screen::pixels::fit_size(640, 480, cols * cell_w, (rows - 1) * cell_h);
        canvas_cols = (px.width + cell_w / 2) / cell_w;
        canvas_rows = (px.height + cell_h / 2) / cell_h;
    }
    screen::pixels::Picture picture = screen::pixels::picture_of(*fb);
    const bool with_labels = choice.ends_with("+labels");
    const std::vector<Label> labels = with_labels ? find_labels(picture) : std::vector<Label>{};
    // The labels' pixels go before the symbols are made: the labels come as text.
    for (const Label& l : labels)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < static_cast<int>(l.text.size()) * 8 && l.x + c < picture.width; ++c)
                if (picture.at(l.x + c, l.y + r) == l.colour) picture.set(l.x + c, l.y + r, l.background);
    const std::string how = choice.substr(0, choice.find('+'));
    if (how.ends_with("-thin")) {
        picture = screen::pixels::scale_picture(picture, canvas_cols * 8, canvas_rows * 8);
    } else if (how.ends_with("-grid")) {
        const int dots_down = choice.starts_with("braille") ? 4 : choice.starts_with("sextants") ? 3 : 2;
        picture = screen::pixels::scale_picture(picture, canvas_cols * 2, canvas_rows * dots_down);
        picture = screen::pixels::scale_picture(picture, canvas_cols * 8, canvas_rows * 8);
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(picture.width * picture.height) * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const screen::Rgb c = screen::vga_palette[picture.pixels[i]];
        rgba[4 * i] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
        rgba[4 * i + 3] = 0xFF;
    }

    chafa_set_n_threads(1);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, canvas_cols, canvas_rows);
    chafa_canvas_config_set_cell_geometry(config, choice == "blocks-80x30" ? 8 : cell_w, choice == "blocks-80x30" ? 16 : cell_h);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    int tags = CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE;
    if (choice.starts_with("sextants")) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
    if (choice.starts_with("braille")) tags = CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE;
    if (choice.starts_with("border")) tags |= CHAFA_SYMBOL_TAG_BORDER;
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(tags));
    chafa_symbol_map_remove_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width, picture.height,
                                 picture.width * 4);
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    GString* printed = chafa_canvas_print(canvas, info);

    termios saved{};
    const bool tty = ::tcgetattr(0, &saved) == 0;
    if (tty) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(0, TCSANOW, &raw);
    }
    std::string out = "\x1b[?25l\x1b[H\x1b[2J";
    const std::string art(printed->str, printed->len);
    int row = 1;
    for (std::size_t start = 0; start <= art.size();) {
        std::size_t end = art.find('\n', start);
        if (end == std::string::npos) end = art.size();
        out += "\x1b[" + std::to_string(row++) + ";1H" + art.substr(start, end - start);
        start = end + 1;
    }
    if (with_labels) {
        for (const Label& l : labels) {
            const int length = static_cast<int>(l.text.size());
            const int centre_col = (2 * l.x + 8 * length) * canvas_cols / (2 * 640);
            const int row_at = (l.y + 4) * canvas_rows / 480;
            const int col = std::max(0, std::min(canvas_cols - length, centre_col - length / 2));
            out += "\x1b[" + std::to_string(row_at + 1) + ";" + std::to_string(col + 1) + "H" + sgr("38", l.colour) +
                   sgr("48", l.background) + l.text;
        }
    }
    out += "\x1b[0m\x1b[" + std::to_string(rows) + ";1H";
    write_all(out);
    g_string_free(printed, TRUE);
    chafa_term_info_unref(info);
    chafa_canvas_unref(canvas);
    if (tty) {
        char c = 0;
        while (::read(0, &c, 1) == 1 && c != 'q') {
        }
        write_all("\x1b[?25h");
        ::tcsetattr(0, TCSANOW, &saved);
    }
    return 0;
}
