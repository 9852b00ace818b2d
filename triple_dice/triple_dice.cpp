// The dice, their faces, and the game loop. Nothing sets the background:
// everything is written on the background found on the screen at start, and
// the labels and win messages come out in blue, the colour the third die
// leaves set.
#include "triple_dice/triple_dice.h"

#include "common/run_error.h"

namespace triple_dice {
namespace {

// The code page 437 frame characters.
constexpr std::uint8_t top_left = 218, top_right = 191, bottom_left = 192, bottom_right = 217;
constexpr std::uint8_t horizontal = 196, vertical = 179;

struct Box {
    int x, y, colour;
};
constexpr Box box1{30, 13, 4}, box2{40, 13, 2}, box3{50, 13, 1}; // red, green, blue

} // namespace

//   +---+   row y - 2
//   |   |   rows y - 1 .. y + 1: the face
//   +---+   row y + 2
void TripleDice::draw_box(int x, int y) {
    auto row = [&](int at, std::uint8_t left, std::uint8_t middle, std::uint8_t right) {
        con.move_cursor(x - 2, at);
        con.write_char(left);
        for (int i = 0; i < 3; ++i) con.write_char(middle);
        con.write_char(right);
    };
    row(y - 2, top_left, horizontal, top_right);
    for (int at = y - 1; at <= y + 1; ++at) row(at, vertical, ' ', vertical);
    row(y + 2, bottom_left, horizontal, bottom_right);
}

void TripleDice::draw_die(std::uint8_t v, int x, int y, int c) {
    auto pip = [&](int px, int py) {
        con.move_cursor(px, py);
        con.write("o");
    };
    con.set_text_colour(c);
    draw_box(x, y);
    if (v == 1 || v == 3 || v == 5) pip(x, y);
    if (v == 2 || v == 3) {
        pip(x - 1, y - 1);
        pip(x + 1, y + 1);
    }
    if (v >= 4 && v <= 6) {
        pip(x - 1, y - 1);
        pip(x + 1, y + 1);
        pip(x + 1, y - 1);
        pip(x - 1, y + 1);
    }
    if (v == 6) {
        pip(x - 1, y);
        pip(x + 1, y);
    }
}

void TripleDice::show_dice() {
    con.clear_screen();
    draw_die(d1, box1.x, box1.y, box1.colour);
    draw_die(d2, box2.x, box2.y, box2.colour);
    draw_die(d3, box3.x, box3.y, box3.colour);
    con.move_cursor(5, 5);
    con.write("Pocet pokusov: ");
    con.write_whole(attempts);
    con.move_cursor(5, 7);
    con.write("Vyhrana suma: ");
    con.write_whole(sum);
}

void TripleDice::roll_dice() {
    d1 = static_cast<std::uint8_t>(random.random_below(6) + 1);
    d2 = static_cast<std::uint8_t>(random.random_below(6) + 1);
    d3 = static_cast<std::uint8_t>(random.random_below(6) + 1);
}

// The key is looked at only once the second is over, and scored against the
// throw that was on show during it. A win message stays one more second.
void TripleDice::throw_and_score() {
    roll_dice();
    show_dice();
    con.delay_ms(1000);
    if (!con.key_waiting()) return;
    con.read_key(); // which key does not matter; a key without a character spends two
    attempts = common::in_range<std::uint8_t>(attempts - 1);
    if (d1 == d2 && d2 == d3) {
        con.move_cursor(35, 17);
        con.write_line("Mas trojnasobok");
        sum = common::checked_result<std::int32_t>(static_cast<long long>(sum) * 3);
        con.delay_ms(1000);
    } else if (d1 == d3 || d2 == d3 || d1 == d2) {
        con.move_cursor(35, 17);
        con.write_line("Mas dvojnasobok");
        sum = common::checked_result<std::int32_t>(static_cast<long long>(sum) * 2);
        con.delay_ms(1000);
    }
}

void triple_dice(screen::Console& con) {
    TripleDice game{con};
    con.clear_screen();
    game.attempts = 5;
    game.sum = 1000;
    do {
        game.throw_and_score();
    } while (game.attempts != 0);
    game.show_dice();
    con.read_typed_line(); // the wait for Enter; what was typed is discarded
}

} // namespace triple_dice
