// island_areas run for real in real terminal emulators with pixels, as a
// person runs it there: xterm -ti vt340 (a bitmap font of 11x19 cells and
// a TrueType one of 9x19) and mlterm (10x19), at 80x25, TERM as the
// emulator sets it and no COLORTERM. One run of the program (its reveal
// at ten times the speed) serves every check, in the order a person sees:
//
//   the map: the frame VGA brown (asked of the terminal, not told: xterm
//     shows it exactly, mlterm within a few steps), the sea blue without a
//     gap between its rows of cells;
//   the chart: our sixel, whole at the top, in the middle across (608x456:
//     24 rows of 19 pixels, the last row left free), every pixel the
//     colour the emulator makes of our register;
//   a resize to 100x30 and back: the chart drawn again, whole, each time;
//   the spiral, and after the program's end the spiral still on show.
//
// Each emulator is a ctest case of its own (label emulator), so that they
// run side by side; skipped where an emulator, Xvfb or a font is missing.
#include "common/test_scratch_folder.h"
#include "screen/pixels/picture_layout.h"
#include "screen/pixels/picture_scale.h"
#include "tests/emulators/emulator_run.h"
#include "tests/emulators/survey_pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using emulators::Emulator;
using emulators::EmulatorRun;
using screen::pixels::Picture;
using screen::pixels::SixelRegisters;

struct Case {
    Emulator emulator;
    int cell_width, cell_height;
    SixelRegisters registers; // as the layer writes them for this emulator
    // How far a channel of the text's 24-bit colours may be off: mlterm
    // shows a colour within a few steps of one of its 256 as that one
    // (VGA's blue 0000AA as 0000AF), xterm shows each exactly.
    int text_tolerance;
};

