// The shared Grid of the two map surveys and the routines both link:
// show_map, fill_water and start_graphics.
#include "surveys/survey_grid.h"

#include <cassert>
#include <cstdlib>

namespace survey {

namespace {

// A digit's value is its distance from '0', so '7' gives 7; land therefore starts above 0, which
// is how the fills and show_map tell it from water and frame.
std::int16_t cell_of(char mark) {
    if (mark == '=') return frame_cell;
    if (mark == '.') return water_cell;
    assert(mark >= '1' && mark <= '9' && "a map holds '=', '.' and the digits 1 to 9");
    return static_cast<std::int16_t>(mark - '0');
}

// Cells lie row by row: (1, 1) is entry 0, (2, 1) is entry 42 and (20, 42) is entry 839. Both
// checks come before the cast, since a negative number cast to size_t would become a huge index.
// Passing where on makes the error name the caller's line.
std::size_t index_of(long long r, long long c, std::source_location where) {
    common::in_bounds(r, 1, Grid::rows, where);
    common::in_bounds(c, 1, Grid::columns, where);
    return static_cast<std::size_t>((r - 1) * Grid::columns + (c - 1));
}

} // namespace

Grid::Grid(const Picture& picture) {
    for (int r = 1; r <= rows; ++r) {
        const std::string_view line = picture[static_cast<std::size_t>(r - 1)];
        assert(line.size() == columns && "a map row holds 42 cells");
        for (int c = 1; c <= columns; ++c) at(r, c) = cell_of(line[static_cast<std::size_t>(c - 1)]);
    }
}

std::int16_t& Grid::at(long long r, long long c, std::source_location where) {
    return cells_[index_of(r, c, where)];
}

std::int16_t Grid::at(long long r, long long c, std::source_location where) const {
    return cells_[index_of(r, c, where)];
}

// The picture lines up only because every cell takes one column: counted water (500) would be
// written as three digits and push the rest of its row to the right.
void show_map(screen::Console& con, const Grid& grid) {
    con.clear_screen();
    for (int r = 1; r <= Grid::rows; ++r) {
        con.move_cursor(1, r);
        for (int c = 1; c <= Grid::columns; ++c) {
            const std::int16_t v = grid.at(r, c);
            if (v > 0) con.set_text_colour(0);
            if (v == water_cell || v == frame_cell) {
                con.set_text_colour(v == water_cell ? 1 : 6);
                con.write_char(219);
            } else {
                con.write_whole(std::abs(v));
            }
        }
    }
    con.write_line_end();
}

void fill_water(Grid& grid, std::int16_t r, std::int16_t c, std::int16_t& cell_count) {
    // This test ends the recursion at land, frame and counted water alike. The at call also raises
    // 201 if a gap in the frame lets the fill leave the grid.
    if (grid.at(r, c) != water_cell) return;
    // The cell is marked before the calls below, or two neighbouring water cells would call each
    // other without end.
    grid.at(r, c) = counted_water;
    cell_count = common::checked_result<std::int16_t>(cell_count + 1);
    // East first, then the corners and the other sides; the order only
    // decides the path of the fill, the body counted is the same.
    const auto step = [](std::int16_t v, int d) { return common::checked_result<std::int16_t>(v + d); };
    fill_water(grid, r, step(c, 1), cell_count);
    fill_water(grid, step(r, 1), step(c, 1), cell_count);
    fill_water(grid, step(r, -1), step(c, 1), cell_count);
    fill_water(grid, step(r, 1), step(c, -1), cell_count);
    fill_water(grid, step(r, -1), step(c, -1), cell_count);
    fill_water(grid, r, step(c, -1), cell_count);
    fill_water(grid, step(r, 1), c, cell_count);
    fill_water(grid, step(r, -1), c, cell_count);
}

bool start_graphics(screen::Console& con) {
    con.open_graphics("d:\\zq\\gdv");
    // The outcome of opening is known only from graphics_result, so it is asked right after
    // open_graphics.
    if (con.graphics_result() != 0) {
        con.write_line("Chyba v inicializacii");
        return false;
    }
    return true;
}

} // namespace survey
