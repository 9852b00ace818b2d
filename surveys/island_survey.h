// island_areas: the island survey. The fixed map is shown on the text
// screen, every island is revealed cell by cell (200 ms a cell) in a colour
// of its own while its area is recorded, the largest water body is reported
// on row 22, and after a key the graphics screen shows a bar chart of the
// island areas and then a spiral of half circles until a key is waiting.
//
// One run's state lives in Survey; the routines are its members, in the
// order of the flow. Tests run them on other grids.
#pragma once

#include <cstdint>

#include "surveys/survey_grid.h"
#include "screen/console/console.h"

namespace island_areas {

// The map of the island survey.
extern const survey::Picture island_map;

struct Survey {
    Survey(screen::Console& console, const survey::Picture& map) : con(console), grid(map) {}

    screen::Console& con;
    survey::Grid grid;
    std::int16_t island_count = 0;
    std::int16_t cell_count = 0;
    survey::AreaList<std::uint8_t> area_list;
    std::uint8_t islands_charted = 0; // the number of islands handed to the chart
    std::uint8_t sea_row = 0;
    std::uint8_t sea_column = 0;

    // The whole program: text phase, then the chart and the spiral.
    void run();
    // Map shown, islands revealed, sea reported, a key read (and not used).
    void text_phase();

    // Scans the Grid row by row; each island met is counted, given its
    // colour, revealed by fill_land and its area stored (201 past 100
    // islands or 255 cells).
    void label_islands();
    // Labels, shows and counts the island holding (r, c): east, west, south,
    // north, 200 ms after each cell. Does nothing unless the cell is
    // unlabelled land.
    void fill_land(std::int16_t r, std::int16_t c);
    // Row 22: the sea's area and its first cell.
    void report_sea();
    // The area of the largest water body (the first found among equals);
    // its first cell goes to sea_row and sea_column. Sets the colour white.
    double measure_sea();

    // The bar chart of island areas, then a key is read (and not used).
    void draw_island_chart();
    // Half circles winding inwards, drawn pass after pass until a key is
    // waiting; that key is left unread. 201 when a radius falls below 0.
    void draw_spiral(std::uint16_t count, std::uint16_t radius, std::uint16_t step);
};

// The main block of island_areas.
void island_areas(screen::Console& con);

} // namespace island_areas
