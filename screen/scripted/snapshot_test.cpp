// Snapshot files read back as a reviewer reads them: 25 lines of exactly 80
// characters with the code page 437 glyphs, the colours of every cell, the
// json of the moment, and the picture of whichever screen was on show.
#include "screen/scripted/snapshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/console/console.h"
#include "screen/scripted/scripted_run.h"
#include "screen/model/pictures.h"
#include "screen/scripted/png.h"
#include "screen/model/palette.h"

namespace screen {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    EXPECT_EQ(start, text.size()) << "the last line has no line feed";
    return out;
}

// Code points of a UTF-8 line.
std::size_t code_points(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

fs::path scratch(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("dvanast_snap_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(p);
    return p;
}

Rgb pixel(const Image& im, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)) * 3;
    return Rgb{im.rgb[i], im.rgb[i + 1], im.rgb[i + 2]};
}

TEST(SnapshotFiles, TextColoursAndJsonOfATextScreen) {
    fs::path dir = scratch("text") / "made" / "on demand";
    auto run = run_scripted(
        [](Console& con) {
            con.set_text_colour(14);
            con.set_background_colour(1);
            con.write("A");
            con.write_char(1);   // a face
            con.write_char(27);  // an arrow, never an escape
            con.write_char(0);   // a space
            con.write_char(219); // a full block
            con.move_cursor(80, 24);
            con.set_text_colour(12);
            con.write("z");
            con.read_key();
        },
        "wait 70 snap look x", dir.string());
    ASSERT_EQ(run.status, 0);

    auto txt = lines_of(slurp(dir / "look.txt"));
    ASSERT_EQ(txt.size(), 25u);
    for (const auto& l : txt) EXPECT_EQ(code_points(l), 80u) << l;
    EXPECT_EQ(txt[0], "A\u263A\u2190 \u2588" + std::string(75, ' '));
    EXPECT_EQ(txt[23], std::string(79, ' ') + "z");

    auto colours = lines_of(slurp(dir / "look.colours"));
    ASSERT_EQ(colours.size(), 25u);
    for (const auto& l : colours) EXPECT_EQ(l.size(), 160u);
    EXPECT_EQ(colours[0].substr(0, 12), "E1E1E1E1E170");
    EXPECT_EQ(colours[23].substr(156), "70C1");

    EXPECT_EQ(slurp(dir / "look.json"), "{\"time_ms\":70,\"mode\":\"text\",\"cursor\":[1,25],\"fg\":12,\"bg\":1}\n");
    EXPECT_EQ(slurp(dir / "final.json"),
              "{\"time_ms\":70,\"mode\":\"text\",\"cursor\":[1,25],\"fg\":12,\"bg\":1,\"exit\":0}\n");

    auto png = read_png((dir / "look.png").string());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 400);
    // The space in cell 4 of row 1 is all paper: blue.
    for (int y = 0; y < 16; ++y)
        for (int x = 24; x < 32; ++x) ASSERT_EQ(pixel(*png, x, y), vga_palette[1]) << x << "," << y;
    // The full block in cell 5 is all ink: yellow.
    for (int y = 0; y < 16; ++y)
        for (int x = 32; x < 40; ++x) ASSERT_EQ(pixel(*png, x, y), vga_palette[14]) << x << "," << y;
    fs::remove_all(scratch("text"));
}

TEST(SnapshotFiles, GraphicsModeShowsTheFramebufferAndKeepsTheTextScreen) {
    fs::path dir = scratch("graphics");
    auto run = run_scripted(
        [](Console& con) {
            con.write("before");
            con.open_graphics("d:\\zq\\gdv");
            con.set_fill(1, 4);
            con.fill_bar(100, 50, 199, 149);
            con.read_key();
        },
        "wait 10 snap chart x", dir.string());
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(slurp(dir / "chart.json"), "{\"time_ms\":10,\"mode\":\"graphics\",\"cursor\":[7,1],\"fg\":7,\"bg\":0}\n");
    EXPECT_TRUE(slurp(dir / "chart.txt").starts_with("before "));
    auto png = read_png((dir / "chart.png").string());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 480);
    struct Probe {
        int x, y;
        int colour;
    };
    for (auto p : std::vector<Probe>{{100, 50, 4}, {199, 149, 4}, {150, 100, 4}, {99, 50, 0}, {200, 149, 0},
                                     {150, 150, 0}, {0, 0, 0}, {639, 479, 0}})
        EXPECT_EQ(pixel(*png, p.x, p.y), vga_palette[static_cast<std::size_t>(p.colour)]) << p.x << "," << p.y;
    fs::remove_all(dir);
}

// In graphics mode the .txt and .colours files hold the text screen behind
// the picture as it is when the snapshot is taken, not as it was when
// graphics opened: the "^C" of a Ctrl+Break at the chart is in the final one.
TEST(SnapshotFiles, GraphicsModeTextIsTheTextScreenAtThatMoment) {
    fs::path dir = scratch("graphics-text");
    auto run = run_scripted(
        [](Console& con) {
            con.write("before");
            con.open_graphics("d:\\zq\\gdv");
            con.read_key();
        },
        "wait 10 snap chart Break", dir.string());
    ASSERT_EQ(run.status, 255);
    const std::string chart = slurp(dir / "chart.txt"), last = slurp(dir / "final.txt");
    EXPECT_TRUE(chart.starts_with("before" + std::string(74, ' ') + "\n" + std::string(80, ' ') + "\n")) << chart;
    EXPECT_TRUE(last.starts_with("before^C" + std::string(72, ' ') + "\n")) << last;
    EXPECT_NE(slurp(dir / "final.json").find("\"mode\":\"graphics\""), std::string::npos);
    fs::remove_all(dir);
}

TEST(SnapshotFiles, TheFinalSnapshotCarriesTheExitStatus) {
    struct Case {
        const char* script;
        std::function<void(Console&)> block;
        int status;
    };
    const std::vector<Case> cases = {
        {"", [](Console&) {}, 0},
        {"Break", [](Console& con) { con.write("x"); }, 255},
        {"", [](Console& con) { con.read_key(); }, 124},
        {"", [](Console&) { common::fail(common::error::division_by_zero); }, 200},
    };
    for (const auto& c : cases) {
        fs::path dir = scratch("final");
        auto run = run_scripted(c.block, c.script, dir.string());
        EXPECT_EQ(run.status, c.status);
        std::string json = slurp(dir / "final.json");
        EXPECT_TRUE(json.ends_with(",\"exit\":" + std::to_string(c.status) + "}\n")) << json;
        EXPECT_TRUE(fs::exists(dir / "final.png"));
        fs::remove_all(dir);
    }
}

// A snapshot that cannot be written is no success: the run goes on to its
// end, which then has the system's code and says what failed.
TEST(SnapshotFiles, AFolderThatCannotBeMadeEndsTheRunWithItsCode) {
    fs::path file = scratch("blocked");
    std::ofstream(file) << "a file where the folder should go";
    auto run = run_scripted([](Console& con) { con.write("x"); }, "", (file / "sub").string());
    EXPECT_EQ(run.status, 20); // ENOTDIR
    EXPECT_EQ(run.message, "snapshot final not written: " + (file / "sub").string() + ": Not a directory");
    EXPECT_EQ(run.text.at(1, 1).ch, 'x');
    fs::remove(file);
}

} // namespace
} // namespace screen
