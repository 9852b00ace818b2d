// The graphics screen in the terminal itself, through libchafa: sixel or
// kitty images where the terminal shows them, else Unicode block symbols in
// the colours the terminal has (24-bit, 256 or 16).
//
// Colours: 24-bit where COLORTERM is truecolor or 24bit, 256 where TERM
// has 256 in its name, else the 16.
//
// Which one: DVANAST_PIXELS=sixel|kitty|symbols decides when set; else
// kitty or sixel when the environment names a terminal known for them, else
// sixel when the terminal answers the primary device attributes query
// (ESC [ c) with a 4 among its attributes, else symbols. The query waits
// at most 200 ms; bytes typed while it waits, before the answer, are lost.
//
// Where: the text screen holds the terminal's rows 1-25, and the picture
// goes below it. When the terminal is too short for both, it is scrolled up
// first (the text screen's top rows go into its scrollback) so that the
// whole picture shows. An image is exactly 640x480 pixels (80x30 cells of
// 8x16); symbols take 80x30 cells, or fewer when the terminal is smaller.
//
// Only chafa's own output and our cursor moves reach the terminal: every
// row of symbols is placed with CSI row;1H (no bare line feeds), a present
// is wrapped in synchronized output, and nothing is written when the
// framebuffer did not change.
#include "screen/pixels/terminal_pixels.h"

#include "screen/core/c_owner.h"
#include "screen/core/write_all.h"
#include "screen/model/palette.h"

#include <chafa.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace screen {
namespace {

enum class Pixels { sixel, kitty, symbols };

// Owners of chafa's reference-counted objects: one unref each, on every path.
using TermInfo = core::COwner<ChafaTermInfo, chafa_term_info_unref>;
using Canvas = core::COwner<ChafaCanvas, chafa_canvas_unref>;
using CanvasConfig = core::COwner<ChafaCanvasConfig, chafa_canvas_config_unref>;
using SymbolMap = core::COwner<ChafaSymbolMap, chafa_symbol_map_unref>;
void free_gstring(GString* s) { g_string_free(s, TRUE); }
using Printed = core::COwner<GString, free_gstring>;

constexpr int text_rows = 25;
constexpr int image_columns = 80, image_rows = 30; // 640x480 in cells of 8x16
constexpr int query_timeout_ms = 200;

void write_all(int fd, std::string_view bytes) { (void)core::write_all(fd, bytes); }

// True when the terminal's answer to ESC [ c lists attribute 4 (sixel).
// Reads one byte at a time so that nothing after the answer is taken.
bool terminal_answers_sixel(int in_fd, int out_fd) {
    if (!::isatty(in_fd) || !::isatty(out_fd)) return false;
    termios saved{};
    if (::tcgetattr(in_fd, &saved) != 0) return false;
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    ::tcsetattr(in_fd, TCSANOW, &quiet);
    write_all(out_fd, "\x1b[c");

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(query_timeout_ms);
    std::string seen, params;
    bool in_reply = false, done = false;
    while (!done) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        pollfd p{in_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char ch;
        const ssize_t n = ::read(in_fd, &ch, 1);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        if (!in_reply) {
            seen += ch;
            if (seen.size() > 3) seen.erase(0, seen.size() - 3);
            in_reply = seen == "\x1b[?";
        } else if (ch == 'c') {
            done = true;
        } else if ((ch >= '0' && ch <= '9') || ch == ';') {
            params += ch;
        } else {
            break; // not an attributes answer after all
        }
    }
    ::tcsetattr(in_fd, TCSANOW, &saved);
    if (!done) return false;
    std::size_t start = 0;
    while (start <= params.size()) {
        std::size_t end = params.find(';', start);
        if (end == std::string::npos) end = params.size();
        if (params.compare(start, end - start, "4") == 0) return true;
        start = end + 1;
    }
    return false;
}

struct TermSize {
    int columns = 0, rows = 0;      // 0 when unknown (not a terminal)
    int cell_height_px = 0;         // 0 when the terminal does not say
};

TermSize term_size(int fd) {
    TermSize size;
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
        if (ws.ws_ypixel > 0) size.cell_height_px = ws.ws_ypixel / ws.ws_row;
    }
    return size;
}

