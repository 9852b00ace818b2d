/*
 * Works out the picture's place and size from the terminal's measures alone. Both layout functions
 * size the picture twice, once for the rows under the text and once for all rows but the last, and
 * stay below the text only when the two sizes are equal. The chosen size then goes to one shared
 * step that sets the top row and centres the picture.
 */
#include "screen/pixels/picture_layout.h"

#include <algorithm>

#include "screen/model/framebuffer.h"
#include "screen/pixels/picture_scale.h"

namespace screen::pixels {

namespace {

constexpr int text_rows = 25;
constexpr int screen_width = Framebuffer::width, screen_height = Framebuffer::height;

struct Cell {
    int width, height;
};

// Both measures must be known; when either is missing, both defaults are taken, so a real width is
// never paired with an assumed height.
Cell cell_of(const TerminalTraits& t) {
    if (t.cell_width > 0 && t.cell_height > 0) return {t.cell_width, t.cell_height};
    return {default_cell_width, default_cell_height};
}

// The image's size in a room of pixels: a whole multiple when it fits, else smaller.
Size image_size(int room_width, int room_height, const TerminalTraits& t) {
    // A limit of 0 or less means no limit.
    if (t.image_max_width > 0) room_width = std::min(room_width, t.image_max_width);
    if (t.image_max_height > 0) room_height = std::min(room_height, t.image_max_height);
    if (room_width >= screen_width && room_height >= screen_height) {
        const int k = std::min(room_width / screen_width, room_height / screen_height);
        return {screen_width * k, screen_height * k};
    }
    return fit_size(screen_width, screen_height, room_width, room_height);
}

// The symbols' size in a room of cells: the most columns whose rows keep
// the picture's shape, no more dots than the screen has pixels.
Size symbols_size(int room_columns, int room_rows, Cell cell, int across, int down) {
    // The room below the text is negative in a short terminal: 25 rows give 25 - 25 - 1 = -1.
    if (room_columns <= 0 || room_rows <= 0) return {};
    // columns * cell.width : rows * cell.height = 4 : 3
    int columns = std::min(room_columns, room_rows * 4 * cell.height / (3 * cell.width));
    columns = std::min(columns, screen_width / across);
    // Adding half the divisor rounds to the nearest row: 60 columns of 10x19 cells give 3676 / 152
    // = 24.
    int rows = (2 * columns * 3 * cell.width + 4 * cell.height) / (2 * 4 * cell.height); // rounded
    rows = std::min({rows, room_rows, screen_height / down});
    if (columns <= 0 || rows <= 0) return {};
    return {columns, rows};
}

PictureLayout placed(const TerminalTraits& t, bool covers, Size cells, Size dots) {
    PictureLayout l;
    l.covers_text = covers;
    l.top_row = covers ? 1 : text_rows + 1;
    // An odd leftover column goes to the right: 61 cells in 80 columns start at 1 + 19 / 2 = 10.
    l.left_column = 1 + std::max(t.columns - cells.width, 0) / 2;
    l.columns = cells.width;
    l.rows = cells.height;
    l.width = dots.width;
    l.height = dots.height;
    return l;
}

} // namespace

PictureLayout lay_out_image(const TerminalTraits& t) {
    const Cell cell = cell_of(t);
    const int below_rows = t.rows - text_rows - 1, whole_rows = t.rows - 1;
    const Size whole = image_size(t.columns * cell.width, whole_rows * cell.height, t);
    const Size below = below_rows > 0 ? image_size(t.columns * cell.width, below_rows * cell.height, t) : Size{};
    // An empty size below differs from any real one, so a terminal without room there is covered.
    const bool covers = !(below == whole);
    const Size size = covers ? whole : below;
    // Rounded up, since a partly filled cell is still taken: 608 pixels in cells of 11 span 56.
    const Size cells{(size.width + cell.width - 1) / cell.width, (size.height + cell.height - 1) / cell.height};
    return placed(t, covers, cells, size);
}

PictureLayout lay_out_symbols(const TerminalTraits& t, int across, int down) {
    const Cell cell = cell_of(t);
    const int below_rows = t.rows - text_rows - 1, whole_rows = t.rows - 1;
    const Size whole = symbols_size(t.columns, whole_rows, cell, across, down);
    const Size below = symbols_size(t.columns, below_rows, cell, across, down);
    const bool covers = !(below == whole);
    const Size cells = covers ? whole : below;
    return placed(t, covers, cells, {cells.width * across, cells.height * down});
}

} // namespace screen::pixels
