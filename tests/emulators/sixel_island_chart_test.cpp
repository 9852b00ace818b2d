// Our sixels of the surveys' own pictures, 640 x 480 and at the room of
// xterm at 80x25 with a 19-pixel cell: read back pixel for pixel, and
// small. A 16-register encoding that leaves black as the background takes
// about 4,343 bytes for the island bar chart; ours must stay within 1.2
// times that, and painting black too must not cost more than 1 kB on top.
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "screen/testing/sixel_reader.h"
#include "tests/emulators/survey_pictures.h"

#include <gtest/gtest.h>

namespace {

using screen::pixels::Picture;
using screen::pixels::SixelBlack;
using screen::pixels::SixelOptions;

struct Case {
    const char* name;
    Picture picture;
    std::size_t most_bytes_background, most_bytes_drawn;
};

std::vector<Case> cases() {
    const Picture chart = screen::pixels::picture_of(emulators::island_chart());
    const Picture spiral = screen::pixels::picture_of(emulators::island_spiral());
    const Picture arches = screen::pixels::picture_of(emulators::lake_arches());
    return {
        {"island chart", chart, 4343 * 12 / 10, 4343 * 12 / 10 + 1000},
        {"island chart at 608x456", screen::pixels::scale_picture(chart, 608, 456), 4343 * 12 / 10, 4343 * 12 / 10 + 1000},
        {"spiral", spiral, 2400, 3200},
        {"arches at 608x456", screen::pixels::scale_picture(arches, 608, 456), 4500, 5200},
    };
}

TEST(SixelOfSurveys, ReadBackExactlyAndSmall) {
    for (const Case& c : cases())
        for (const SixelBlack black : {SixelBlack::background, SixelBlack::drawn}) {
            const std::string stream = screen::pixels::encode_sixel(c.picture, SixelOptions{black});
            const char* how = black == SixelBlack::drawn ? "black drawn" : "black as background";
            const auto image = screen::pixels::testing::read_sixel(stream);
            ASSERT_TRUE(image.has_value()) << c.name;
            EXPECT_TRUE(image->problems.empty()) << c.name << ", " << how;
            std::string why;
            const auto shown = screen::pixels::testing::vga_picture(*image, &why);
            ASSERT_TRUE(shown.has_value()) << c.name << ", " << how << ": " << why;
            EXPECT_TRUE(*shown == c.picture) << c.name << ", " << how;
            EXPECT_LE(stream.size(), black == SixelBlack::drawn ? c.most_bytes_drawn : c.most_bytes_background)
                << c.name << ", " << how;
            std::printf("%-26s %-20s %6zu bytes\n", c.name, how, stream.size());
        }
}

} // namespace
