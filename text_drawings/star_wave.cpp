// star_wave: each line holds one "*" at column round(15 sin x) + 40; x grows
// by a little more than a tenth of pi a line, and the colour moves on each
// time x passes another whole turn, starting over at colour 1 and x = 0
// when it would reach 15. The screen scrolls, so the wave runs upwards.
//
// The two constants are kept exactly as the program has always had them,
// not computed from pi: their tiny differences from pi/10 and 2 pi decide
// on which line each colour begins (line 20n, with colour 15 never shown).
#include "text_drawings/star_wave.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "common/run_error.h"

namespace star_wave {
namespace {

constexpr double step = 0.31415926535919425;
constexpr double two_pi_bound = 6.283185307176609;
constexpr int amplitude = 15;
constexpr int centre = 40;
constexpr int colour_limit = 15;
constexpr unsigned pause_ms = 100;

struct StarWave {
    screen::Console& con;
    double x = 0;
    std::int16_t colour = 1;
    std::int16_t width = 0;

    void run() {
        con.clear_screen(); // in the colours found at start: no background is ever set
        x = 0;
        colour = 1;
        do {
            draw_line();
            con.delay_ms(pause_ms);
            x = x + step;
        } while (!con.key_waiting());
    }

    void draw_line() {
        width = common::in_range<std::int16_t>(
            common::round_half_away(amplitude * std::sin(x)) + centre);
        if (colour * two_pi_bound < x) colour = common::checked_result<std::int16_t>(colour + 1);
        if (colour == colour_limit) {
            colour = 1;
            x = 0; // this line keeps the width computed above
        }
        con.set_text_colour(colour);
        con.write(std::string(static_cast<std::size_t>(width - 1), ' '));
        con.write("*");
        con.write_line_end();
    }
};

} // namespace

void star_wave(screen::Console& con) {
    StarWave{con}.run();
}

} // namespace star_wave
