// island_areas: the text phase (map, islands revealed, sea reported) and the
// graphics phase (bar chart of island areas, closing spiral).
#include "surveys/island_survey.h"

#include "common/fields.h"
#include "common/run_error.h"
#include "common/short_string.h"

namespace island_areas {

//                          1         2         3         4
//                 123456789012345678901234567890123456789012
const survey::Picture island_map = {
    /* 01 */ "==========================================",
    /* 02 */ "=...................1....................=",
    /* 03 */ "=...................1....................=",
    /* 04 */ "=.....1........11...11......111111111....=",
    /* 05 */ "=......1.........1...111....11......1....=",
    /* 06 */ "=.111..1111111.......1.1....1.1.....11...=",
    /* 07 */ "=.1.1....1...111.....111....111....111...=",
    /* 08 */ "=.111....11..111.............11111.1.....=",
    /* 09 */ "=.........1111111................1111....=",
    /* 10 */ "=.................................111....=",
    /* 11 */ "=..................................11....=",
    /* 12 */ "=.....1........11....111.................=",
    /* 13 */ "=......1.........1....111................=",
    /* 14 */ "=.111..1111111..........11...........1...=",
    /* 15 */ "=.1.1....1...111......1..1.....11...1....=",
    /* 16 */ "=.111....11..111......1111.....111..11...=",
    /* 17 */ "=.........1111111.....1111......11....1..=",
    /* 18 */ "=............11..........................=",
    /* 19 */ "=........................................=",
    /* 20 */ "==========================================",
};

// Runs the survey in two phases on one shared grid. The text phase shows the map, walks it row by
// row and fills each island recursively, turning its cells negative as it counts and reveals them;
// then it measures the water and waits for a key. The areas and the island count it leaves behind
// are what the chart is drawn from, so the chart cannot come first. The spiral clears the chart
// and repeats until a key is waiting.
void Survey::run() {
    text_phase();
    if (!survey::start_graphics(con)) return;
    draw_island_chart();
    draw_spiral(10, 100, 10);
}

void Survey::text_phase() {
    con.clear_screen();
    // The map has to be on screen before labelling, which rewrites land cells in place one at a
    // time.
    survey::show_map(con, grid);
    label_islands();
    // The chart uses this byte-sized count. It is set only once labelling has finished, so it
    // never covers an island whose area has not been stored.
    islands_charted = common::in_range<std::uint8_t>(island_count);
    report_sea();
    con.read_key();
}

void Survey::label_islands() {
    for (std::int16_t r = 1; r <= survey::Grid::rows; ++r) {
        for (std::int16_t c = 1; c <= survey::Grid::columns; ++c) {
            // Skips cells that are not land and also land already filled, which is negative by
            // now. Only the first cell of an island in reading order gets past this line.
            if (grid.at(r, c) <= 0) continue;
            island_count = common::checked_result<std::int16_t>(island_count + 1);
            cell_count = 0;
            // Must be set before the fill, which writes in the current colour. Island 1 gets 2,
            // island 14 gets 15 and island 15 gets 1; colour 0 never occurs.
            con.set_text_colour(island_count % 15 + 1);
            fill_land(r, c);
            // A byte holds at most 255, so a larger island ends in error 201 here, after all its
            // cells have been shown.
            area_list.at(island_count) = common::in_range<std::uint8_t>(cell_count);
        }
    }
}

// Depth-first fill through the four sides. It relies on the map's border not being land: the
// border stops the recursion before it asks for a row or column outside the grid.
void Survey::fill_land(std::int16_t r, std::int16_t c) {
    std::int16_t& cell = grid.at(r, c);
    if (cell <= 0) return;
    cell_count = common::checked_result<std::int16_t>(cell_count + 1);
    // Marks the cell as visited before going on; otherwise two neighbours would call each other
    // without end. The sign is turned back in the write below, so the screen shows 1.
    cell = static_cast<std::int16_t>(-cell);
    con.move_cursor(c, r);
    con.write_whole(-cell);
    con.delay_ms(200);
    const auto next = [](std::int16_t v, int d) { return common::checked_result<std::int16_t>(v + d); };
    fill_land(r, next(c, 1));  // east
    fill_land(r, next(c, -1)); // west
    fill_land(next(r, 1), c);  // south
    fill_land(next(r, -1), c); // north
}

void Survey::report_sea() {
    con.move_cursor(1, 22);
    con.write("Rozloha mora je: "); // still in the last island's colour
    // Measured before the position is written, because it also sets sea_row and sea_column and
    // switches the text colour to white.
    const double area = measure_sea();
    con.write_real(area, 5, 0);
    con.write(" Patri mu stvorcek [");
    con.write_whole(sea_row);
    con.write(",");
    con.write_whole(sea_column);
    con.write("]");
    con.write_line_end();
}

double Survey::measure_sea() {
    // Starting at 0 means that a grid without water leaves sea_row and sea_column as they were.
    std::uint16_t best = 0;
    con.set_text_colour(15);
    for (std::uint8_t r = 1; r <= survey::Grid::rows; ++r) {
        for (std::uint8_t c = 1; c <= survey::Grid::columns; ++c) {
            if (grid.at(r, c) != survey::water_cell) continue;
            // Reset for each body, as the same counter served the islands and the previous body.
            cell_count = 0;
            survey::fill_water(grid, r, c, cell_count);
            if (cell_count > best) { // strict: the first of equal bodies stays
                best = static_cast<std::uint16_t>(cell_count);
                sea_row = r;
                sea_column = c;
            }
        }
    }
    return best;
}

void Survey::draw_island_chart() {
    con.draw_text_at(290, 20, "Rozlohy ostrovov");
    std::uint8_t largest = area_list.at(1);
    for (int k = 2; k <= islands_charted; ++k)
        if (area_list.at(k) > largest) largest = area_list.at(k);
    // Fails with 200 for no islands and with 201 for one or two, whose widths of 640 and 320 do
    // not fit a byte. For 17 islands the width is 37.
    const auto width = common::in_range<std::uint8_t>(common::checked_div(640, islands_charted));
    for (int k = 1; k <= islands_charted; ++k) {
        const std::uint8_t a = area_list.at(k);
        // The same formula as in label_islands, so a bar has the colour its island had on the map.
        con.set_fill(1, k % 15 + 1);
        // The quotient first, then the product, then the difference: this
        // order gives the tops the chart is known by.
        const double scale = common::checked_real_div(400.0, largest);
        const auto top = common::truncate_to<std::int16_t>(480.0 - a * scale);
        // The right edge is also the left edge of the next bar, which paints over that column.
        con.fill_bar((k - 1) * width, top, k * width, 479);
        const common::ShortString<10> label{common::format_whole(a)};
        con.draw_text_at((k - 1) * width + width / 2, top - 10, label);
    }
    con.read_key();
}

// With count 10, radius 100 and step 10 the lower halves are centred at
// (330, 240) with radii 100, 80, ..., 20 and the upper halves at (320, 240)
// with radii 90, 70, ..., 10; each half ends on the centre line where the
// next begins (x 230, 410, 250, 390, ...), so the pass is one spiral.
void Survey::draw_spiral(std::uint16_t count, std::uint16_t radius, std::uint16_t step) {
    con.clear_graphics();
    do {
        // Set again for each pass, so that later passes fall exactly on the first.
        std::int16_t x = 320;
        for (int k = 1; k <= count; ++k) {
            // Computed as a signed int and then checked, so a radius below zero ends in 201
            // instead of wrapping round to a large value.
            const auto r = common::in_range<std::uint16_t>(radius - (k - 1) * step);
            if (k % 2 == 1) {
                con.draw_arc(x + step, 240, 180, 360, r);
                x = common::checked_result<std::int16_t>(x + step);
            } else {
                con.draw_arc(x - step, 240, 0, 180, r);
                x = common::checked_result<std::int16_t>(x - step);
            }
        }
    } while (!con.key_waiting());
}

void island_areas(screen::Console& con) {
    Survey survey(con, island_map);
    survey.run();
}

} // namespace island_areas
