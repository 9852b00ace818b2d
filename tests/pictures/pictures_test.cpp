// The README's pictures never go stale: scripts/screenshots, run with the
// programs of this build into a scratch folder, must give the very pictures
// committed in docs/pictures/, the same names and the same pixels; and the
// README must show every one of them and no picture that is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/test_scratch_folder.h"
#include "screen/model/pictures.h"
#include "screen/scripted/png.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using common::testing::ScratchFolder;

const fs::path source_dir{DVANAST_SOURCE_DIR};
const fs::path pictures_dir = source_dir / "docs" / "pictures";

std::set<std::string> png_names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            names.insert(entry.path().filename());
    return names;
}

std::string hex_colour(const screen::Image& image, std::size_t pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", image.rgb[pixel * 3], image.rgb[pixel * 3 + 1],
                  image.rgb[pixel * 3 + 2]);
    return text;
}

// "" when the two pictures are the same, else what differs.
std::string difference(const screen::Image& committed, const screen::Image& fresh) {
    if (committed.width != fresh.width || committed.height != fresh.height)
        return "committed " + std::to_string(committed.width) + "x" +
               std::to_string(committed.height) + ", made now " + std::to_string(fresh.width) +
               "x" + std::to_string(fresh.height);
    std::size_t pixels =
        static_cast<std::size_t>(committed.width) * static_cast<std::size_t>(committed.height);
    std::size_t differing = 0, first = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        bool same = committed.rgb[p * 3] == fresh.rgb[p * 3] &&
                    committed.rgb[p * 3 + 1] == fresh.rgb[p * 3 + 1] &&
                    committed.rgb[p * 3 + 2] == fresh.rgb[p * 3 + 2];
        if (!same && differing++ == 0) first = p;
    }
    if (differing == 0) return {};
    auto w = static_cast<std::size_t>(committed.width);
    return std::to_string(differing) + " pixels differ, the first at (" +
           std::to_string(first % w) + ", " + std::to_string(first / w) + "): committed " +
           hex_colour(committed, first) + ", made now " + hex_colour(fresh, first);
}

std::string names_in(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += " " + n;
    return out;
}

std::set<std::string> missing_from(const std::set<std::string>& wanted,
                                   const std::set<std::string>& have) {
    std::set<std::string> out;
    for (const auto& n : wanted)
        if (!have.contains(n)) out.insert(n);
    return out;
}

TEST(Pictures, MadeAfreshTheyEqualTheCommittedOnesPixelForPixel) {
    ScratchFolder scratch;
    const std::string out = scratch.file("pictures");
    const auto screenshots = test_support::run_to_end(
        {.command = {(source_dir / "scripts" / "screenshots").string(), out, DVANAST_BIN_DIR},
         .output = test_support::Stream::null()});
    ASSERT_EQ(screenshots.end(), (test_support::ChildEnd{true, 0})) << "scripts/screenshots failed:\n"
                                                                     << screenshots.err();

    const auto committed = png_names(pictures_dir);
    const auto fresh = png_names(out);
    ASSERT_FALSE(committed.empty()) << "no picture in " << pictures_dir;
    EXPECT_TRUE(committed == fresh)
        << "made now but not committed:" << names_in(missing_from(fresh, committed))
        << "\ncommitted but no longer made:" << names_in(missing_from(committed, fresh))
        << "\n(run scripts/screenshots and commit docs/pictures/)";

    for (const auto& name : committed) {
        if (!fresh.contains(name)) continue;
        auto old_picture = screen::read_png((pictures_dir / name).string());
        auto new_picture = screen::read_png((fs::path(out) / name).string());
        ASSERT_TRUE(old_picture) << name << ": the committed picture cannot be read";
        ASSERT_TRUE(new_picture) << name << ": the picture made now cannot be read";
        EXPECT_EQ(difference(*old_picture, *new_picture), "") << name << " is stale";
    }
}

TEST(Pictures, TheReadmeShowsEveryPictureAndOnlyPicturesThatExist) {
    const std::string readme = test_support::read_file(source_dir / "README.md");
    ASSERT_FALSE(readme.empty());
    std::set<std::string> shown;
    const std::regex picture{R"(docs/pictures/([A-Za-z0-9_.-]+\.png))"};
    for (std::sregex_iterator m(readme.begin(), readme.end(), picture), end; m != end; ++m)
        shown.insert((*m)[1]);
    const auto committed = png_names(pictures_dir);
    EXPECT_EQ(missing_from(committed, shown), std::set<std::string>{})
        << "pictures the README does not show";
    EXPECT_EQ(missing_from(shown, committed), std::set<std::string>{})
        << "pictures the README names that do not exist";
}

} // namespace
