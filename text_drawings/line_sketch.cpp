// line_sketch: the pen starts at column 30, row 10, heading up. The main
// loop draws the mark (a face, character 2) and reads one code at a time:
// an arrow key gives 0, which only redraws the mark, and then its scan
// code, which moves the pen; H, P, K and M carry the same codes and so move
// it too. The pen never leaves the screen: a step against an edge writes
// its piece and is then clamped back, so the mark covers the piece again.
//
// The mark and every piece are written through the cursor, so while the pen
// stands in the bottom-right cell each of those writes scrolls the whole
// drawing up one row, as the screen always does there.
#include "text_drawings/line_sketch.h"

#include <cstdint>

namespace line_sketch {
namespace {

constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77, esc = 27;
constexpr std::uint8_t mark = 2, blank = 32;
constexpr std::uint8_t horizontal = 196, vertical = 179;
constexpr int straight_colour = 1, corner_colour = 4;

// The corner left in the cell the pen leaves when it turns from `previous`
// to `next`; 0 for a reversal, which leaves the cell blank.
//
//   218 +--   191 --+   192 |     217   |
//       |           |       +--       --+
std::uint8_t corner_piece(std::uint8_t previous, std::uint8_t next) {
    switch (previous) {
    case up: return next == left ? 191 : next == right ? 218 : 0;
    case down: return next == left ? 217 : next == right ? 192 : 0;
    case left: return next == up ? 192 : next == down ? 218 : 0;
    case right: return next == up ? 217 : next == down ? 191 : 0;
    default: return 0;
    }
}

struct LineSketch {
    screen::Console& con;
    std::int16_t pen_x = 30;
    std::int16_t pen_y = 10;
    std::uint8_t key = 0;
    std::uint8_t last_direction = up;

    void run() {
        con.set_background_colour(0);
        con.clear_screen(); // the foreground found at start stays until the first move
        last_direction = up;
        pen_x = 30;
        pen_y = 10;
        for (;;) {
            draw_mark();
            key = con.read_key();
            switch (key) {
            case up: move_pen(0, -1); break;
            case down: move_pen(0, 1); break;
            case left: move_pen(-1, 0); break;
            case right: move_pen(1, 0); break;
            case esc: return;
            default: break; // the 0 of an arrow key, or any other key: the mark is redrawn
            }
        }
    }

    // The mark in the current colours, with the cursor left on it.
    void draw_mark() {
        con.move_cursor(pen_x, pen_y);
        con.write_char(mark);
        con.move_cursor(pen_x, pen_y);
    }

    void move_pen(int dx, int dy) {
        con.write_char(blank);
        con.move_cursor(pen_x, pen_y);
        if (key == last_direction) {
            con.set_text_colour(straight_colour);
            if (dx != 0) con.write_char(horizontal);
            if (dy != 0) con.write_char(vertical);
        } else {
            con.set_text_colour(corner_colour);
            if (std::uint8_t piece = corner_piece(last_direction, key); piece != 0)
                con.write_char(piece);
            last_direction = key;
        }
        pen_x = static_cast<std::int16_t>(pen_x + dx);
        pen_y = static_cast<std::int16_t>(pen_y + dy);
        if (pen_x < 1) pen_x = 1;
        if (pen_x > 80) pen_x = 80;
        if (pen_y < 1) pen_y = 1;
        if (pen_y > 25) pen_y = 25;
    }
};

} // namespace

void line_sketch(screen::Console& con) {
    LineSketch{con}.run();
}

} // namespace line_sketch
