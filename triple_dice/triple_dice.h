// triple_dice: a timed gamble with three framed dice. The dice are thrown
// anew about once a second; each key press spends one of five attempts and
// scores the throw on the screen during that second: three equal values
// triple the winnings, two equal values double them. The generator is never
// seeded, so every run throws the same sequence. Keys are only counted, so
// no input can fail.
#pragma once

#include <cstdint>

#include "common/random.h"
#include "screen/console/console.h"

namespace triple_dice {

struct TripleDice {
    screen::Console& con;
    common::Random random{}; // seed 0 at start, never seeded
    std::uint8_t d1 = 0, d2 = 0, d3 = 0;
    std::uint8_t attempts = 0;
    std::int32_t sum = 0;

    // A 5 by 5 frame around the centre (x, y), each row written from column x - 2.
    void draw_box(int x, int y);
    // In colour c: the frame, then the pips "o" of value v on its 3 by 3 face.
    void draw_die(std::uint8_t v, int x, int y, int c);
    // The three dice, the attempts left and the winnings, on a cleared screen.
    void show_dice();
    void roll_dice();
    // One throw and its second on show; a waiting key spends an attempt on it.
    void throw_and_score();
};

// The main block: throws until the fifth scored key, then the final screen
// until Enter.
void triple_dice(screen::Console& con);

} // namespace triple_dice
