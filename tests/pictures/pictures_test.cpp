// The README's pictures never go stale: scripts/screenshots, run with the
// programs of this build into a scratch folder, must give the very pictures
// and animations committed in docs/pictures/, the same names and the same
// pixels; each animation shows, just before the time of each snapshot of
// its run, that snapshot's picture; and the README must show every one of
// them and no picture that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/test_scratch_folder.h"
#include "screen/model/pictures.h"
#include "screen/scripted/gif.h"
#include "screen/scripted/png.h"
#include "screen/testing/gif_player.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using common::testing::ScratchFolder;

const fs::path source_dir{DVANAST_SOURCE_DIR};
// The committed side of each comparison. The fresh side is the fixture's `out()`, so a test that
// reads only this folder does not depend on what the script made.
const fs::path pictures_dir = source_dir / "docs" / "pictures";

// Looks at the folder itself and not at its subfolders. The extension is given with its dot and
// compared exactly, case included. A folder that does not exist makes the iterator throw, so the
// fresh folders may be asked for only after the script has succeeded.
std::set<std::string> picture_names(const fs::path& dir, const std::string& extension) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            names.insert(entry.path().filename());
    return names;
}

// `pixel` counts pixels, not bytes: pixel 2 is read from bytes 6, 7 and 8 of `rgb`. The caller
// keeps it inside the picture, as nothing is checked here.
std::string hex_colour(const screen::Image& image, std::size_t pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", image.rgb[pixel * 3], image.rgb[pixel * 3 + 1],
                  image.rgb[pixel * 3 + 2]);
    return text;
}

// "" when the two pictures are the same, else what differs.
std::string difference(const screen::Image& committed, const screen::Image& fresh) {
    // The sizes must be compared first: the loop below takes its count from the committed picture
    // alone and uses it to index both.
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
        // The count goes up only for a differing pixel, and its value before the increment is 0
        // only once, so `first` stays at the earliest difference.
        if (!same && differing++ == 0) first = p;
    }
    if (differing == 0) return {};
    // Pixels lie row after row, so the remainder by the width is the column and the quotient the
    // row, both from 0: in a picture 640 wide, pixel 1285 is reported as (5, 2).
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

// Looks one way only: names in `have` that are not in `wanted` go unnoticed. Callers that want
// both kinds of mismatch call it twice with the arguments swapped.
std::set<std::string> missing_from(const std::set<std::string>& wanted,
                                   const std::set<std::string>& have) {
    std::set<std::string> out;
    for (const auto& n : wanted)
        if (!have.contains(n)) out.insert(n);
    return out;
}

// An animation's images as a list of what differs from another's: "" when
// they are the same, the same rectangles, pixels and times.
std::string difference(const screen::GifMovie& committed, const screen::GifMovie& fresh) {
    if (committed.width != fresh.width || committed.height != fresh.height)
        return "committed " + std::to_string(committed.width) + "x" + std::to_string(committed.height) +
               ", made now " + std::to_string(fresh.width) + "x" + std::to_string(fresh.height);
    // Equal counts are needed before the loop, which indexes both lists by the committed one's
    // length.
    if (committed.images.size() != fresh.images.size())
        return "committed " + std::to_string(committed.images.size()) + " images, made now " +
               std::to_string(fresh.images.size());
    for (std::size_t i = 0; i < committed.images.size(); ++i) {
        const screen::GifImage &a = committed.images[i], &b = fresh.images[i];
        if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height || a.pixels != b.pixels ||
            a.centiseconds != b.centiseconds)
            return "image " + std::to_string(i) + " differs";
    }
    return {};
}

// The screen of an animation as RGB, through the palette its file gives.
screen::Image in_colours(const screen::IndexedImage& screen, const std::vector<screen::Rgb>& palette) {
    screen::Image image{screen.width, screen.height, {}};
    for (const std::uint8_t i : screen.index) {
        // An index beyond the palette gets a fixed near-black colour instead of a read past the
        // vector's end. As that colour is not zero, such a pixel also fails the black check of
        // `top_rows`.
        const screen::Rgb c = i < palette.size() ? palette[i] : screen::Rgb{1, 2, 3};
        image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
    }
    return image;
}

