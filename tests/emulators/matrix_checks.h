// For the terminal matrix: what a screenshot of a terminal shows, held
// against the scripted pictures of the same keys. The text area and its
// cells are found on the screenshot of the probe's calibration screen;
// each cell of a text screen is then checked in the colours the terminal
// makes of ours, and the graphics screen pixel for pixel (an image) or
// cell by cell (symbols), with the cells around it. What differs is
// sorted into the kinds a person tells apart (a hole, a band, a blur), so
// that a known fault can be named by what it looks like. Test code only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screen/model/pictures.h"
#include "screen/pixels/picture.h"
#include "tests/emulators/emulator_run.h"

namespace emulators {

// The text area on a screenshot, and what the terminal does with its own
// colours (from the probe's calibration screen).
struct Calibration {
    int left = 0, top = 0;
    int cell_width = 0, cell_height = 0;
    unsigned background = 0;       // the terminal's own background, 0xRRGGBB
    bool erases_in_colour = false; // ECH and EL took the current background
};

// The calibration screen found on `shot`; none, with `why`, when it is not there.
std::optional<Calibration> calibrate(const screen::Image& shot, std::string* why);

// The colours a terminal shows for ours.
enum class Colours {
    exact,       // VGA's own (24-bit colour, or a palette set to VGA's)
    nearest_256, // the nearest of xterm's 256-colour palette, as the README documents it
    xterm_16,    // the terminal's own 16, where it is xterm (GNU screen inside it, TERM=screen)
};
// (vga_rgb and hex are emulator_run.h's.)
unsigned shown_rgb(Colours colours, std::uint8_t vga);

// How the graphics screen reaches the terminal.
enum class Pixels { sixel, kitty, half, quadrants, sextants };
const char* name_of(Pixels pixels);

struct Expectation {
    Colours colours = Colours::exact;
    int tolerance = 0;         // how far a channel of a text colour may be off
    Pixels pixels = Pixels::half;
    int picture_tolerance = 0; // the same for the picture's pixels (sixel registers in percent: 1)
};

// What differs, by how it looks.
enum class Seen {
    hole,    // a text cell in the terminal's own background instead of ours
    colour,  // a text cell in other colours than ours
    ink,     // a glyph drawn in another colour than its own, or not at all
    band,    // the cells around the picture in the terminal's own background
    around,  // the cells around the picture in another colour than black
    picture, // the picture's pixels differ, in the picture's own colours
    blurred, // the picture shows colours it does not have: scaled and smoothed
    missing, // no screenshot of this stage, or no calibration
};
const char* name_of(Seen seen);

struct Findings {
    std::map<Seen, long> counts;            // pixels or cells of each kind
    std::map<Seen, std::string> first;      // the first few of each, one a line
    void add(Seen seen, const std::string& where);
    bool empty() const { return counts.empty(); }
    std::string summary() const;
};

// A text screen as the scripted run wrote it (NAME.txt, NAME.colours, NAME.json).
struct TextSnapshot {
    std::vector<std::u32string> rows;         // 25 rows of 80 characters
    std::vector<std::vector<std::uint8_t>> fg, bg;
    int cursor_column = 0, cursor_row = 0;    // 1-based; 0 when unknown
};
std::optional<TextSnapshot> read_text_snapshot(const std::string& folder, const std::string& name);

// Each of the 80x25 cells of `shot` against the snapshot.
Findings check_text(const screen::Image& shot, const Calibration& c, const TextSnapshot& want, const Expectation& e);

// The graphics screen `screen` (640x480, as the scripted run drew it) shown
// by the terminal in the room its 80x25 cells of the calibrated size have,
// placed as the layer places it, and black all around; once the program
// has `ended`, the rows below it in the terminal's own background, but for
// the cell where the cursor waits.
Findings check_picture(const screen::Image& shot, const Calibration& c, const screen::pixels::Picture& screen,
                       const Expectation& e, bool ended = false);

// The picture of a scripted run's PNG (VGA colours) as colour indices.
std::optional<screen::pixels::Picture> picture_of_png(const std::string& path);

// The text area of `shot` alone.
screen::Image text_area(const screen::Image& shot, const Calibration& c);

} // namespace emulators
