// The graphics screen in the terminal itself.
//
// Which output: DVANAST_PIXELS=sixel|kitty|symbols decides when set; else
// kitty's images where the terminal is kitty (its XTVERSION says so, or
// where it told no name its TERM or KITTY_WINDOW_ID, outside tmux and
// GNU screen, which do not pass the images on), else sixel where the
// terminal's device attributes list it (the terminal backend asked; where
// the terminal answered nothing, where its TERM names one known for
// sixels), else symbols.
//
// Where and how large: picture_layout.h. The picture is drawn whole at
// every show after the terminal changed (resized, cleared, stopped and
// continued) and whenever the framebuffer changed; nothing is written
// otherwise. The first show after a layout paints every cell from the
// picture's top row down in the screen's black, so that the terminal is
// black edge to edge as the PC's screen is. At the end the picture stays,
// with the cursor on the row below it, and from there down the terminal
// has its own colours again.
//
// Sixel: our own encoder (sixel.h), the picture scaled to its size keeping
// thin lines (picture_scale.h), one register for each VGA colour the
// picture has, black painted too (mlterm leaves an unpainted pixel
// transparent). Registers as DEC's percentages, the nearest of which xterm
// shows 1/255 off; as exact 8-bit values for mlterm, which takes them. The
// last stream is kept for a redraw of the same picture at the same size.
//
// Kitty: the picture scaled by the same rule to its size in the
// terminal's pixels, sent as an image of exactly that size (kitty.h), so
// kitty shows it pixel for pixel in the VGA colours; the last one deleted
// first.
//
// Symbols: the picture scaled to the symbols' dots keeping thin lines, each
// cell one symbol in two colours (symbols.h) at the colour depth of the
// text screen, the picture's text written as the terminal's characters
// where it stood (labels.h); every row placed with CSI row;1H, no bare
// line feeds; a present wrapped in synchronized output.
#include "screen/pixels/terminal_pixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screen/codec/utf8.h"
#include "screen/core/sequences.h"
#include "screen/pixels/kitty.h"
#include "screen/pixels/labels.h"
#include "screen/pixels/picture_layout.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "screen/pixels/symbols.h"

namespace screen {
namespace {

namespace seq = sequences;
using pixels::Picture;
using pixels::PictureLayout;
using seq::cursor_to;

enum class Output { sixel, kitty, symbols };

// Multiplexers pass no images on, whatever the terminal outside them is.
bool in_multiplexer(const core::Settings& s) {
    return s.in_tmux || s.term.starts_with("tmux") || s.term.starts_with("screen");
}

bool is_kitty(const core::Settings& s, const TerminalTraits& t) {
    if (!t.version.empty()) return t.version.starts_with("kitty");
    return !in_multiplexer(s) && (s.term == "xterm-kitty" || s.kitty);
}

// Where the terminal tells nothing: TERMs of terminals known for sixels.
bool sixel_named(std::string_view term) { return term.starts_with("mlterm") || term.starts_with("foot"); }

class TerminalPixels final : public GraphicsView {
public:
    TerminalPixels(PixelTerminal& terminal, Output output) : terminal_(terminal), output_(output) {
        lay_out();
    }

    void show(const Framebuffer& fb) override {
        if (!stale_ && shown_once_ && fb.version() == shown_version_) return;
        std::string out(seq::sync_begin);
        if (stale_) out += surround();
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
    // writes next does not cover it, and from there down the terminal has
    // its own colours again.
    void finish() override {
        const int below = std::min(layout_.top_row + layout_.rows, std::max(terminal_.traits().rows, 1));
        terminal_.write(std::string(seq::sgr_reset) + cursor_to(below, 1) + std::string(seq::erase_below));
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
        return black_pen() + cursor_to(layout_.top_row, layout_.left_column) + sixel_ + konsole_beside();
    }

    std::string kitty_of(const Framebuffer& fb) const {
        const Picture picture = pixels::scale_picture(pixels::picture_of(fb), layout_.width, layout_.height);
        // The last picture goes before the new one.
        return std::string(seq::kitty_delete_images) + black_pen() + cursor_to(layout_.top_row, layout_.left_column) +
               pixels::encode_kitty(picture);
    }

    // An image's cells take the pen's background where its pixels do not
    // reach (mlterm: the rest of its last column of cells): the screen's black.
    std::string black_pen() const {
        std::string out;
        Pen pen;
        terminal_.set_colours(out, pen, Cell{' ', 7, 0});
        return out;
    }

    // Konsole clears the cell right of a sixel image on each of its rows to
    // its own background: that column is painted black again.
    std::string konsole_beside() const {
        const TerminalTraits& t = terminal_.traits();
        const int column = layout_.left_column + layout_.columns;
        if (!t.version.starts_with("Konsole") || column > t.columns) return {};
        std::string out;
        for (int row = layout_.top_row; row < layout_.top_row + layout_.rows; ++row) out += cursor_to(row, column) + ' ';
        return out;
    }

    // The cells of the picture's rows and those below, all across, in the
    // graphics screen's black: erased in it where the terminal erases in
    // colour, else written as blanks, but for the cells that symbols draw.
    std::string surround() const {
        const TerminalTraits& t = terminal_.traits();
        std::string out;
        Pen pen;
        const Cell black{' ', 7, 0};
        if (t.erases_in_colour) {
            out += cursor_to(layout_.top_row, 1);
            terminal_.set_colours(out, pen, black);
            return out + std::string(seq::erase_below);
        }
        const int first = layout_.left_column, last = layout_.left_column + layout_.columns - 1;
        for (int row = layout_.top_row; row <= t.rows; ++row) {
            const bool drawn = output_ == Output::symbols && row < layout_.top_row + layout_.rows;
            if (!drawn) {
                out += cursor_to(row, 1);
                terminal_.set_colours(out, pen, black);
                out.append(static_cast<std::size_t>(std::max(t.columns, 0)), ' ');
                continue;
            }
            if (first > 1) {
                out += cursor_to(row, 1);
                terminal_.set_colours(out, pen, black);
                out.append(static_cast<std::size_t>(first - 1), ' ');
            }
            if (last < t.columns) {
                out += cursor_to(row, last + 1);
                terminal_.set_colours(out, pen, black);
                out.append(static_cast<std::size_t>(t.columns - last), ' ');
            }
        }
        return out;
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
        const std::vector<pixels::SymbolCell> cells = pixels::symbol_cells(dots, t.symbols, t.symbol_font);

        std::string out;
        Pen pen;
        for (int row = 0; row < layout_.rows; ++row) {
            out += cursor_to(layout_.top_row + row, layout_.left_column);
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
            out += cursor_to(layout_.top_row + row, layout_.left_column + column);
            terminal_.set_colours(out, pen, Cell{'#', tone(l.colour), tone(l.background)});
            out += l.text.substr(0, static_cast<std::size_t>(layout_.columns));
        }
        return out;
    }

    PixelTerminal& terminal_;
    Output output_;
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
    const TerminalTraits& t = terminal.traits();
    const std::string_view choice = settings.pixels;
    Output output = Output::symbols;
    if (choice == "sixel")
        output = Output::sixel;
    else if (choice == "kitty")
        output = Output::kitty;
    else if (choice == "symbols")
        output = Output::symbols;
    else if (is_kitty(settings, t))
        output = Output::kitty;
    else if (t.answered ? t.sixel : sixel_named(settings.term))
        output = Output::sixel;
    return std::make_unique<TerminalPixels>(terminal, output);
}

} // namespace screen
