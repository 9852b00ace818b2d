// A scripted run's animation read back as a viewer plays it: a frame for
// every present that changed the picture, standing for its time on the
// virtual clock in hundredths that add up to the run's length, only the
// changed rectangle drawn, the VGA colours, one screen size for the whole
// run; and a file that cannot be written ends the run with the system's code.
#include "screen/scripted/animation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "common/test_scratch_folder.h"
#include "screen/console/console.h"
#include "screen/model/pictures.h"
#include "screen/scripted/gif.h"
#include "screen/scripted/scripted_run.h"
#include "screen/testing/gif_player.h"

namespace screen {
namespace {

namespace fs = std::filesystem;
using common::testing::ScratchFolder;
using screen::testing::GifPlayer;

// The run's animation as the file holds it.
GifRead animation_of(const MainBlock& main_block, const std::string& keys = "") {
    ScratchFolder folder("dvanast-animation");
    const std::string path = folder.file("run.gif");
    const ScriptedRun run = run_scripted(main_block, keys, {}, path);
    EXPECT_EQ(run.status, 0) << run.message;
    std::optional<GifRead> read = read_gif(path);
    if (!read) ADD_FAILURE() << "the animation cannot be read back";
    return read ? *read : GifRead{};
}

std::vector<int> centiseconds_of(const GifMovie& movie) {
    std::vector<int> out;
    for (const GifImage& image : movie.images) out.push_back(image.centiseconds);
    return out;
}

TEST(Animation, EachFrameStandsForItsTimeAndTheHundredthsAddUpToTheRun) {
    // A star, then a pause, again and again: a frame for each star. A frame
    // starts at the hundredth its present falls in; one replaced within
    // that hundredth is never shown.
    struct Case {
        const char* what;
        std::vector<unsigned> pauses;
        std::vector<int> centiseconds;
    };
    const Case cases[] = {
        {"whole hundredths", {10, 10, 10}, {1, 1, 1}},
        {"the remainders carried", {15, 15, 15, 15}, {1, 2, 1, 2}},
        {"a frame of 7 ms replaced in its hundredth", {15, 15, 15, 15, 7, 3, 100}, {1, 2, 1, 2, 1, 10}},
        {"all within one hundredth", {3, 3, 3, 3}, {1}},
        {"a pause of 0 shows nothing", {0, 0, 250}, {25}},
        {"a long pause", {1, 123456}, {12345}},
        {"longer than one image can stand", {700000}, {65535, 4465}},
    };
    for (const Case& c : cases) {
        const GifRead read = animation_of([&](Console& con) {
            for (unsigned pause : c.pauses) {
                con.write("*");
                con.delay_ms(pause);
            }
        });
        EXPECT_EQ(centiseconds_of(read.movie), c.centiseconds) << c.what;
        const unsigned run_ms = std::accumulate(c.pauses.begin(), c.pauses.end(), 0u);
        EXPECT_EQ(GifPlayer(read.movie).length(), run_ms / 10) << c.what;
    }
}

TEST(Animation, OnlyTheChangedRectangleIsDrawnAndAnUnchangedPictureAddsNoFrame) {
    const GifRead read = animation_of([](Console& con) {
        con.write("Ahoj");
        con.delay_ms(100);
        con.move_cursor(5, 3);
        con.write("x");
        con.delay_ms(100);
        con.move_cursor(5, 3);
        con.write("y"); // and back before the next present: nothing new to show
        con.move_cursor(5, 3);
        con.write("x");
        con.delay_ms(100);
        con.move_cursor(1, 1); // a cursor is not in the picture
        con.delay_ms(100);
    });
    ASSERT_EQ(read.movie.width, 640);
    ASSERT_EQ(read.movie.height, 400);
    ASSERT_EQ(read.movie.images.size(), 2u);
    const GifImage& first = read.movie.images[0];
    EXPECT_EQ((std::vector<int>{first.x, first.y, first.width, first.height}), (std::vector<int>{0, 0, 640, 400}));
    // The x in column 5, row 3: inside the cell of 8x16 pixels at (32, 32).
    const GifImage& x = read.movie.images[1];
    EXPECT_GE(x.x, 32);
    EXPECT_GE(x.y, 32);
    EXPECT_LE(x.x + x.width, 40);
    EXPECT_LE(x.y + x.height, 48);
    EXPECT_EQ(centiseconds_of(read.movie), (std::vector<int>{10, 30}));

    TextScreen expected;
    expected.write("Ahoj");
    expected.move_cursor(5, 3);
    expected.write("x");
    GifPlayer player(read.movie);
    EXPECT_TRUE(player.last().index == index_text_screen(expected).index);
}

TEST(Animation, OneScreenForTheRunTextAtTheTopOverBlackThenTheGraphics) {
    Framebuffer chart; // the graphics the run draws, drawn here too
    const GifRead read = animation_of([&](Console& con) {
        con.set_text_colour(14);
        con.write("Rozlohy");
        con.delay_ms(100);
        con.open_graphics("");
        con.set_fill(1, 12);
        con.fill_bar(10, 400, 60, 470);
        con.delay_ms(100);
        chart = con.graphics();
    });
    ASSERT_EQ(read.movie.width, 640);
    ASSERT_EQ(read.movie.height, 480);
    ASSERT_EQ(read.palette.size(), vga_palette.size());
    for (std::size_t i = 0; i < vga_palette.size(); ++i) EXPECT_EQ(read.palette[i], vga_palette[i]) << "colour " << i;

    GifPlayer player(read.movie);
    TextScreen text;
    text.set_text_colour(14);
    text.write("Rozlohy");
    IndexedImage text_on_black = index_text_screen(text);
    text_on_black.height = 480;
    text_on_black.index.resize(640u * 480u, 0);
    EXPECT_TRUE(player.just_before(10).index == text_on_black.index);
    EXPECT_TRUE(player.just_before(20).index == index_framebuffer(chart).index);
}

TEST(Animation, AFileThatCannotBeWrittenEndsTheRunWithTheSystemsCode) {
    ScratchFolder folder("dvanast-animation-fails");
    fs::create_directory(folder.path() / "a-folder");
    folder.put("precious", "not to be overwritten\n");
    fs::create_symlink(folder.path() / "precious", folder.path() / "link.gif");
    struct Case {
        std::string name;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing/run.gif", ENOENT, "No such file or directory"},
        {"a-folder", EISDIR, "Is a directory"},
        {"link.gif", 0, ""}, // replaced, not followed
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name);
        const ScriptedRun run = run_scripted([](Console& con) { con.write("*"); }, "", {}, path);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.message, c.status ? "animation " + path + " not written: " + c.message : "") << c.name;
    }
    EXPECT_EQ(folder.get("precious"), "not to be overwritten\n");
    EXPECT_FALSE(fs::is_symlink(folder.path() / "link.gif"));
    EXPECT_TRUE(read_gif(folder.file("link.gif")).has_value());
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a new file left behind: " << entry.path();
}

} // namespace
} // namespace screen
