// The text screen as terminal bytes: what one present writes to bring a
// terminal from the picture it shows to the model. Pure: it keeps what the
// terminal shows (its front buffer of cells, the pen's colours, the cursor)
// and the model's scroll count at the last present, and never touches a
// file. The 80x25 picture sits at the terminal's top-left.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/model/text_screen.h"

namespace screen {

// What the terminal can do, as the backend found out.
struct TerminalFeatures {
    bool truecolor = false;             // exact VGA colours (SGR 38;2 / 48;2), else the 16 colours
    bool erase_with_background = false; // erasing fills with the current background (bce)
};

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
    void put_cell(const Cell& c, int x);

    TerminalFeatures features_;
    int terminal_rows_;
    bool redraw_ = true;   // the next present draws every cell (and clears first)
    Cells front_{};        // what the terminal shows
    bool shown_any_ = false;
    bool region_set_ = false; // the scroll region 1-25 is set on a taller terminal
    int cells_drawn_ = 0, rows_drawn_ = 0; // in the present being made
    int shown_cursor_x_ = 1, shown_cursor_y_ = 1;
    std::uint64_t scrolls_seen_ = 0, bells_seen_ = 0, version_seen_ = 0;
    std::optional<std::uint8_t> pen_fg_, pen_bg_;
    bool cursor_known_ = false;
    int cursor_x_ = 1, cursor_y_ = 1;
    std::string out_;
};

// The whole screen as 25 lines, each ended by CR LF, in its colours: the
// last picture on a terminal too small to place it, wrapped as that terminal wraps.
std::string plain_rows(const TextScreen& text, TerminalFeatures features);

} // namespace screen
