// The star figures. Rows are counted from 1 at the top; "s spaces, then k
// stars" is written as s space characters (in the current colours, like any
// character), k stars and a line end.
#include "star_shapes/star_figures.h"

#include <string>

#include "common/fields.h"
#include "common/run_error.h"

namespace star_shapes {
namespace {

void spaces(screen::Console& con, int count) {
    con.write(std::string(static_cast<std::size_t>(count), ' '));
}

// Half the height of the triangles: rows 1..h, the widest t(h) = n stars.
int half_height(std::uint8_t n) { return n % 2 == 0 ? n / 2 : n / 2 + 1; }

// The width of triangle row i: odd sizes grow 1, 3, 5 ..., even ones 2, 4, 6 ...
std::uint8_t triangle_width(std::uint8_t n, int i) {
    return static_cast<std::uint8_t>(n % 2 == 0 ? 2 * i : 2 * i - 1);
}

} // namespace

void star_row(screen::Console& con, std::uint8_t k) {
    con.write(std::string(k, '*'));
    con.write_line_end();
}

void stvorec(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    for (int i = 1; i <= n; ++i) star_row(con, n);
}

void prazdny_stvorec(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    star_row(con, n);
    // m is an 8-bit value: for n = 0 it cannot hold -1 and the run ends here.
    const auto m = common::in_range<std::uint8_t>(n - 1);
    for (int i = 2; i <= m; ++i) {
        con.write("*");
        con.write(common::pad_left("*", m)); // n - 2 spaces before the second star
        con.write_line_end();
    }
    star_row(con, n);
}

void obdlznik(screen::Console& con, std::uint8_t n) {
    con.write("Zadaj sirku obdlznika: ");
    const auto w = common::in_range<std::uint8_t>(con.read_whole_number());
    con.clear_screen();
    for (int i = 1; i <= n; ++i) star_row(con, w);
}

void pravouhly_trojuholnik(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    for (int i = n; i >= 1; --i) star_row(con, static_cast<std::uint8_t>(i));
}

void pravouhly_trojuholnik_obrateny(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    for (int i = 1; i <= n; ++i) {
        spaces(con, n - i);
        star_row(con, static_cast<std::uint8_t>(i));
    }
}

void rovnoramenny_trojuholnik(screen::Console& con, std::uint8_t n) {
    const int h = half_height(n);
    for (int i = 1; i <= h; ++i) {
        spaces(con, h - i);
        star_row(con, triangle_width(n, i));
    }
}

void kosostvorec(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    for (int i = 1; i <= n; ++i) {
        spaces(con, i);
        star_row(con, n);
    }
}

void schody(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    std::uint8_t x = 1;
    for (int i = 1; i <= n; ++i) {
        // Past column 80 (or row 25) the move does nothing, and the step
        // starts where the previous line end left the cursor.
        con.move_cursor(x, i);
        star_row(con, n);
        // Each step overlaps the previous one by a column; x is 8-bit, so
        // from n = 17 on it runs out of room and the run ends.
        x = common::in_range<std::uint8_t>(x + n - 1);
    }
}

void hodiny(screen::Console& con, std::uint8_t n) {
    con.clear_screen();
    const int h = half_height(n);
    // The upper half, widest row first, down to just above the waist; the
    // triangle then draws the waist and the lower half.
    for (int i = h; i >= 2; --i) {
        spaces(con, h - i);
        star_row(con, triangle_width(n, i));
    }
    rovnoramenny_trojuholnik(con, n);
}

} // namespace star_shapes
