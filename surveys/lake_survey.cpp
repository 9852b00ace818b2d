// lake_areas: the text phase (map, land revealed, lakes listed) and the
// graphics phase (pie chart of lake areas, closing arches).
#include "surveys/lake_survey.h"

#include "common/fields.h"
#include "common/run_error.h"
#include "common/short_string.h"

namespace lake_areas {

//                          1         2         3         4
//                 123456789012345678901234567890123456789012
const survey::Picture lake_map = {
    /* 01 */ "==========================================",
    /* 02 */ "=...................1....................=",
    /* 03 */ "=...................1....................=",
    /* 04 */ "=.....1........11...12......121234555....=",
    /* 05 */ "=......1.........1...211....32......4....=",
    /* 06 */ "=.411..2112222.......1.1....4.1.....56...=",
    /* 07 */ "=.8.4....1...121.....132....322....775...=",
    /* 08 */ "=.457....11..211.............11111.8.....=",
    /* 09 */ "=.........1334321................1598....=",
    /* 10 */ "=.................................787....=",
    /* 11 */ "=..................................75....=",
    /* 12 */ "=.....1........11....111.................=",
    /* 13 */ "=......1.........1....121................=",
    /* 14 */ "=.411..2112222..........21...........1...=",
    /* 15 */ "=.8.4....1...121......1..3.....12...1....=",
    /* 16 */ "=.457....11..211......1114.....132..11...=",
    /* 17 */ "=.........1334321.....1651......21....1..=",
    /* 18 */ "=............55..........................=",
    /* 19 */ "=........................................=",
    /* 20 */ "==========================================",
};

// The chart depends on the lake list left by text_phase, so the order is fixed. Without a graphics
// screen the run ends here normally.
void Survey::run() {
    text_phase();
    if (!survey::start_graphics(con)) return;
    draw_lake_chart();
    draw_arches(10, 200, 20);
}

void Survey::text_phase() {
    survey::show_map(con, grid);
    reveal_land();
    report_lakes();
    con.read_key();
}

void Survey::reveal_land() {
    for (std::int16_t r = 1; r <= survey::Grid::rows; ++r)
        for (std::int16_t c = 1; c <= survey::Grid::columns; ++c)
            if (grid.at(r, c) > 0) fill_land(r, c);
}

// The calls nest as deep as the path followed through the land. The frame ends them at the edge of
// the map, since its cells are not above 0.
void Survey::fill_land(std::int16_t r, std::int16_t c) {
    std::int16_t& cell = grid.at(r, c);
    const std::int16_t v = cell;
    if (v <= 0) return;
    cell_count = common::checked_result<std::int16_t>(cell_count + 1);
    // The value is checked before anything is written, so 256 raises 201 with the cell still
    // unrevealed and no delay spent.
    con.set_text_colour(common::in_range<std::uint8_t>(v)); // the colour argument is a byte
    con.move_cursor(c, r);
    con.write_whole(v);
    // The sign must change before the four calls below; otherwise a neighbour would step back into
    // this cell without end. A 7 becomes -7, which the test at the top turns away.
    cell = static_cast<std::int16_t>(-v);
    con.delay_ms(200);
    const auto next = [](std::int16_t x, int d) { return common::checked_result<std::int16_t>(x + d); };
    fill_land(r, next(c, 1));  // east
    fill_land(r, next(c, -1)); // west
    fill_land(next(r, 1), c);  // south
    fill_land(next(r, -1), c); // north
}

void Survey::report_lakes() {
    con.set_text_colour(15);
    con.move_cursor(10, 22);
    // The text is written before the lakes are counted, so an error in list_lakes appears right
    // after it on row 22.
    con.write("Pocet jazier: ");
    con.write_whole(list_lakes());
    con.write_line_end();
}

// Lists every water body in the order found, then takes the sea out and returns the number left.
// Bodies of 40, 12 and 40 cells become the list 40, 12, 0 with a total of 52 and a count of 2.
std::uint8_t Survey::list_lakes() {
    lake_count = 0;
    largest_area = 0;
    total_area = 0;
    for (std::int16_t r = 1; r <= survey::Grid::rows; ++r) {
        for (std::int16_t c = 1; c <= survey::Grid::columns; ++c) {
            if (grid.at(r, c) != survey::water_cell) continue;
            lake_count = common::checked_result<std::int16_t>(lake_count + 1);
            cell_count = 0;
            survey::fill_water(grid, r, c, cell_count);
            // Entries count from 1 and the list has room for 100; the 101st body raises 201 here.
            area_list.at(lake_count) = common::in_range<std::uint16_t>(cell_count);
            total_area = common::checked_result<std::uint16_t>(total_area + cell_count);
            if (cell_count > largest_area) largest_area = static_cast<std::uint16_t>(cell_count);
        }
    }
    // The sea is the last of the bodies of the largest area.
    std::int16_t sea = 0;
    for (std::int16_t k = 1; k <= lake_count; ++k)
        if (area_list.at(k) == largest_area) sea = k;
    // With no water at all the bound below is -1, which its byte cannot hold.
    const auto last = common::in_range<std::uint8_t>(lake_count - 1);
    // Closes the gap left by the sea. For areas 40, 12 the sea is 1 and last is 1, so entry 1
    // becomes 12 and the 0 below clears entry 2. The highest entry read is lake_count, which is
    // still the number of all bodies.
    for (int k = sea; k <= last; ++k) area_list.at(k) = area_list.at(k + 1);
    area_list.at(lake_count) = 0;
    total_area = common::checked_result<std::uint16_t>(total_area - largest_area);
    lake_count = common::checked_result<std::int16_t>(lake_count - 1);
    return common::in_range<std::uint8_t>(lake_count);
}

void Survey::draw_lake_chart() {
    con.draw_text_at(450, 20, "Rozloha jazier");
    // Whole degrees per lake cell, rounded down: 360 div 30 = 12. All slices together thus never
    // pass 360 degrees, and a total over 360 gives unit 0. A total of 0 raises error 200.
    const auto unit = static_cast<std::uint16_t>(common::checked_div(360, total_area));
    std::uint16_t start = 0;
    for (int k = 1; k <= lake_count; ++k) {
        const std::uint16_t a = area_list.at(k);
        con.set_fill(1, k);
        const auto sweep = common::checked_result<std::uint16_t>(a * unit);
        con.fill_pie_slice(320, 240, start, start + sweep, 230);
        const common::ShortString<10> label{common::format_whole(a)};
        con.fill_bar(10, (k - 1) * 20 + 10, 40, k * 20 + 10); // the legend box of lake k
        con.draw_text_at(50, k * 20, label);
        // The next slice begins where this one ended: 0 + 17 * 12 = 204 for the second lake of the
        // fixed map.
        start = common::checked_result<std::uint16_t>(start + sweep);
    }
    con.read_key();
}

// With count 10, radius 200 and step 20 the arches have radii 200, 180, ...,
// 20 round (320, 240); each short line joins the end of one arch to the end
// of the next smaller one, right and left in turn, the last one ending at
// the centre: one path winding inwards.
void Survey::draw_arches(std::uint16_t count, std::uint16_t radius, std::uint16_t step) {
    con.clear_graphics();
    // At least one pass is drawn, and a key is looked for only between passes. It stays in the
    // queue for whoever reads next.
    do {
        const int x = 320;
        const int y = 240;
        for (int k = 1; k <= count; ++k) {
            // The subtraction is done in int, so a radius below 0 is seen as negative and raises
            // 201 instead of wrapping round: 200 - 11 * 20 = -20.
            const auto r = common::in_range<std::uint16_t>(radius - (k - 1) * step);
            con.draw_arc(x, y, 0, 180, r);
            if (k % 2 == 1)
                con.draw_line(x + r, y, x + r - step, y);
            else
                con.draw_line(x - r, y, x - r + step, y);
        }
    } while (!con.key_waiting());
}

void lake_areas(screen::Console& con) {
    // The survey is built afresh for each call, so no counts or labelled cells carry over from an
    // earlier run.
    Survey survey(con, lake_map);
    survey.run();
}

} // namespace lake_areas
