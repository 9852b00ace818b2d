// The text on a graphics screen found by its glyphs: a chart's title, the
// numbers over bars (on black) and in a legend, each with its place and
// colours; nothing in line art; and the strokes taken out again.
#include "screen/pixels/labels.h"

#include <gtest/gtest.h>

namespace screen::pixels {
namespace {

TEST(Labels, TheChartsTextIsFoundWhereItStands) {
    Framebuffer fb;
    fb.draw_text_at(290, 20, "Rozlohy ostrovov");
    fb.set_fill(1, 5);
    fb.fill_bar(111, 80, 148, 479);
    fb.draw_text_at(122, 70, "37");
    fb.draw_text_at(17, 340, "12");
    fb.draw_text_at(57, 340, "1"); // a neighbour two glyphs on: a label of its own
    fb.set_fill(1, 2);
    fb.fill_bar(10, 20, 40, 30);
    fb.draw_text_at(13, 21, "5"); // on a green box
    const std::vector<Label> got = find_labels(picture_of(fb));
    const std::vector<Label> want = {
        {290, 20, "Rozlohy ostrovov", 15, 0},
        {13, 21, "5", 15, 2},
        {122, 70, "37", 15, 0},
        {17, 340, "12", 15, 0},
        {57, 340, "1", 15, 0},
    };
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << i << ": '" << got[i].text << "' at " << got[i].x << "," << got[i].y;

    const Picture cleaned = without_labels(picture_of(fb), got);
    EXPECT_TRUE(find_labels(cleaned).empty());
    EXPECT_EQ(cleaned.at(300, 24), 0);
    EXPECT_EQ(cleaned.at(20, 25), 2) << "the box keeps its colour under its text";
    EXPECT_EQ(cleaned.at(130, 200), 5) << "the bar stays";
}

TEST(Labels, LineArtHasNone) {
    Framebuffer fb;
    for (int r = 10; r <= 100; r += 10) fb.draw_arc(320, 240, 0, 180, r);
    for (int r = 20; r <= 200; r += 20) fb.draw_arc(320, 240, 180, 360, r);
    fb.draw_line(0, 0, 639, 479);
    fb.draw_line(100, 10, 100, 300);
    EXPECT_TRUE(find_labels(picture_of(fb)).empty());
}

} // namespace
} // namespace screen::pixels
