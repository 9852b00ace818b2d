// The Grid that both map surveys hold and change in place, and the routines
// they share: show_map, fill_water and start_graphics. A Grid is 20 rows by
// 42 columns of 16-bit cells, 1-based; a frame of -15 runs round its edge,
// so the fills stop before they could step outside it. Each program keeps
// its own fill_land, since the island survey colours by island and the
// lake survey by the value of each cell.
//
// Cell values: -15 frame, 0 water not yet counted, 500 water counted,
// above 0 land not yet labelled, any other negative land labelled (the
// negated land value).
#pragma once

#include <array>
#include <cstdint>
#include <source_location>
#include <string_view>

#include "common/run_error.h"
#include "screen/console/console.h"

namespace survey {

inline constexpr std::int16_t frame_cell = -15;
inline constexpr std::int16_t water_cell = 0;
inline constexpr std::int16_t counted_water = 500;

// A map as it reads in source: one text of 42 characters per row, '=' a
// frame cell, '.' a water cell, '1' to '9' a land cell of that value.
using Picture = std::array<std::string_view, 20>;

class Grid {
public:
    static constexpr int rows = 20;
    static constexpr int columns = 42;

    explicit Grid(const Picture& picture);

    // The cell in row r, column c; 201 outside rows 1-20 or columns 1-42.
    std::int16_t& at(long long r, long long c,
                     std::source_location where = std::source_location::current());
    std::int16_t at(long long r, long long c,
                    std::source_location where = std::source_location::current()) const;

private:
    std::array<std::int16_t, rows * columns> cells_{};
};

// A table numbered 1 to 100, as the surveys keep their areas; 201 outside.
template <class T> class AreaList {
public:
    static constexpr int size = 100;
    T& at(long long k, std::source_location where = std::source_location::current()) {
        return entries_[static_cast<std::size_t>(common::in_bounds(k, 1, size, where) - 1)];
    }
    T at(long long k, std::source_location where = std::source_location::current()) const {
        return entries_[static_cast<std::size_t>(common::in_bounds(k, 1, size, where) - 1)];
    }

private:
    std::array<T, size> entries_{};
};

// Clears the text screen and draws the fresh map: water as blue blocks, the
// frame as brown blocks, land as its digit in black; the cursor is left at
// column 1 of row 21.
void show_map(screen::Console& con, const Grid& grid);

// Marks the water body that holds (r, c) as counted (500), adding one to
// cell_count per cell; water cells touching at a corner are one body. Does
// nothing when the cell is not uncounted water. Writes nothing, never waits.
void fill_water(Grid& grid, std::int16_t r, std::int16_t c, std::int16_t& cell_count);

// Opens the graphics screen. When it cannot be opened, writes
// "Chyba v inicializacii" on the text screen and returns false: the program
// then ends with exit status 0.
[[nodiscard]] bool start_graphics(screen::Console& con);

} // namespace survey