class TerminalPixels final : public GraphicsView {
public:
    TerminalPixels(int out_fd, Pixels pixels, ChafaCanvasMode canvas_mode, TermInfo info, TermSize size)
        : out_fd_(out_fd), pixels_(pixels), info_(std::move(info)), rgba_(static_cast<std::size_t>(Framebuffer::width * Framebuffer::height) * 4) {
        int columns = image_columns, rows = image_rows;
        if (pixels_ == Pixels::symbols) {
            // The largest 8:3 box of cells that fits the terminal.
            if (size.columns > 0 && size.columns < columns) {
                columns = size.columns;
                rows = columns * 3 / 8;
            }
            if (size.rows > 0 && size.rows < rows) {
                rows = size.rows;
                columns = rows * 8 / 3;
            }
            rows_used_ = std::max(rows, 1);
        } else {
            // An image of 480 pixels covers as many rows as the terminal's cells make of it.
            rows_used_ = pixels_ == Pixels::kitty || size.cell_height_px <= 0
                             ? image_rows
                             : (Framebuffer::height + size.cell_height_px - 1) / size.cell_height_px;
        }
        columns = std::max(columns, 1);
        rows = std::max(rows, 1);

        const CanvasConfig owned_config{chafa_canvas_config_new()};
        ChafaCanvasConfig* config = owned_config.get();
        chafa_canvas_config_set_geometry(config, columns, rows);
        chafa_canvas_config_set_cell_geometry(config, 8, 16);
        // Images carry their own palette, made from the picture's colours;
        // only symbols are held to the colours of the terminal.
        chafa_canvas_config_set_canvas_mode(config, pixels_ == Pixels::symbols ? canvas_mode : CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_pixel_mode(config, pixels_ == Pixels::sixel   ? CHAFA_PIXEL_MODE_SIXELS
                                                   : pixels_ == Pixels::kitty ? CHAFA_PIXEL_MODE_KITTY
                                                                              : CHAFA_PIXEL_MODE_SYMBOLS);
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        if (pixels_ == Pixels::symbols) {
            // Block symbols one column wide; nothing a font may lack or draw wide.
            const SymbolMap owned_symbols{chafa_symbol_map_new()};
            ChafaSymbolMap* symbols = owned_symbols.get();
            chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
            chafa_symbol_map_remove_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
            chafa_canvas_config_set_symbol_map(config, symbols);
        }
        canvas_.reset(chafa_canvas_new(config));

        // Make room below the text screen: rows 26 on, scrolled up when short.
        top_ = text_rows + 1;
        terminal_rows_ = size.rows;
        if (size.rows > 0 && top_ + rows_used_ - 1 > size.rows) {
            const int lift = std::min(top_ + rows_used_ - 1 - size.rows, text_rows);
            std::string out = "\x1b[" + std::to_string(size.rows) + ";1H";
            out.append(static_cast<std::size_t>(lift), '\n');
            write_all(out_fd_, out);
            top_ -= lift;
        }
    }

    TerminalPixels(const TerminalPixels&) = delete;
    TerminalPixels& operator=(const TerminalPixels&) = delete;

    void show(const Framebuffer& fb) override {
        if (shown_once_ && fb.version() == shown_version_) return;
        const auto& pixels = fb.pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgb c = vga_palette[pixels[i] & 0x0F];
            rgba_[4 * i] = c.r;
            rgba_[4 * i + 1] = c.g;
            rgba_[4 * i + 2] = c.b;
            rgba_[4 * i + 3] = 0xFF;
        }
        chafa_canvas_draw_all_pixels(canvas_.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), Framebuffer::width,
                                     Framebuffer::height, Framebuffer::width * 4);
        const Printed printed{chafa_canvas_print(canvas_.get(), info_.get())};
        const std::string_view art(printed->str, printed->len);

