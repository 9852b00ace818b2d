// star_quadrants: the cross is row 13 over the whole width and columns 40
// and 41 over the whole height. Each step draws a column (1 to 79) and then
// a row (1 to 25) from the generator, seeded once from the clock; a place
// on the cross gets no star but still takes its pause. Column 80 is never
// drawn, so the right quadrants end at column 79.
//
//   columns 1-39   40-41   42-79
//   +-----------+ ** +-----------+  rows 1-12:  green | red
//   *****************************   row 13
//   +-----------+ ** +-----------+  rows 14-25: light red | light cyan
#include "text_drawings/star_quadrants.h"

#include <cstdint>

#include "common/random.h"

namespace star_quadrants {
namespace {

constexpr int background = 1, cross_colour = 14;
constexpr int cross_row = 13, cross_left = 40, cross_right = 41;
constexpr int top_left = 2, top_right = 4, bottom_left = 12, bottom_right = 11;
constexpr unsigned pause_ms = 150;

struct StarQuadrants {
    screen::Console& con;
    common::Random random{};
    std::uint8_t column = 0;
    std::uint8_t row = 0;
    std::uint8_t colour = 0;

    void run() {
        set_up_screen();
        random.seed_random_from_clock(con.time_of_day());
        con.set_background_colour(background);
        do {
            random_star();
            con.delay_ms(pause_ms);
        } while (!con.key_waiting());
    }

    void set_up_screen() {
        con.set_background_colour(background);
        con.clear_screen();
        con.move_cursor(1, cross_row);
        con.set_text_colour(cross_colour);
        for (int i = 1; i <= 80; ++i) con.write("*"); // ends at column 1 of row 14, no scroll
        for (int y = 1; y <= 25; ++y) {
            con.move_cursor(cross_left, y);
            con.write("**");
        }
    }

    void random_star() {
        column = static_cast<std::uint8_t>(random.random_below(79) + 1);
        row = static_cast<std::uint8_t>(random.random_below(25) + 1);
        if (row < cross_row && column < cross_left) set_colour(top_left);
        if (row < cross_row && column > cross_right) set_colour(top_right);
        if (row > cross_row && column < cross_left) set_colour(bottom_left);
        if (row > cross_row && column > cross_right) set_colour(bottom_right);
        con.move_cursor(column, row);
        if (row != cross_row && column != cross_left && column != cross_right) con.write("*");
    }

    void set_colour(std::uint8_t c) {
        colour = c;
        con.set_text_colour(colour);
    }
};

} // namespace

void star_quadrants(screen::Console& con) {
    StarQuadrants{con}.run();
}

} // namespace star_quadrants
