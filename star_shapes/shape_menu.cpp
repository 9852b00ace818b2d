// The shape menu. Each pass redraws the whole menu, highlights line sel,
// reads one key and acts on it; the end test looks at whatever code was read
// last in the pass, so "a" or "A" at the menu itself ends the run at once,
// and so do F7 and Ctrl+F4, whose scan codes are 65 and 97.
#include "star_shapes/shape_menu.h"

#include <array>
#include <string_view>

#include "common/run_error.h"
#include "star_shapes/star_figures.h"

namespace star_shapes {
namespace {

constexpr std::array<std::string_view, 10> menu_lines = {
    "1 - stvorec",
    "2 - prazdny_stvorec",
    "3 - obdlznik",
    "4 - pravouhly_trojuholnik",
    "5 - pravouhly_trojuholnik_obrateny",
    "6 - rovnoramenny_trojuholnik",
    "7 - kosostvorec",
    "8 - schody",
    "9 - hodiny",
    "ESC - koniec",
};

constexpr std::uint8_t enter = 13, esc = 27, no_character = 0;
constexpr std::uint8_t up = 72, down = 80;

} // namespace

void ShapeMenu::write_menu_line(int k) {
    if (k < 1 || k > 10) return;
    con.write_line(menu_lines[static_cast<std::size_t>(k - 1)]);
}

void ShapeMenu::draw_figure(int k) {
    switch (k) {
    case 1: stvorec(con, n); break;
    case 2: prazdny_stvorec(con, n); break;
    case 3: obdlznik(con, n); break;
    case 4: pravouhly_trojuholnik(con, n); break;
    case 5: pravouhly_trojuholnik_obrateny(con, n); break;
    case 6: con.clear_screen(); rovnoramenny_trojuholnik(con, n); break;
    case 7: kosostvorec(con, n); break;
    case 8: schody(con, n); break;
    case 9: hodiny(con, n); break;
    default: return;
    }
    con.read_typed_line(); // the wait for Enter; what was typed is discarded
}

void ShapeMenu::shape_menu() {
    do {
        white_on_black();
        con.clear_screen();
        write_menu();
        key = con.read_key();
        act_on_key();
    } while (key != 'a' && key != 'A');
}

void ShapeMenu::white_on_black() {
    con.set_text_colour(15);
    con.set_background_colour(0);
}

// Rows 1 to 10, then line sel written over itself in black on light grey
// (background 15 is 7): the highlight covers the text's characters only,
// and the cursor is left at column 1 of row sel + 1.
void ShapeMenu::write_menu() {
    for (int k = 1; k <= 10; ++k) write_menu_line(k);
    con.set_background_colour(15);
    con.set_text_colour(0);
    con.move_cursor(1, sel);
    write_menu_line(sel);
}

void ShapeMenu::act_on_key() {
    if (key >= '1' && key <= '9') {
        // The highlight stays; the figure starts at the cursor the menu
        // left, which is where the rectangle asks for its width.
        white_on_black();
        draw_figure(key - '0');
    } else if (key == enter) {
        white_on_black();
        if (sel == 10)
            ask_to_end();
        else
            draw_figure(sel);
    } else if (key == no_character) {
        key = con.read_key();
        move_highlight();
    } else if (key == esc) {
        white_on_black();
        ask_to_end();
    }
}

// The answer becomes the pass's last code. A key without a character gives
// 0 here and leaves its scan code for the next pass to read as a key.
void ShapeMenu::ask_to_end() {
    con.move_cursor(1, 13);
    con.write_line("Chces naozaj skoncit? Stlac a");
    key = con.read_key();
}

void ShapeMenu::move_highlight() {
    if (key == up)
        sel = sel == 1 ? 10 : static_cast<std::uint8_t>(sel - 1);
    else if (key == down)
        sel = sel == 10 ? 1 : static_cast<std::uint8_t>(sel + 1);
}

void star_shapes(screen::Console& con) {
    ShapeMenu menu{con};
    con.set_background_colour(0);
    con.set_text_colour(15);
    con.clear_screen();
    con.write("Zadaj pocet hviezdiciek: ");
    menu.n = common::in_range<std::uint8_t>(con.read_whole_number());
    menu.shape_menu();
}

} // namespace star_shapes
