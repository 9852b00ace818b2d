// star_frame: the frame is rows 2 and 24 and columns 2 and 79; the inside,
// columns 3 to 78 and rows 3 to 23, is where every random star lands. Each
// step draws its colour first (drawn again while it comes out green, which
// would vanish into the background), then its column and its row, from the
// generator seeded once from the clock.
//
//   row 1      (green)
//   row 2      ****...****   columns 2-79
//   rows 3-23  *  inside  *
//   row 24     ****...****
//   row 25     (green)
#include "text_drawings/star_frame.h"

#include <cstdint>

#include "common/random.h"

namespace star_frame {
namespace {

constexpr int background = 2, frame_colour = 14;
constexpr unsigned pause_ms = 300;

struct StarFrame {
    screen::Console& con;
    common::Random random{};
    std::uint8_t colour = 0;
    std::uint8_t column = 0;
    std::uint8_t row = 0;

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
        con.move_cursor(2, 2);
        con.set_text_colour(frame_colour);
        write_stars(78);
        con.move_cursor(2, 24);
        write_stars(78);
        for (int i = 1; i <= 22; ++i) { // the last pair rewrites two stars of row 24
            con.move_cursor(2, i + 2);
            con.write("*");
            con.move_cursor(79, i + 2);
            con.write("*");
        }
    }

    void write_stars(int n) {
        for (int i = 0; i < n; ++i) con.write("*");
    }

    void random_star() {
        do {
            colour = static_cast<std::uint8_t>(random.random_below(16));
        } while (colour == background);
        con.set_text_colour(colour);
        column = static_cast<std::uint8_t>(random.random_below(76) + 3);
        row = static_cast<std::uint8_t>(random.random_below(21) + 3);
        con.move_cursor(column, row);
        con.write("*");
    }
};

} // namespace

void star_frame(screen::Console& con) {
    StarFrame{con}.run();
}

} // namespace star_frame
