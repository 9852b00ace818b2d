// Our sixels in real terminal emulators at 80x25 with a 19-pixel cell: the
// island chart, then the spiral over it, each scaled to the room the
// terminal reports, must show whole at the top left (not scrolled), every
// pixel in the colour the emulator makes of our registers. xterm rounds
// DEC's percentages through 16 bits (67 % is 0xAB, 33 % is 0x54); mlterm
// truncates them (0xAA, 0x54) and takes 8-bit registers exactly. Black is
// xterm's fill of the raster box; mlterm leaves that box transparent, so
// for it black is drawn.
#include "common/test_scratch_folder.h"
#include "screen/model/palette.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "tests/emulators/emulator_run.h"
#include "tests/emulators/survey_pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using emulators::Emulator;
using emulators::EmulatorRun;
using screen::pixels::Picture;
using screen::pixels::SixelBlack;
using screen::pixels::SixelRegisters;

// An 8-bit channel as the emulator shows it from the register we write.
unsigned shown_channel(Emulator e, SixelRegisters form, std::uint8_t channel) {
    if (form == SixelRegisters::rgb_8bit) return channel;
    const unsigned p = static_cast<unsigned>(screen::pixels::sixel_percent(channel));
    if (e == Emulator::mlterm) return p * 255 / 100;
    return (p * 65535 / 100) >> 8;
}

unsigned shown_colour(Emulator e, SixelRegisters form, std::uint8_t vga) {
    const screen::Rgb c = screen::vga_palette[vga & 0x0F];
    return (shown_channel(e, form, c.r) << 16) | (shown_channel(e, form, c.g) << 8) | shown_channel(e, form, c.b);
}

std::string hex(unsigned rgb) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06x", rgb);
    return s;
}

// The pixels where the screenshot differs from the picture at the text
// area's top left: how many, and the first few.
struct Differences {
    long count = 0;
    std::string first;
};
Differences differences(const screen::Image& shot, const Picture& picture, Emulator e, SixelRegisters form) {
    Differences d;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned want = shown_colour(e, form, picture.at(x, y));
            const unsigned got = emulators::colour_at(shot, emulators::text_origin + x, emulators::text_origin + y);
            if (got == want) continue;
            if (++d.count <= 5)
                d.first += "(" + std::to_string(x) + "," + std::to_string(y) + "): " + hex(got) + " for " + hex(want) + "\n";
        }
    return d;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True once the report has a line that starts with `start`.
bool wait_for_line(const std::string& path, const std::string& start, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (("\n" + read_file(path)).find("\n" + start) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The value of a report line "KEY WxH".
std::string report_value(const std::string& report, const std::string& key) {
    const std::size_t at = report.find("\n" + key + " ");
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size() + 2;
    return report.substr(from, report.find('\n', from) - from);
}

struct Case {
    Emulator emulator;
    SixelBlack black;
    SixelRegisters registers;
    const char* cell; // the cell the tool must find
    int columns_px;   // the text area's width: 80 cells
};

void show_surveys(const Case& c) {
    const screen::harness::XServer x("1280x1024x24");
    const std::string missing = emulators::missing_for(c.emulator, x);
    if (!missing.empty()) GTEST_SKIP() << missing;
    const common::testing::ScratchFolder scratch("dvanast-emulator");
    const std::string report = scratch.file("report.txt");
    EmulatorRun run(x, c.emulator,
                    {SIXEL_SHOW, report, "--black", c.black == SixelBlack::drawn ? "drawn" : "background", "--registers",
                     c.registers == SixelRegisters::rgb_8bit ? "rgb" : "percent", "chart", "spiral"},
                    scratch.path());
    ASSERT_NE(run.window(), "") << "no window of " << emulators::name_of(c.emulator) << ": " << run.why_no_window();
    ASSERT_TRUE(wait_for_line(report, "shown 1 ", 30)) << "the tool did not show the chart; its report:\n"
                                                          << read_file(report);

    const std::string found = read_file(report);
    EXPECT_EQ(report_value(found, "cell"), c.cell) << found;
    // All rows but the last, which stays for the cursor, at 4:3.
    const int cell_height = 19;
    const screen::pixels::Size size = screen::pixels::fit_size(640, 480, c.columns_px, 24 * cell_height);
    ASSERT_EQ(report_value(found, "picture"), std::to_string(size.width) + "x" + std::to_string(size.height)) << found;

    struct Step {
        const char* name;
        screen::Framebuffer fb;
        const char* key_before;
    };
    const Step steps[] = {{"chart", emulators::island_chart(), nullptr}, {"spiral over the chart", emulators::island_spiral(), "n"}};
    int shown = 0;
    for (const Step& step : steps) {
        if (step.key_before) {
            ASSERT_TRUE(run.type(step.key_before));
        }
        ++shown;
        ASSERT_TRUE(wait_for_line(report, "shown " + std::to_string(shown) + " ", 30))
            << step.name << " was not shown; the report:\n" << read_file(report);
        const Picture expected =
            screen::pixels::scale_picture(screen::pixels::picture_of(step.fb), size.width, size.height);
        std::optional<screen::Image> shot = run.steady_screenshot(30, [&](const screen::Image& s) {
            return differences(s, expected, c.emulator, c.registers).count == 0;
        });
        if (!shot) shot = run.screenshot();
        ASSERT_TRUE(shot.has_value()) << "no screenshot";
        EXPECT_EQ(shot->width, c.columns_px + 2 * emulators::text_origin) << "the window is not 80 columns";
        EXPECT_EQ(shot->height, 25 * cell_height + 2 * emulators::text_origin) << "the window is not 25 rows";
        const Differences d = differences(*shot, expected, c.emulator, c.registers);
        EXPECT_EQ(d.count, 0) << step.name << " in " << emulators::name_of(c.emulator) << ", first differences:\n" << d.first;
    }
    ASSERT_TRUE(run.type("q"));
    EXPECT_TRUE(wait_for_line(report, "end\n", 20)) << read_file(report);
    EXPECT_TRUE(run.wait_end(20)) << "the emulator did not end with the tool";
}

TEST(SixelInEmulator, XtermBitmapFont) {
    show_surveys({Emulator::xterm_bitmap, SixelBlack::background, SixelRegisters::percent, "11x19", 880});
}

TEST(SixelInEmulator, XtermTrueTypeFont) {
    show_surveys({Emulator::xterm_truetype, SixelBlack::background, SixelRegisters::percent, "9x19", 720});
}

TEST(SixelInEmulator, MltermEightBitRegisters) {
    show_surveys({Emulator::mlterm, SixelBlack::drawn, SixelRegisters::rgb_8bit, "10x19", 800});
}

TEST(SixelInEmulator, MltermPercentages) {
    show_surveys({Emulator::mlterm, SixelBlack::drawn, SixelRegisters::percent, "10x19", 800});
}

} // namespace
