// The text screen as terminal bytes: what one present writes to bring a
// terminal from the picture it shows to the model. Pure: it keeps what the
// terminal shows (its front buffer of cells as the terminal shows them,
// the pen's colours, the cursor) and the model's scroll count at the last
// present, and never touches a file. The 80x25 picture sits at the
// terminal's top-left.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/model/text_screen.h"
#include "screen/seam/graphics_view.h"
#include "screen/terminal/colours.h"

namespace screen {

// What the terminal can do, as the backend found out.
struct TerminalFeatures {
    ColourDepth colours = ColourDepth::ansi16;
    bool erase_with_background = false; // erasing fills with the current background (bce)
    bool utf8 = true;                   // the locale's codeset is UTF-8, else ASCII and DEC line drawing
    bool bright_backgrounds = true;     // the 16 colours include bright backgrounds (SGR 100-107)
};

// SGR for shown cell `c` where the terminal's pen stands at `pen`, which
// it updates: only what changes; a blank needs no foreground; on a
// monochrome terminal only reverse video, on where the background is 7.
void append_pen(std::string& out, Pen& pen, const Cell& c, const TerminalFeatures& features);

// A cell as the terminal is to show it: a full block as a blank in its
// colour (no font leaves a gap between blanks), a blank as a space, and on
// a monochrome terminal every cell as light on dark (foreground 7,
// background 0) or reversed (0 on 7).
Cell shown_cell(const Cell& c, const TerminalFeatures& features);

class TerminalRenderer {
public:
    explicit TerminalRenderer(TerminalFeatures features, int terminal_rows = TextScreen::rows);

    // The bytes of one present: the terminal scrolled as the model scrolled
    // since the last present (the front buffer shifted with it), then the
    // cells that differ from the front buffer, the bell, and the cursor
    // moved to the model's cursor. Empty when nothing changed. The caller
    // writes them; the renderer takes them as shown.
    std::string present(const TextScreen& text);

    // The terminal's picture is lost (resized, stopped, covered by a
    // notice): the next present clears the terminal and draws every cell.
    void redraw_all();
    // The bytes that clear the terminal and draw again what the last
    // present showed, its cursor too; empty before the first present.
    std::string redraw();
    // Something else wrote to the terminal: its colours and cursor are unknown.
    void forget_pen();
    // True when the next present clears the terminal (it draws every cell anew).
    bool clears_next() const { return redraw_; }
    const TerminalFeatures& features() const { return features_; }
    // What the terminal can do, learnt anew: the next present draws every
    // cell, unless only the way of erasing changed, which no cell shows.
    void set_features(TerminalFeatures features) {
        if (features.colours != features_.colours || features.utf8 != features_.utf8 ||
            features.bright_backgrounds != features_.bright_backgrounds)
            redraw_ = true;
        features_ = features;
    }
    // The terminal's height, which decides how a scroll of the picture is done.
    void set_terminal_rows(int rows) { terminal_rows_ = rows; }
    // The bytes that end the scroll region a present left set (empty when
    // none is): written before anything else draws on the terminal.
    std::string release();

private:
    using Cells = std::array<Cell, TextScreen::columns * TextScreen::rows>;

    void clear();
    void draw_changes(const Cells& target);
    std::string finish_present(int cursor_x, int cursor_y, bool bell);
    void scroll(int n);
    void move_to(const Cells& target, int x, int y);
    void colours_for(const Cell& c);
    void put_glyph(std::uint8_t ch);
    bool rewrites_as_is(std::uint8_t ch) const;
    void put_cell(const Cell& c, int x);
    Cells shown(const Cells& model) const;

    TerminalFeatures features_;
    int terminal_rows_;
    bool redraw_ = true;   // the next present draws every cell (and clears first)
    Cells front_{};        // what the terminal shows
    bool shown_any_ = false;
    bool region_set_ = false; // the scroll region 1-25 is set on a taller terminal
    int cells_drawn_ = 0, rows_drawn_ = 0; // in the present being made
    int shown_cursor_x_ = 1, shown_cursor_y_ = 1;
    std::uint64_t scrolls_seen_ = 0, bells_seen_ = 0, version_seen_ = 0;
    Pen pen_;
    bool cursor_known_ = false;
    bool line_drawing_ = false; // the DEC special graphics set is in (ASCII terminals only)
    int cursor_x_ = 1, cursor_y_ = 1;
    std::string out_;
};

// The whole screen as 25 lines, each ended by CR LF, in its colours: the
// last picture on a terminal too small to place it, wrapped as that terminal wraps.
std::string plain_rows(const TextScreen& text, TerminalFeatures features);
// Row y (1-25) alone, the same way.
std::string plain_row(const TextScreen& text, int y, TerminalFeatures features);

} // namespace screen
