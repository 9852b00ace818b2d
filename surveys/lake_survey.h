// lake_areas: the lake survey. A second fixed map, whose land cells carry
// the values 1 to 9, is shown on the text screen; all land is revealed cell
// by cell (200 ms a cell) in the colour of each cell's value; every water
// body is measured, the largest is taken for the sea and dropped, and the
// number of lakes is reported on row 22. After a key the graphics screen
// shows a pie chart of the lake areas and then nested arches until a key is
// waiting.
//
// One run's state lives in Survey; the routines are its members, in the
// order of the flow. Tests run them on other grids.
#pragma once

#include <cstdint>

#include "surveys/survey_grid.h"
#include "screen/console/console.h"

namespace lake_areas {

// The map of the lake survey: the island map's frame, land and water, with
// land values 1 to 9.
extern const survey::Picture lake_map;

struct Survey {
    Survey(screen::Console& console, const survey::Picture& map) : con(console), grid(map) {}

    screen::Console& con;
    survey::Grid grid;
    std::int16_t cell_count = 0;
    std::int16_t lake_count = 0;   // first the water bodies, then the lakes
    survey::AreaList<std::uint16_t> area_list;
    std::uint16_t largest_area = 0; // the sea
    std::uint16_t total_area = 0;   // first all water bodies, then the lakes only

    // The whole program: text phase, then the chart and the arches.
    void run();
    // Map shown, land revealed, lakes reported, a key read (and not used).
    void text_phase();

    // Scans the Grid row by row and reveals each piece of land met.
    void reveal_land();
    // Shows and labels the land holding (r, c), each cell in the colour of
    // its value (201 above 255): east, west, south, north, 200 ms after each
    // cell. Does nothing unless the cell is unlabelled land.
    void fill_land(std::int16_t r, std::int16_t c);
    // Row 22: the number of lakes, white from column 10.
    void report_lakes();
    // Measures every water body, removes the sea (the later of equal
    // largest bodies) from area_list, and gives the number of lakes.
    // 201 with no water at all or past 100 bodies.
    std::uint8_t list_lakes();

    // The pie chart of lake areas with its legend, then a key is read (and
    // not used). 200 when the lakes have no area.
    void draw_lake_chart();
    // Upper half circles round (320, 240) joined by short lines, drawn pass
    // after pass until a key is waiting; that key is left unread. 201 when a
    // radius falls below 0.
    void draw_arches(std::uint16_t count, std::uint16_t radius, std::uint16_t step);
};

// The main block of lake_areas.
void lake_areas(screen::Console& con);

} // namespace lake_areas