// The top rows of a picture, for a text snapshot (640x400) against an
// animation's screen of 640x480; none when the rows below are not all black.
std::optional<screen::Image> top_rows(const screen::Image& image, int height) {
    // Counted in bytes, three to a pixel: keeping 400 rows of a 640x480 screen gives 768000, and
    // the 153600 bytes after them must all be zero.
    const std::size_t kept = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(height) * 3;
    // The height is tested first, so that the start of the scan cannot lie past the end of the
    // data. With equal heights the scanned range is empty and the whole picture is returned.
    if (height > image.height || std::any_of(image.rgb.begin() + static_cast<std::ptrdiff_t>(kept), image.rgb.end(),
                                             [](std::uint8_t v) { return v != 0; }))
        return std::nullopt;
    return screen::Image{image.width, height, {image.rgb.begin(), image.rgb.begin() + static_cast<std::ptrdiff_t>(kept)}};
}

long long snapshot_time(const fs::path& json) {
    std::smatch m;
    const std::string text = test_support::read_file(json);
    // The pattern allows no space around the colon and no minus sign, so -1 can only mean that no
    // time was found. The caller checks for it before using the time.
    if (!std::regex_search(text, m, std::regex{R"("time_ms":(\d+))"})) return -1;
    return std::stoll(m[1]);
}

// scripts/screenshots once for every test: the pictures and animations in
// out/, each program's snapshots in dumps/PROGRAM/.
class Pictures : public ::testing::Test {
protected:
    // Runs before the first test of the suite. The outcome is kept in static members because each
    // test gets a fixture object of its own.
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder("dvanast-pictures");
        const auto screenshots = test_support::run_to_end(
            {.command = {(source_dir / "scripts" / "screenshots").string(), out(), DVANAST_BIN_DIR, dumps()},
             .output = test_support::Stream::null()});
        // Only a normal exit with status 0 counts as success; the script's error output is kept
        // for the message that `SetUp` shows.
        made_ = screenshots.end() == test_support::ChildEnd{true, 0};
        if (!made_) failure_ = screenshots.err();
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    // A fatal failure here keeps the test's body from running, so no test goes looking for
    // pictures in folders the script may never have filled.
    void SetUp() override { ASSERT_TRUE(made_) << "scripts/screenshots failed:\n" << failure_; }

    static std::string out() { return scratch_->file("pictures"); }
    static std::string dumps() { return scratch_->file("dumps"); }

    // Owned by the suite, from `SetUpTestSuite` to `TearDownTestSuite`. `out()` and `dumps()`
    // dereference it and may be called only between the two.
    static inline ScratchFolder* scratch_ = nullptr;
    static inline bool made_ = false;
    static inline std::string failure_;
};

TEST_F(Pictures, MadeAfreshTheyEqualTheCommittedOnesPixelForPixel) {
    for (const std::string extension : {".png", ".gif"}) {
        const auto committed = picture_names(pictures_dir, extension);
        const auto fresh = picture_names(out(), extension);
        ASSERT_FALSE(committed.empty()) << "no " << extension << " picture in " << pictures_dir;
        // Not fatal, so that a picture added or dropped does not hide stale ones among the names
        // both folders share.
        EXPECT_TRUE(committed == fresh)
            << "made now but not committed:" << names_in(missing_from(fresh, committed))
            << "\ncommitted but no longer made:" << names_in(missing_from(committed, fresh))
            << "\n(run scripts/screenshots and commit docs/pictures/)";
    }

    for (const auto& name : picture_names(pictures_dir, ".png")) {
        // A name missing from the fresh folder has already been reported by the comparison of the
        // sets above.
        if (!fs::exists(fs::path(out()) / name)) continue;
        auto old_picture = screen::read_png((pictures_dir / name).string());
        auto new_picture = screen::read_png((fs::path(out()) / name).string());
        ASSERT_TRUE(old_picture) << name << ": the committed picture cannot be read";
        ASSERT_TRUE(new_picture) << name << ": the picture made now cannot be read";
        EXPECT_EQ(difference(*old_picture, *new_picture), "") << name << " is stale";
    }
    for (const auto& name : picture_names(pictures_dir, ".gif")) {
        if (!fs::exists(fs::path(out()) / name)) continue;
        auto old_movie = screen::read_gif((pictures_dir / name).string());
        auto new_movie = screen::read_gif((fs::path(out()) / name).string());
        ASSERT_TRUE(old_movie) << name << ": the committed animation cannot be read";
        ASSERT_TRUE(new_movie) << name << ": the animation made now cannot be read";
        EXPECT_EQ(difference(old_movie->movie, new_movie->movie), "") << name << " is stale";
    }
}

