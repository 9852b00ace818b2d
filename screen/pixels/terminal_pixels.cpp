// The graphics screen in the terminal itself.
//
// Which output: DVANAST_PIXELS=sixel|kitty|symbols decides when set; else
// kitty where the environment names a terminal that has its images
// (libchafa's detection), else sixel where the terminal's device
// attributes list it (the terminal backend asked; where the terminal
// answered nothing, where the environment names a terminal known for
// sixels), else symbols.
//
// Where and how large: picture_layout.h. The picture is drawn whole at
// every show after the terminal changed (resized, cleared, stopped and
// continued) and whenever the framebuffer changed; nothing is written
// otherwise. At the end it stays, with the cursor on the row below it.
//
// Sixel: our own encoder (sixel.h), the picture scaled to its size keeping
// thin lines (picture_scale.h), one register for each VGA colour the
// picture has, black painted too (mlterm leaves an unpainted pixel
// transparent). Registers as DEC's percentages, the nearest of which xterm
// shows 1/255 off; as exact 8-bit values for mlterm, which takes them. The
// last stream is kept for a redraw of the same picture at the same size.
//
// Symbols: the picture scaled to the symbols' dots keeping thin lines, each
// cell one symbol in two colours (symbols.h) at the colour depth of the
// text screen, the picture's text written as the terminal's characters
// where it stood (labels.h); every row placed with CSI row;1H, no bare
// line feeds; a present wrapped in synchronized output.
#include "screen/pixels/terminal_pixels.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screen/core/c_owner.h"
#include "screen/core/sequences.h"
#include "screen/codec/utf8.h"
#include "screen/model/palette.h"
#include "screen/pixels/labels.h"
#include "screen/pixels/picture_layout.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "screen/pixels/symbols.h"

namespace screen {
namespace {

namespace seq = sequences;
using pixels::Picture;
using seq::cursor_to;
using pixels::PictureLayout;

enum class Output { sixel, kitty, symbols };

// Owners of chafa's reference-counted objects: one unref each, on every path.
using TermInfo = core::COwner<ChafaTermInfo, chafa_term_info_unref>;
using Canvas = core::COwner<ChafaCanvas, chafa_canvas_unref>;
using CanvasConfig = core::COwner<ChafaCanvasConfig, chafa_canvas_config_unref>;
void free_gstring(GString* s) { g_string_free(s, TRUE); }
using Printed = core::COwner<GString, free_gstring>;

class TerminalPixels final : public GraphicsView {
public:
    TerminalPixels(PixelTerminal& terminal, Output output, TermInfo info)
        : terminal_(terminal), output_(output), info_(std::move(info)) {
        lay_out();
    }

    void show(const Framebuffer& fb) override {
        if (!stale_ && shown_once_ && fb.version() == shown_version_) return;
        std::string out(seq::sync_begin);
        switch (output_) {
        case Output::sixel: out += sixel_of(fb); break;
        case Output::kitty: out += kitty_of(fb); break;
        case Output::symbols: out += symbols_of(fb); break;
        }
        out += seq::sgr_reset;
        out += seq::sync_end;
        terminal_.write(out);
        shown_version_ = fb.version();
        shown_once_ = true;
        stale_ = false;
    }

    void terminal_changed() override {
        stale_ = true;
        lay_out();
    }

    bool covers_text() const override { return layout_.covers_text; }
    bool has_own_keys() const override { return false; }
    ViewKeys take_keys(int) override { return {}; }

    // The cursor goes to the row below the picture, so that what the shell
    // writes next does not cover it.
    void finish() override {
        const int below = std::min(layout_.top_row + layout_.rows, std::max(terminal_.traits().rows, 1));
        terminal_.write(cursor_to(below, 1));
    }

private:
    void lay_out() {
        const TerminalTraits& t = terminal_.traits();
        const SymbolSet set = t.symbols;
        layout_ = output_ == Output::symbols ? pixels::lay_out_symbols(t, pixels::dots_across(set), pixels::dots_down(set))
                                             : pixels::lay_out_image(t);
    }

    // The picture is encoded again only when it or its size or registers
    // changed: a terminal that was cleared, continued or resized within the
    // same size of picture gets the same stream again.
    std::string sixel_of(const Framebuffer& fb) {
        pixels::SixelOptions options;
        options.black = pixels::SixelBlack::drawn;
        options.registers = terminal_.traits().mlterm ? pixels::SixelRegisters::rgb_8bit : pixels::SixelRegisters::percent;
        const SixelKey key{fb.version(), layout_.width, layout_.height, options.registers};
        if (sixel_.empty() || !(key == sixel_key_)) {
            const Picture picture = pixels::scale_picture(pixels::picture_of(fb), layout_.width, layout_.height);
            sixel_ = pixels::encode_sixel(picture, options);
            sixel_key_ = key;
        }
        return cursor_to(layout_.top_row, 1) + sixel_;
    }