bool near(unsigned a, unsigned b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The picture the layer shows in a terminal of `columns` x `rows` cells: the
// framebuffer scaled to the layout's size, so many pixels from the left.
struct Shown {
    Picture picture;
    int left = 0;
};
Shown shown_picture(const screen::Framebuffer& fb, const Case& c, int columns, int rows) {
    screen::TerminalTraits t;
    t.columns = columns;
    t.rows = rows;
    t.cell_width = c.cell_width;
    t.cell_height = c.cell_height;
    const screen::pixels::PictureLayout layout = screen::pixels::lay_out_image(t);
    return {screen::pixels::scale_picture(screen::pixels::picture_of(fb), layout.width, layout.height),
            (layout.left_column - 1) * c.cell_width};
}

// Whether every pixel of text cell (column, row) has the colour `rgb`.
bool cell_is(const screen::Image& shot, const Case& c, int column, int row, unsigned rgb) {
    const int left = emulators::text_origin + (column - 1) * c.cell_width;
    const int top = emulators::text_origin + (row - 1) * c.cell_height;
    for (int y = top; y < top + c.cell_height; ++y)
        for (int x = left; x < left + c.cell_width; ++x)
            if (!near(emulators::colour_at(shot, x, y), rgb, c.text_tolerance)) return false;
    return true;
}

// Whether some pixel of text row `row`, columns 1-46, has the colour `rgb`.
bool row_has(const screen::Image& shot, const Case& c, int row, unsigned rgb) {
    const int top = emulators::text_origin + (row - 1) * c.cell_height;
    for (int y = top; y < top + c.cell_height; ++y)
        for (int x = emulators::text_origin; x < emulators::text_origin + 46 * c.cell_width; ++x)
            if (near(emulators::colour_at(shot, x, y), rgb, c.text_tolerance)) return true;
    return false;
}

// The window for a terminal of `columns` x `rows` cells: the cells and a border of 2 all round.
void resize_to(EmulatorRun& run, const Case& c, int columns, int rows) {
    ASSERT_TRUE(run.resize(columns * c.cell_width + 2 * emulators::text_origin,
                           rows * c.cell_height + 2 * emulators::text_origin));
}

// A steady screenshot showing `picture` whole; the last one taken when none does.
void expect_picture(EmulatorRun& run, const Case& c, const Shown& shown, const char* what) {
    const Picture& picture = shown.picture;
    std::optional<screen::Image> shot = run.steady_screenshot(40, [&](const screen::Image& s) {
        return emulators::differences(s, picture, c.emulator, c.registers, shown.left).count == 0;
    });
    if (!shot) shot = run.screenshot();
    ASSERT_TRUE(shot.has_value()) << what << ": no screenshot";
    const emulators::Differences d = emulators::differences(*shot, picture, c.emulator, c.registers, shown.left);
    EXPECT_EQ(d.count, 0) << what << " in " << emulators::name_of(c.emulator) << " (" << picture.width << "x"
                          << picture.height << "), first differences:\n"
                          << d.first;
}

void run_island_areas(const Case& c) {
    const screen::harness::XServer x("1280x1024x24");
    const std::string missing = emulators::missing_for(c.emulator, x);
    if (!missing.empty()) GTEST_SKIP() << missing;
    const common::testing::ScratchFolder scratch("dvanast-island-emulator");
    const std::filesystem::path status = scratch.path() / "status";
    // The program in the terminal, no display named (so no window of its
    // own), its reveal's pauses at ten times the speed (their pace is
    // scripts/measure's), then the shell keeps the emulator open to show
    // what it left.
    const std::string script = "unset DISPLAY WAYLAND_DISPLAY COLORTERM DVANAST_KEYS DVANAST_PIXELS; DVANAST_CLOCK_RATE=10 '" +
                               std::string(DVANAST_BIN_DIR) + "/island_areas'; echo $? > '" + status.string() +
                               "'; exec sleep 600";
    EmulatorRun run(x, c.emulator, {"sh", "-c", script}, scratch.path());
    ASSERT_NE(run.window(), "") << "no window of " << emulators::name_of(c.emulator) << ": " << run.why_no_window();

    // The report on row 22, in the last island's cyan and white.
    std::optional<screen::Image> map = run.steady_screenshot(120, [&](const screen::Image& s) {
        return row_has(s, c, 22, emulators::vga_rgb(3)) && row_has(s, c, 22, emulators::vga_rgb(15));
    });
    ASSERT_TRUE(map.has_value()) << "the report did not come";
    const unsigned brown = emulators::vga_rgb(6), blue = emulators::vga_rgb(1);
    for (int column = 1; column <= 42; ++column) {
        EXPECT_TRUE(cell_is(*map, c, column, 1, brown)) << "the frame is not brown at " << column << ",1: "
                                                        << emulators::hex(emulators::colour_at(*map, 2 + (column - 1) * c.cell_width, 2));
        EXPECT_TRUE(cell_is(*map, c, column, 20, brown)) << "the frame at " << column << ",20";
    }
    for (int row = 2; row <= 19; ++row) {
        EXPECT_TRUE(cell_is(*map, c, 1, row, brown)) << "the frame at 1," << row;
        EXPECT_TRUE(cell_is(*map, c, 42, row, brown)) << "the frame at 42," << row;
    }
    // Sea cells, whole: no row or column of pixels between them.
    for (int column : {2, 3, 4, 5, 20, 41})
        for (int row : {2, 3, 10, 19})
            EXPECT_TRUE(cell_is(*map, c, column, row, blue)) << "the sea at " << column << "," << row;

    ASSERT_TRUE(run.type("x"));
    const Shown chart = shown_picture(emulators::island_chart(), c, 80, 25);
    ASSERT_EQ(chart.picture.width, 608);
    ASSERT_EQ(chart.picture.height, 456);
    expect_picture(run, c, chart, "the chart");

    resize_to(run, c, 100, 30);
    expect_picture(run, c, shown_picture(emulators::island_chart(), c, 100, 30), "the chart after a resize to 100x30");
    resize_to(run, c, 80, 25);
    expect_picture(run, c, chart, "the chart back at 80x25");

    ASSERT_TRUE(run.type("x"));
    const Shown spiral = shown_picture(emulators::island_spiral(), c, 80, 25);
    expect_picture(run, c, spiral, "the spiral");
    ASSERT_TRUE(run.type("x"));
    for (int i = 0; i < 200 && read_file(status).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(status), "0\n") << "the program did not end well";
    expect_picture(run, c, spiral, "the spiral after the end");
}

TEST(IslandAreasInEmulator, XtermBitmapFont) {
    run_island_areas({Emulator::xterm_bitmap, 11, 19, SixelRegisters::percent, 0});
}

TEST(IslandAreasInEmulator, XtermTrueTypeFont) {
    run_island_areas({Emulator::xterm_truetype, 9, 19, SixelRegisters::percent, 0});
}

TEST(IslandAreasInEmulator, Mlterm) { run_island_areas({Emulator::mlterm, 10, 19, SixelRegisters::rgb_8bit, 5}); }

} // namespace
