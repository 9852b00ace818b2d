// The program flow of star_shapes: ask once for the size of the figures,
// then a menu of the nine figures and an exit line with one line
// highlighted. Up and Down move the highlight (wrapping between lines 1 and
// 10), a digit key draws its figure, Enter draws the highlighted one or, on
// line 10, asks whether to end; Esc asks from any line. The run ends when
// the last code read in a pass is "a" or "A".
#pragma once

#include <cstdint>

#include "screen/console/console.h"

namespace star_shapes {

struct ShapeMenu {
    screen::Console& con;
    std::uint8_t n = 0;   // the size of every figure, typed at start
    std::uint8_t sel = 1; // the highlighted line, 1..10, kept across figures
    std::uint8_t key = 0; // the last code read in the current pass

    // The text of menu line k at the cursor, then a line end; nothing for k outside 1..10.
    void write_menu_line(int k);
    // Figure k (1..9), then the wait for Enter on a typed line; nothing for other k.
    void draw_figure(int k);
    // The menu loop; returns when the user has chosen to end.
    void shape_menu();

private:
    void white_on_black();
    void write_menu();
    void act_on_key();
    void ask_to_end();
    void move_highlight();
};

// The main block: the size question, then the menu.
void star_shapes(screen::Console& con);

} // namespace star_shapes