    std::string kitty_of(const Framebuffer& fb) const {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(Framebuffer::width * Framebuffer::height) * 4);
        const auto& pixels = fb.pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgb c = vga_palette[pixels[i] & 0x0F];
            rgba[4 * i] = c.r;
            rgba[4 * i + 1] = c.g;
            rgba[4 * i + 2] = c.b;
            rgba[4 * i + 3] = 0xFF;
        }
        const CanvasConfig config{chafa_canvas_config_new()};
        chafa_canvas_config_set_geometry(config.get(), std::max(layout_.columns, 1), std::max(layout_.rows, 1));
        chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_pixel_mode(config.get(), CHAFA_PIXEL_MODE_KITTY);
        const Canvas canvas{chafa_canvas_new(config.get())};
        chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), Framebuffer::width,
                                     Framebuffer::height, Framebuffer::width * 4);
        const Printed printed{chafa_canvas_print(canvas.get(), info_.get())};
        // The last picture goes before the new one.
        return std::string(seq::kitty_delete_images) + cursor_to(layout_.top_row, 1) + std::string(printed->str, printed->len);
    }

    std::string symbols_of(const Framebuffer& fb) const {
        const TerminalTraits& t = terminal_.traits();
        const bool mono = t.colours == ColourDepth::mono;
        // On a monochrome terminal every colour but black is light.
        const auto tone = [mono](std::uint8_t c) -> std::uint8_t { return mono && c != 0 ? 15 : c; };

        Picture picture = pixels::picture_of(fb);
        const std::vector<pixels::Label> labels = pixels::find_labels(picture);
        picture = pixels::without_labels(std::move(picture), labels);
        for (std::uint8_t& c : picture.pixels) c = tone(c);
        const Picture dots = pixels::scale_picture(picture, layout_.width, layout_.height);
        const std::vector<pixels::SymbolCell> cells = pixels::symbol_cells(dots, t.symbols);

        std::string out;
        Pen pen;
        for (int row = 0; row < layout_.rows; ++row) {
            out += cursor_to(layout_.top_row + row, 1);
            for (int column = 0; column < layout_.columns; ++column) {
                const pixels::SymbolCell& c = cells[static_cast<std::size_t>(row * layout_.columns + column)];
                const bool blank = c.glyph == U' ';
                terminal_.set_colours(out, pen, Cell{static_cast<std::uint8_t>(blank ? ' ' : '#'), c.fg, c.bg});
                out += blank ? std::string(" ") : codec::utf8(c.glyph);
            }
        }
        // The text where it stood, centred on the cells its glyphs covered.
        for (const pixels::Label& l : labels) {
            const int length = static_cast<int>(l.text.size());
            const int centre = (2 * l.x + 8 * length) * layout_.columns / (2 * Framebuffer::width);
            const int column = std::clamp(centre - length / 2, 0, std::max(layout_.columns - length, 0));
            const int row = std::min((l.y + 4) * layout_.rows / Framebuffer::height, layout_.rows - 1);
            out += cursor_to(layout_.top_row + row, column + 1);
            terminal_.set_colours(out, pen, Cell{'#', tone(l.colour), tone(l.background)});
            out += l.text.substr(0, static_cast<std::size_t>(layout_.columns));
        }
        return out;
    }

    PixelTerminal& terminal_;
    Output output_;
    TermInfo info_;
    PictureLayout layout_;
    bool stale_ = true;
    bool shown_once_ = false;
    std::uint64_t shown_version_ = 0;
    struct SixelKey {
        std::uint64_t version;
        int width, height;
        pixels::SixelRegisters registers;
        friend bool operator==(const SixelKey&, const SixelKey&) = default;
    };
    SixelKey sixel_key_{};
    std::string sixel_; // the last sixel stream, of sixel_key_
};

} // namespace

std::unique_ptr<GraphicsView> open_terminal_pixels(const core::Settings& settings, PixelTerminal& terminal) {
    chafa_set_n_threads(1);
    std::vector<gchar*> env;
    for (const std::string& e : settings.environment) env.push_back(const_cast<gchar*>(e.c_str()));
    env.push_back(nullptr);
    ChafaTermDb* db = chafa_term_db_get_default();
    TermInfo info{chafa_term_db_detect(db, env.data())};

    const TerminalTraits& t = terminal.traits();
    Output output = Output::symbols;
    const std::string_view choice = settings.pixels;
    if (choice == "sixel")
        output = Output::sixel;
    else if (choice == "kitty")
        output = Output::kitty;
    else if (choice == "symbols")
        output = Output::symbols;
    else if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        output = Output::kitty;
    else if (t.answered ? t.sixel : chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS))
        output = Output::sixel;

    // Every sequence kitty's output needs, when the environment did not
    // name a terminal that has them.
    const TermInfo fallback{chafa_term_db_get_fallback_info(db)};
    chafa_term_info_supplement(info.get(), fallback.get());
    return std::make_unique<TerminalPixels>(terminal, output, std::move(info));
}

} // namespace screen