        std::string out = "\x1b[?2026h";
        if (pixels_ == Pixels::symbols) {
            int row = top_;
            std::size_t start = 0;
            while (start <= art.size()) {
                std::size_t end = art.find('\n', start);
                if (end == std::string_view::npos) end = art.size();
                if (end > start) {
                    out += "\x1b[" + std::to_string(row) + ";1H";
                    out.append(art.substr(start, end - start));
                }
                ++row;
                start = end + 1;
            }
            out += "\x1b[0m";
        } else {
            if (pixels_ == Pixels::kitty) out += "\x1b_Ga=d\x1b\\"; // the last picture goes before the new one
            out += "\x1b[" + std::to_string(top_) + ";1H";
            out.append(art);
        }
        out += "\x1b[?2026l";
        write_all(out_fd_, out);
        shown_version_ = fb.version();
        shown_once_ = true;
    }

    bool has_own_keys() const override { return false; }
    std::string take_keys(int, bool&) override { return {}; }

    // The cursor goes to the row below the picture, so that what the shell
    // writes next does not cover it.
    void finish() override {
        const int below = top_ + rows_used_;
        if (terminal_rows_ > 0 && below > terminal_rows_)
            write_all(out_fd_, "\x1b[" + std::to_string(terminal_rows_) + ";1H\r\n");
        else
            write_all(out_fd_, "\x1b[" + std::to_string(below) + ";1H");
    }

private:
    int out_fd_;
    Pixels pixels_;
    TermInfo info_;
    Canvas canvas_;
    std::vector<std::uint8_t> rgba_;
    int top_ = text_rows + 1, rows_used_ = image_rows, terminal_rows_ = 0;
    bool shown_once_ = false;
    std::uint64_t shown_version_ = 0;
};

} // namespace

std::unique_ptr<GraphicsView> open_terminal_pixels(const core::Settings& settings, TerminalIo io) {
    const int in_fd = io.in_fd, out_fd = io.out_fd;
    chafa_set_n_threads(1);
    std::vector<gchar*> env;
    for (const std::string& e : settings.environment) env.push_back(const_cast<gchar*>(e.c_str()));
    env.push_back(nullptr);
    ChafaTermDb* db = chafa_term_db_get_default();
    TermInfo owned_info{chafa_term_db_detect(db, env.data())};
    ChafaTermInfo* info = owned_info.get();

    // The colours the terminal has, as the text screen takes them too:
    // 24-bit where COLORTERM says so (a 24-bit canvas on a terminal without
    // it would show no colours at all), 256 where TERM names them, else 16.
    ChafaCanvasMode canvas_mode = CHAFA_CANVAS_MODE_INDEXED_16;
    if (settings.truecolor_named())
        canvas_mode = CHAFA_CANVAS_MODE_TRUECOLOR;
    else if (settings.term.find("256") != std::string::npos)
        canvas_mode = CHAFA_CANVAS_MODE_INDEXED_256;

    Pixels pixels = Pixels::symbols;
    const std::string_view choice = settings.pixels;
    if (choice == "sixel")
        pixels = Pixels::sixel;
    else if (choice == "kitty")
        pixels = Pixels::kitty;
    else if (choice == "symbols")
        pixels = Pixels::symbols;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        pixels = Pixels::kitty;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS) || terminal_answers_sixel(in_fd, out_fd))
        pixels = Pixels::sixel;

    // Every sequence the chosen output needs, when the environment did not
    // name a terminal that has them.
    const TermInfo fallback{chafa_term_db_get_fallback_info(db)};
    chafa_term_info_supplement(info, fallback.get());
    return std::make_unique<TerminalPixels>(out_fd, pixels, canvas_mode, std::move(owned_info), term_size(out_fd));
}

} // namespace screen
