// The text screen as terminal bytes: what one present writes to bring a
// terminal from the picture it shows to the model. Pure: it knows what it
// wrote before (colours, cursor) and reads the model's change tracking; it
// never touches a file. The 80x25 picture sits at the terminal's top-left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screen/text_screen.h"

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
    // since the last present, then the changed cells, the bell, and the
    // cursor moved to the model's cursor. Empty when nothing changed. The
    // caller writes them and marks the model presented.
    std::string present(const TextScreen& text);

    // The terminal's picture is lost (resized, stopped, covered by a
    // notice): the next present clears the terminal and draws every cell.
    void redraw_all();
    // Something else wrote to the terminal: its colours and cursor are unknown.
    void forget_pen();
    // The terminal's height, which decides how a scroll of the picture is done.
    void set_terminal_rows(int rows) { terminal_rows_ = rows; }

private:
    void scroll(int n);
    void move_to(const TextScreen& text, int x, int y);
    void colours_for(const Cell& c);
    void put_cell(const Cell& c, int x);

    TerminalFeatures features_;
    int terminal_rows_;
    bool redraw_ = true;   // the next present draws every cell (and clears first)
    std::optional<std::uint8_t> pen_fg_, pen_bg_;
    bool cursor_known_ = false;
    int cursor_x_ = 1, cursor_y_ = 1;
    std::string out_;
};

// The terminal backend's pacing rules, kept here without any clock so that
// they can be tested.

// A pause that begins right after the previous one ended (`start_ms`, the
// time read at its call, is still within the previous pause's late
// wake-up, `lateness_us` past its deadline) counts from that deadline
// instead, so that the system's lateness in waking does not add up over a
// run of pauses. A wake-up later than pause_chain_limit_ms (a stop, a
// suspended machine) is not made up for. Returns when the pause starts.
inline constexpr int pause_chain_limit_ms = 20;
std::int64_t pause_start_ms(std::int64_t start_ms, std::optional<std::int64_t> previous_deadline_ms,
                            std::int64_t lateness_us);

// A program's busy loop (a poll for a key right after another, nothing
// shown in between) idles `asked_ms` at each poll. When what the loop does
// between two polls is costly (it draws the same picture again and again,
// `work_us` of it), the poll waits long enough that the loop takes about a
// hundredth of the core, up to busy_idle_limit_ms. A key or a signal ends
// the wait at once, so no key is seen later for it; what the loop redraws
// shows nothing new.
inline constexpr int busy_idle_limit_ms = 32;
int busy_poll_wait_ms(int asked_ms, std::int64_t work_us);

// The whole screen as 25 lines, each ended by CR LF, in its colours: the
// last picture on a terminal too small to place it, wrapped as that terminal wraps.
std::string plain_rows(const TextScreen& text, TerminalFeatures features);

} // namespace screen
