// PNG files of pictures: they read back pixel for pixel, or report why they
// could not be written and leave nothing behind.
#include "screen/scripted/png.h"

#include "common/test_scratch_folder.h"
#include "screen/model/palette.h"

#include "screen/testing/test_pictures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace screen {
namespace {

// Writes pictures to PNG files in a scratch folder and reads them back, checking that size and
// pixels survive the trip. Failed writes must return false with the expected errno, and text, a
// truncated file or a missing one must read as no picture. GoogleTest builds a fresh fixture for
// each test, so the files of one test are not reached through the folder object of another.
class PngFile : public ::testing::Test {
protected:
    std::string path(const std::string& file) const { return folder_.file(file); }
    common::testing::ScratchFolder folder_{"dvanast-image"};
};

TEST_F(PngFile, PngFilesReadBackPixelForPixel) {
    const Image framebuffer_picture = render_framebuffer(testing::every_colour_pattern());
    TextScreen text;
    text.write("Rozloha mora je:   537");
    const Image text_picture = render_text_screen(text);
    // Both pictures use the same file name, so the second write must also replace a file that
    // already exists.
    for (const Image* image : {&framebuffer_picture, &text_picture}) {
        const std::string file = path("picture.png");
        ASSERT_TRUE(write_png(file, *image));
        const std::optional<Image> back = read_png(file);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, image->width);
        EXPECT_EQ(back->height, image->height);
        EXPECT_TRUE(back->rgb == image->rgb);
    }
}

TEST_F(PngFile, FailedWritesAreReportedAndLeaveNoFile) {
    const Image image = render_framebuffer(Framebuffer{});
    struct WriteCase {
        const char* what;
        std::string file;
        int error;
    };
    const WriteCase cases[] = {
        {"a folder that is not there", path("missing/picture.png"), ENOENT},
        {"a folder in place of the file", folder_.path().string(), EISDIR},
        {"a full device, found at the flush or close", "/dev/full", ENOSPC},
    };
    for (const WriteCase& c : cases) {
        // Cleared for each case, so that an error left by the case before cannot pass for this
        // one's.
        errno = 0;
        EXPECT_FALSE(write_png(c.file, image)) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    // encode_png refuses this image, so write_png returns before it calls write_whole_file and
    // nothing is created.
    EXPECT_FALSE(write_png(path("empty.png"), Image{}));
    EXPECT_FALSE(std::filesystem::exists(path("empty.png")));
}

TEST_F(PngFile, FilesThatAreNotPicturesDoNotRead) {
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path("text.png")) << "not a picture at all\n";
    }
    const Image image = render_framebuffer(testing::every_colour_pattern());
    ASSERT_TRUE(write_png(path("whole.png"), image));
    std::filesystem::copy_file(path("whole.png"), path("cut.png"));
    // The first half still begins with a valid signature and header, so this read fails later than
    // text.png does, through the long jump in decode.
    std::filesystem::resize_file(path("cut.png"), std::filesystem::file_size(path("whole.png")) / 2);
    for (const char* file : {"text.png", "cut.png", "none.png"}) EXPECT_FALSE(read_png(path(file)).has_value()) << file;
}

} // namespace
} // namespace screen