TEST_F(Pictures, EachAnimationShowsEverySnapshotOfItsRunAtItsTime) {
    const auto animations = picture_names(out(), ".gif");
    ASSERT_FALSE(animations.empty());
    for (const auto& name : animations) {
        // The animation's name without its extension is also the name of the program's folder
        // under `dumps()`: star_wave.gif belongs to dumps/star_wave.
        const std::string program = fs::path(name).stem();
        const auto read = screen::read_gif((fs::path(out()) / name).string());
        ASSERT_TRUE(read) << name << " cannot be read";
        // The snapshots in the order of their times; the final one last.
        std::vector<std::pair<long long, std::string>> snaps;
        for (const auto& json : picture_names(fs::path(dumps()) / program, ".json")) {
            const std::string snap = fs::path(json).stem();
            const long long t = snapshot_time(fs::path(dumps()) / program / json);
            ASSERT_GE(t, 0) << program << " " << json;
            // GIF counts hundredths: a snapshot is compared only at one.
            ASSERT_EQ(t % 10, 0) << program << ": snap " << snap << " at " << t << " ms";
            // The final snapshot is given the largest time there is, so it sorts last whatever
            // time its file holds. That time must still pass the two checks above.
            snaps.emplace_back(snap == "final" ? std::numeric_limits<long long>::max() : t, snap);
        }
        std::sort(snaps.begin(), snaps.end());
        // Names are unique, so at most one snapshot is the final one, and two entries mean at
        // least one that is compared at a time of its own.
        ASSERT_GE(snaps.size(), 2u) << program;
        screen::testing::GifPlayer player(read->movie);
        for (const auto& [t, snap] : snaps) {
            const auto png = screen::read_png((fs::path(dumps()) / program / (snap + ".png")).string());
            ASSERT_TRUE(png) << program << " " << snap;
            const screen::Image shown = in_colours(snap == "final" ? player.last() : player.just_before(t / 10), read->palette);
            // Cut to the snapshot's own height, so a snapshot as tall as the animation is compared
            // whole.
            const std::optional<screen::Image> top = top_rows(shown, png->height);
            ASSERT_TRUE(top) << program << " " << snap << ": below the text screen is not black";
            EXPECT_EQ(difference(*png, *top), "") << program << ": the animation against snap " << snap;
        }
    }
}

TEST_F(Pictures, EachAnimationIsUnder300KB) {
    // The limit is 307200 bytes, and a file of exactly that size fails. The committed files are
    // measured, but as a test of this fixture it still needs the script to have succeeded.
    for (const auto& name : picture_names(pictures_dir, ".gif"))
        EXPECT_LT(fs::file_size(pictures_dir / name), 300u * 1024u) << name;
}

// Not a test of the fixture, so it runs without the script and can fail on its own.
TEST(Readme, ShowsEveryPictureAndOnlyPicturesThatExist) {
    const std::string readme = test_support::read_file(source_dir / "README.md");
    ASSERT_FALSE(readme.empty());
    std::set<std::string> shown;
    // The first group is the bare file name, which is what `picture_names` gives. It admits no
    // slash, so a path into a subfolder such as docs/pictures/keys/ is not taken for a picture.
    const std::regex picture{R"(docs/pictures/([A-Za-z0-9_.-]+\.(png|gif)))"};
    for (std::sregex_iterator m(readme.begin(), readme.end(), picture), end; m != end; ++m)
        shown.insert((*m)[1]);
    auto committed = picture_names(pictures_dir, ".png");
    // The two sets cannot share a name, as their extensions differ, so the merge moves every
    // animation over.
    committed.merge(picture_names(pictures_dir, ".gif"));
    EXPECT_EQ(missing_from(committed, shown), std::set<std::string>{})
        << "pictures the README does not show";
    EXPECT_EQ(missing_from(shown, committed), std::set<std::string>{})
        << "pictures the README names that do not exist";
}

} // namespace
