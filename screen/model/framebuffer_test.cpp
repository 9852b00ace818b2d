// The graphics screen's pixel rules, checked on the pixels themselves: bars
// and their clipping, rings and arcs (end points, symmetry, one thin
// 8-connected curve), filled sectors without holes or leaks, lines, text,
// and the change tracking that keeps identical redraws from being shown.
#include "screen/model/framebuffer.h"

#include "screen/model/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace screen {
namespace {

using Pixel = std::pair<int, int>; // x, y on the screen
using PixelSet = std::set<Pixel>;

// The pixels are stored row by row, so index i is column i % 640 of row i / 640: index 153920 is
// (320, 240).
PixelSet pixels_of(const Framebuffer& fb, std::uint8_t colour) {
    PixelSet set;
    const auto& pixels = fb.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == colour) set.insert({static_cast<int>(i % 640), static_cast<int>(i / 640)});
    return set;
}

std::size_t count_of(const Framebuffer& fb, std::uint8_t colour) {
    return static_cast<std::size_t>(std::count(fb.pixels().begin(), fb.pixels().end(), colour));
}

// Counts over all eight directions, leaving out p itself. Positions off the screen are simply not
// in the set, so pixels at the edge need no special case.
int neighbours_in(const PixelSet& set, Pixel p) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && set.count({p.first + dx, p.second + dy})) ++n;
    return n;
}

// A breadth-first walk from one pixel of the set. What it reaches is a subset of the set, so equal
// sizes mean that everything was reached. An empty set counts as connected; expect_thin_path()
// rules that out beforehand.
bool eight_connected(const PixelSet& set) {
    if (set.empty()) return true;
    PixelSet seen{*set.begin()};
    std::deque<Pixel> todo{*set.begin()};
    while (!todo.empty()) {
        Pixel p = todo.front();
        todo.pop_front();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                Pixel q{p.first + dx, p.second + dy};
                // The insert reports whether q is new, so a pixel enters the queue once and the
                // walk comes to an end.
                if (set.count(q) && seen.insert(q).second) todo.push_back(q);
            }
    }
    return seen.size() == set.size();
}

// The pixels with exactly one neighbour in the set: the two ends of an open curve.
std::vector<Pixel> ends_of(const PixelSet& set) {
    // The ends come in the set's order, by x and then y, not start before end, so callers have to
    // work out which is which. A lone pixel has no neighbour and yields no end at all.
    std::vector<Pixel> ends;
    for (Pixel p : set)
        if (neighbours_in(set, p) == 1) ends.push_back(p);
    return ends;
}

// The curve is one thin path: connected, no pixel with more than two
// neighbours, and (when open) exactly two ends.
void expect_thin_path(const PixelSet& set, bool closed, const std::string& what) {
    // A fatal failure here leaves this helper, not the test that called it, so the caller goes on
    // with its own checks.
    ASSERT_FALSE(set.empty()) << what;
    EXPECT_TRUE(eight_connected(set)) << what;
    // Counted first and checked once, so a doubled curve gives one message with a total instead of
    // one for each pixel.
    int over = 0;
    for (Pixel p : set)
        if (neighbours_in(set, p) > 2) ++over;
    EXPECT_EQ(over, 0) << what << ": pixels with more than two neighbours (a doubled pixel)";
    if (closed)
        EXPECT_TRUE(ends_of(set).empty()) << what;
    else
        EXPECT_EQ(ends_of(set).size(), 2u) << what;
}

// The sine is subtracted because angles run counter-clockwise while screen rows grow downwards: 90
// degrees at radius 100 round (320, 240) is (320, 140). The result is the exact point rounded to a
// pixel, which need not be the ring pixel draw_arc() chooses.
Pixel point_at(int cx, int cy, double degrees, int r) {
    double a = degrees * std::numbers::pi / 180.0;
    return {static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy - r * std::sin(a)))};
}

// The larger of the two coordinate differences, so a distance of at most 1 means the same pixel or
// one of its eight neighbours.
int chebyshev(Pixel a, Pixel b) { return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second)); }

// Draws on a fresh black screen, so the set holds this arc alone, less whatever was clipped. The
// 15 is the framebuffer's fixed drawing colour.
PixelSet arc_pixels(int cx, int cy, int start, int end, int r) {
    Framebuffer fb;
    fb.draw_arc(cx, cy, start, end, r);
    return pixels_of(fb, 15);
}

// ---------------------------------------------------------------- bars

struct BarCase {
    // Names the case in the failure message.
    const char* what;
    int x1, y1, x2, y2;
    int left, top, right, bottom; // what is filled; left > right when nothing
};

TEST(FillBar, FillsBothCornersInclusiveInAnyOrderClippedToTheScreen) {
    const BarCase cases[] = {
        {"plain", 10, 20, 40, 30, 10, 20, 40, 30},
        {"corners swapped", 40, 30, 10, 20, 10, 20, 40, 30},
        {"other diagonal", 10, 30, 40, 20, 10, 20, 40, 30},
        {"one pixel", 5, 7, 5, 7, 5, 7, 5, 7},
        {"past the left edge", -20, 100, 3, 110, 0, 100, 3, 110},
        {"past the right edge", 630, 100, 700, 110, 630, 100, 639, 110},
        {"past the top edge", 100, -5, 110, 2, 100, 0, 110, 2},
        {"past the bottom edge", 100, 470, 110, 4000, 100, 470, 110, 479},
        {"the whole screen and more", -1, -1, 640, 480, 0, 0, 639, 479},
        {"wholly left of the screen", -30, 10, -1, 20, 1, 0, 0, 0},
        {"wholly below the screen", 10, 480, 20, 490, 1, 0, 0, 0},
    };
    for (const BarCase& c : cases) {
        Framebuffer fb;
        // Colour 4 differs from both the black background and the initial fill colour 15, so a
        // fill that ignored set_fill() would be noticed.
        fb.set_fill(1, 4);
        fb.fill_bar(c.x1, c.y1, c.x2, c.y2);
        int wrong = 0;
        for (int y = 0; y < Framebuffer::height; ++y)
            for (int x = 0; x < Framebuffer::width; ++x) {
                // The whole screen is compared, so a bar that is too large fails as surely as one
                // too small. Cases that fill nothing have left 1 and right 0, which no x can
                // satisfy.
                bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                if (fb.at(x, y) != (inside ? 4 : 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// Neighbouring bars share a column, so the picture depends on drawing them from left to right:
// column 37 is first filled by the bar of colour 2 and then, from row 469 down, by the bar of
// colour 3.
TEST(FillBar, TheIslandChartBarsStandOnRow479SideBySide) {
    // The chart of the fixed island map: fill colour, x1, x2 and top of each bar.
    struct Bar {
        int colour, x1, x2, top;
    };
    const Bar bars[] = {
        {2, 0, 37, 350},    {3, 37, 74, 469},   {4, 74, 111, 458},  {5, 111, 148, 80},  {6, 148, 185, 220},
        {7, 185, 222, 469}, {8, 222, 259, 393}, {9, 259, 296, 469}, {10, 296, 333, 458}, {11, 333, 370, 285},
        {12, 370, 407, 198}, {13, 407, 444, 469}, {14, 444, 481, 393}, {15, 481, 518, 469}, {1, 518, 555, 404},
        {2, 555, 592, 447}, {3, 592, 629, 469},
    };
    Framebuffer fb;
    for (const Bar& b : bars) {
        fb.set_fill(1, b.colour);
        fb.fill_bar(b.x1, b.top, b.x2, 479);
    }
    for (const Bar& b : bars) {
        SCOPED_TRACE("bar from x " + std::to_string(b.x1));
        // Its own columns: x1 up to x2 - 1, since the next bar covers x2
        // (and x1 is the previous bar's right edge, hidden under this one).
        for (int x : {b.x1, b.x1 + 1, b.x2 - 1}) {
            EXPECT_EQ(fb.at(x, b.top), b.colour);
            EXPECT_EQ(fb.at(x, 479), b.colour);
        }
        // Looked at one column in from either edge, because the edge columns may rightly hold a
        // neighbour's colour above this bar's top. At (37, 468), just over the second bar, the
        // first bar's colour 2 still shows, as its top is 350.
        EXPECT_EQ(fb.at(b.x1 + 1, b.top - 1), 0);
        EXPECT_EQ(fb.at(b.x2 - 1, b.top - 1), 0);
    }
    // Bar 4 on its own: colour 5 from x 111 to 148, top 80 to 479.
    Framebuffer alone;
    // A screen of its own is needed to see the right edge, column 148, which the next bar covers
    // in the full chart.
    alone.set_fill(1, 5);
    alone.fill_bar(111, 80, 148, 479);
    // Both corners are inclusive: 148 - 111 + 1 = 38 columns and 479 - 80 + 1 = 400 rows.
    EXPECT_EQ(count_of(alone, 5), 38u * 400u);
    for (auto [x, y] : {Pixel{111, 80}, Pixel{148, 80}, Pixel{111, 479}, Pixel{148, 479}}) EXPECT_EQ(alone.at(x, y), 5);
    for (auto [x, y] : {Pixel{110, 80}, Pixel{149, 80}, Pixel{111, 79}, Pixel{148, 79}}) EXPECT_EQ(alone.at(x, y), 0);
    // The last bar's right edge is column 629; 630 to 639 stay empty.
    EXPECT_EQ(fb.at(629, 479), 3);
    for (int x = 630; x < 640; ++x) EXPECT_EQ(fb.at(x, 479), 0) << x;
}

TEST(SetFill, ColoursAbove15WrapRoundTheSixteen) {
    // Pairs of the colour given and the colour expected in the pixels, which is the remainder by
    // 16: 100 - 6 * 16 = 4.
    const std::pair<int, int> cases[] = {{1, 1}, {15, 15}, {16, 0}, {17, 1}, {31, 15}, {100, 4}};
    for (auto [given, shown] : cases) {
        Framebuffer fb;
        fb.set_pixel(0, 0, 9); // so that a fill of colour 0 is seen
        fb.set_fill(1, given);
        fb.fill_bar(0, 0, 1, 1);
        EXPECT_EQ(fb.at(0, 0), shown) << given;
        EXPECT_EQ(fb.at(1, 1), shown) << given;
    }
}

TEST(Reset, LeavesABlackScreenAndASolidFillInColour15) {
    Framebuffer fb;
    // A colour other than 15 is chosen before the reset; otherwise a reset that forgot the fill
    // colour would pass.
    fb.set_fill(1, 3);
    fb.fill_bar(0, 0, 639, 479);
    fb.reset();
    EXPECT_EQ(count_of(fb, 0), 640u * 480u);
    // No set_fill() comes between the reset and this bar, so its colour is the one the reset left
    // behind.
    fb.fill_bar(5, 5, 5, 5);
    EXPECT_EQ(fb.at(5, 5), 15);
    fb.clear_graphics();
    EXPECT_EQ(count_of(fb, 0), 640u * 480u);
}

// ---------------------------------------------------------------- rings and arcs

TEST(DrawArc, FullRingsAreThinClosedAndSymmetricForEveryRadius) {
    const int cx = 320, cy = 240;
    // Radius 239 is the largest that fits whole: round row 240 it spans rows 1 to 479. At 240 the
    // lowest pixel would be clipped and the symmetry checks would fail.
    for (int r = 0; r <= 239; ++r) {
        const PixelSet ring = arc_pixels(cx, cy, 0, 360, r);
        const std::string what = "radius " + std::to_string(r);
        if (r == 0) {
            // Radius 0 is its centre pixel alone, which ring() gives as a special case without
            // walking an octant.
            EXPECT_EQ(ring, PixelSet({{cx, cy}})) << what;
            continue;
        }
        expect_thin_path(ring, true, what);
        double worst = 0;
        for (auto [x, y] : ring) {
            // Mirror images about both axes through the centre, and the diagonal.
            EXPECT_TRUE(ring.count({2 * cx - x, y})) << what;
            EXPECT_TRUE(ring.count({x, 2 * cy - y})) << what;
            // Swapping the two offsets mirrors in a diagonal. Together with both axes this ties
            // all eight octants to one another.
            EXPECT_TRUE(ring.count({cx + (y - cy), cy + (x - cx)})) << what;
            worst = std::max(worst, std::abs(std::hypot(x - cx, y - cy) - r));
        }
        // Measured along the radius from the centre, each pixel must be less than half a pixel off
        // the true circle.
        EXPECT_LT(worst, 0.5) << what << ": a pixel off the circle";
        // The four axis points are exact whole-pixel positions, so they are asked for without any
        // allowance.
        for (int a : {0, 90, 180, 270}) EXPECT_TRUE(ring.count(point_at(cx, cy, a, r))) << what << " at " << a;
    }
}

// Whole degrees as draw_arc() takes them: the end may lie below the start or above 360, and both
// then run through 0.
struct ArcCase {
    int start, end;
};

// The cases mix long and one-degree arcs, ends at exactly 360, and two ways through 0: {350, 370}
// and {270, 45}. None has a sweep of 0 or 360, so each is an open curve or a single pixel.
const ArcCase arc_cases[] = {
    {0, 180}, {180, 360}, {0, 90}, {90, 270}, {45, 135}, {30, 300}, {204, 216}, {288, 300},
    {300, 360}, {1, 2}, {359, 360}, {350, 370}, {270, 45}, {10, 11},
};

TEST(DrawArc, ArcsReachTheirEndPointsAsOneThinCurveInsideTheirAngles) {
    const int cx = 320, cy = 240;
    // From rings with fewer pixels than degrees up to one that nearly fills the height of the
    // screen, so that both coarse and fine rounding of the angles are met.
    for (int r : {3, 10, 37, 90, 100, 230}) {
        for (const ArcCase& c : arc_cases) {
            const std::string what =
                "radius " + std::to_string(r) + ", " + std::to_string(c.start) + " to " + std::to_string(c.end);
            const PixelSet arc = arc_pixels(cx, cy, c.start, c.end, r);
            const Pixel from = point_at(cx, cy, c.start, r), to = point_at(cx, cy, c.end, r);
            const std::vector<Pixel> ends = ends_of(arc);
            // One degree at radius 10 is about 0.17 pixels of arc, so both ends can fall on the
            // same ring pixel. Such an arc has no ends for ends_of() to find.
            if (arc.size() == 1) {
                // A short arc on a small ring is one pixel at both angles.
                EXPECT_LE(chebyshev(*arc.begin(), from), 1) << what;
                EXPECT_LE(chebyshev(*arc.begin(), to), 1) << what;
                continue;
            }
            expect_thin_path(arc, false, what);
            // Fatal because both elements are indexed just below.
            ASSERT_EQ(ends.size(), 2u) << what;
            // Each end is the ring pixel at its exact angle, rounded to the ring.
            const bool straight = chebyshev(ends[0], from) + chebyshev(ends[1], to) <=
                                  chebyshev(ends[1], from) + chebyshev(ends[0], to);
            // ends_of() gives no drawing order, so the two ends are matched to start and end in
            // whichever way makes the total distance smaller.
            const Pixel at_start = straight ? ends[0] : ends[1], at_end = straight ? ends[1] : ends[0];
            EXPECT_LE(chebyshev(at_start, from), 1) << what;
            EXPECT_LE(chebyshev(at_end, to), 1) << what;
            // On an axis the ring has a pixel at exactly this angle, so the allowance of one pixel
            // is dropped.
            if (c.start % 90 == 0) {
                EXPECT_EQ(at_start, from) << what;
            }
            if (c.end % 90 == 0) {
                EXPECT_EQ(at_end, to) << what;
            }
            // Every pixel lies within the sweep, give or take one pixel's angle.
            const double slack = 1.5 * 180.0 / (std::numbers::pi * r);
            // Adding 720 keeps the argument of fmod() positive, since fmod() keeps the sign of its
            // input: {270, 45} gives 495 and so 135 degrees.
            const double sweep = std::fmod(c.end - c.start + 720.0, 360.0);
            for (auto [x, y] : arc) {
                double a = std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
                // The slack is added before the wrap and taken off after it, so a pixel slightly
                // before the start comes out slightly negative instead of near 360. At radius 100
                // the slack is about 0.86, and a pixel half a degree early gives -0.5, not 359.5.
                double offset = std::fmod(a - c.start + 720.0 + slack, 360.0) - slack;
                EXPECT_TRUE(offset >= -slack && offset <= sweep + slack) << what << " pixel " << x << "," << y;
            }
        }
    }
}

// Holds because nearest() settles ties by role, the earlier pixel for a start and the later for an
// end. Mirroring swaps start and end, so a rule that took the same side for both would break this
// on ties.
TEST(DrawArc, MirroredArcsAreMirroredPixels) {
    const int cx = 320, cy = 240;
    // The % operator keeps the sign of a negative number, hence the second step: -90 becomes 270.
    auto norm = [](int a) { return ((a % 360) + 360) % 360; };
    for (int r : {5, 37, 100, 229}) {
        for (const ArcCase& c : arc_cases) {
            const int sweep = norm(c.end - c.start);
            // A sweep of 0 no longer tells a full circle from a single pixel, so the mirrored call
            // could not be built from it.
            if (sweep == 0) continue;
            const std::string what =
                "radius " + std::to_string(r) + ", " + std::to_string(c.start) + " to " + std::to_string(c.end);
            const PixelSet arc = arc_pixels(cx, cy, c.start, c.end, r);
            // About the horizontal axis the arc from s to e becomes the one
            // from -e to -s; about the vertical axis, from 180-e to 180-s.
            const int flip_start = norm(-c.end), flip_side_start = norm(180 - c.end);
            // The end is given as start plus sweep and may pass 360. For {0, 90} the upside-down
            // arc is 270 to 360 and the sideways one 90 to 180; for {270, 45} the first is 315 to
            // 450.
            const PixelSet upside_down = arc_pixels(cx, cy, flip_start, flip_start + sweep, r);
            const PixelSet sideways = arc_pixels(cx, cy, flip_side_start, flip_side_start + sweep, r);
            PixelSet mirrored_v, mirrored_h;
            for (auto [x, y] : arc) {
                // Reflecting a row about the centre gives 2 * cy - y, so row 140 becomes 340 when
                // cy is 240.
                mirrored_v.insert({x, 2 * cy - y});
                mirrored_h.insert({2 * cx - x, y});
            }
            EXPECT_EQ(mirrored_v, upside_down) << what;
            EXPECT_EQ(mirrored_h, sideways) << what;
        }
    }
}

TEST(DrawArc, ArcsOfOneRingMeetEndToEndWithoutGapOrOverlap) {
    // Consecutive arcs share exactly their meeting pixel and together make
    // the whole ring: the halves of the spiral, the slices of the pie.
    const int cx = 320, cy = 240;
    // Every list starts at 0 and ends at 360, so its arcs go round exactly once. Neighbouring
    // entries are the start and end of one arc.
    const std::vector<std::vector<int>> splits = {{0, 180, 360}, {0, 204, 216, 228, 288, 300, 360}, {0, 90, 180, 270, 360}};
    for (int r : {10, 100, 230}) {
        const PixelSet ring = arc_pixels(cx, cy, 0, 360, r);
        for (const auto& split : splits) {
            PixelSet all;
            for (std::size_t i = 0; i + 1 < split.size(); ++i) {
                const PixelSet a = arc_pixels(cx, cy, split[i], split[i + 1], r);
                // The arc after a. The index wraps, so the last arc is compared with the first:
                // with five angles there are four arcs, and i = 3 leads to (3 + 1) % 4 = 0. This
                // also checks the join at 360 and 0 degrees.
                const PixelSet b = arc_pixels(cx, cy, split[(i + 1) % (split.size() - 1)],
                                              split[(i + 1) % (split.size() - 1) + 1], r);
                std::vector<Pixel> shared;
                for (Pixel p : a)
                    if (b.count(p)) shared.push_back(p);
                // Two halves meet at both of their ends.
                EXPECT_EQ(shared.size(), split.size() == 3 ? 2u : 1u) << "radius " << r << " at " << split[i + 1];
                all.insert(a.begin(), a.end());
            }
            // Complete coverage with no stray pixels: a gap leaves the union short of the ring,
            // and a pixel off the ring makes it differ too.
            EXPECT_EQ(all, ring) << "radius " << r;
        }
    }
}

// Half rings of shrinking radius, lower and upper in turn, with centres alternating between x 330
// and 320. The first spans columns 230 to 430 and the second 230 to 410, so they meet at 230; the
// third spans 250 to 410 and meets the second at 410.
TEST(DrawArc, TheIslandSpiralIsOneThinCurveFromOutsideToTheMiddle) {
    Framebuffer fb;
    int x = 320;
    for (int k = 1; k <= 10; ++k) {
        // Runs from 100 down to 10 in steps of 10. With centres 10 apart, this step is what makes
        // each half begin where the one before it stopped.
        const int r = 100 - (k - 1) * 10;
        if (k % 2 == 1) {
            fb.draw_arc(x + 10, 240, 180, 360, r);
            // x holds the centre just used: 320 becomes 330 here, and the even turns bring it back
            // to 320.
            x += 10;
        } else {
            fb.draw_arc(x - 10, 240, 0, 180, r);
            x -= 10;
        }
    }
    const PixelSet spiral = pixels_of(fb, 15);
    // Asking for an open path also checks the nine joins: a pixel missing at one would break the
    // curve, and a doubled one would give some pixel a third neighbour.
    expect_thin_path(spiral, false, "spiral");
    // The outer end is the right end of the first lower half, the inner end
    // the right end of the last upper half; each join at y 240 is on the path.
    const std::vector<Pixel> ends = ends_of(spiral);
    // Compared as sets, so it does not matter which end ends_of() lists first.
    EXPECT_EQ(PixelSet(ends.begin(), ends.end()), PixelSet({{430, 240}, {330, 240}}));
    for (int join : {230, 410, 250, 390, 270, 370, 290, 350, 310}) EXPECT_TRUE(spiral.count({join, 240})) << join;
}

TEST(DrawArc, RadiiOutsideTheirRangeAndArcsOffTheScreenDrawNothing) {
    // Each row is centre x, centre y and radius. The first two radii fall outside 0-65535 and are
    // refused. The other two rings are valid but wholly off the screen: one reaches right only to
    // column -400, the other up only to row 600.
    const int cases[][3] = {{320, 240, -1}, {320, 240, 70000}, {-500, 240, 100}, {320, 900, 300}};
    for (auto& c : cases) {
        Framebuffer fb;
        // Taken after construction, which itself raises the version through reset(). An unchanged
        // version then proves that no pixel took a new value, without looking at the pixels.
        const std::uint64_t version = fb.version();
        fb.draw_arc(c[0], c[1], 0, 360, c[2]);
        EXPECT_EQ(fb.version(), version) << c[0] << "," << c[1] << " r " << c[2];
    }
    // A ring larger than the screen is clipped, not lost.
    EXPECT_TRUE(arc_pixels(320, 240, 0, 360, 300).count({20, 240}));
}

// ---------------------------------------------------------------- sectors

// The background (colour 0) reached from the screen's corner, 4-connected.
struct Outside {
    // One flag for each pixel, stored row by row like the framebuffer and set once the flood has
    // reached it.
    std::vector<char> seen = std::vector<char>(640 * 480, 0);
    // A position off the screen counts as not outside. The bounds are tested first, so it does not
    // index the vector either.
    bool count(Pixel p) const {
        return p.first >= 0 && p.first < 640 && p.second >= 0 && p.second < 480 && seen[p.second * 640 + p.first];
    }
};

// Moving in four directions matters: the sectors' outlines are joined diagonally in places, and a
// flood that could step diagonally would slip through them. The start at (0, 0) must be black,
// which holds here as the largest disk spans columns 90 to 550 and rows 10 to 470.
Outside outside_of(const Framebuffer& fb) {
    Outside out;
    std::vector<Pixel> todo{{0, 0}};
    // Pixels are marked when they are put on the list, not when taken off, so none is listed
    // twice.
    out.seen[0] = 1;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (auto [dx, dy] : {Pixel{1, 0}, Pixel{-1, 0}, Pixel{0, 1}, Pixel{0, -1}}) {
            const int qx = x + dx, qy = y + dy;
            if (qx < 0 || qx >= 640 || qy < 0 || qy >= 480 || out.seen[qy * 640 + qx] || fb.at(qx, qy) != 0) continue;
            out.seen[qy * 640 + qx] = 1;
            todo.push_back({qx, qy});
        }
    }
    return out;
}

TEST(FillPieSlice, SectorsAreFilledWithoutHolesOrLeaksAndOutlinedInWhite) {
    const int cx = 320, cy = 240;
    // Besides plain quarters there are slices that are narrow, slices wider than half a circle,
    // one running through 0 ({300, 30}) and the full circle, which has no open side.
    const ArcCase cases[] = {{0, 90}, {0, 180}, {90, 180}, {180, 270}, {0, 204}, {204, 216}, {228, 288},
                             {300, 360}, {300, 30}, {0, 360}, {45, 315}, {1, 3}};
    for (int r : {20, 100, 230}) {
        for (const ArcCase& c : cases) {
            const std::string what =
                "radius " + std::to_string(r) + ", " + std::to_string(c.start) + " to " + std::to_string(c.end);
            Framebuffer fb;
            // The fill must be neither 0 nor 15, as the checks tell background, fill and outline
            // apart by colour alone.
            fb.set_fill(1, 4);
            fb.fill_pie_slice(cx, cy, c.start, c.end, r);
            const Outside outside = outside_of(fb);
            // The radii end on ring pixels, up to a pixel's angle off the exact ones.
            const double slack = std::max(1.0, 180.0 / (std::numbers::pi * r));
            // Holes are black pixels the flood could not reach, leaks are contacts between fill
            // and flooded background, and strays are fill pixels beyond the radius or the angles.
            int holes = 0, leaks = 0, strays = 0;
            // The full circle is set apart because the wrap would turn its 360 into 0. The others
            // wrap as usual: {300, 30} gives 450 and so 90.
            const double sweep = c.end - c.start == 360 ? 360.0 : std::fmod(c.end - c.start + 720.0, 360.0);
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const std::uint8_t p = fb.at(x, y);
                    if (p == 0 && !outside.count({x, y})) ++holes; // a black pixel shut in
                    // Only fill pixels go on to the leak and stray checks; the white outline is
                    // expected to touch the background.
                    if (p != 4) continue;
                    for (auto [dx, dy] : {Pixel{1, 0}, Pixel{-1, 0}, Pixel{0, 1}, Pixel{0, -1}})
                        if (outside.count({x + dx, y + dy})) ++leaks; // fill touching the outside
                    // Every fill pixel lies in the sector.
                    const double a = std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
                    // Wrapped with the slack added first, so a fill pixel just short of the first
                    // radius gives a small negative offset rather than almost 360.
                    const double offset = std::fmod(a - c.start + 720.0 + slack, 360.0) - slack;
                    if (std::hypot(x - cx, y - cy) > r + 0.5 || offset < -slack || offset > sweep + slack) ++strays;
                }
            EXPECT_EQ(holes, 0) << what;
            EXPECT_EQ(leaks, 0) << what;
            EXPECT_EQ(strays, 0) << what;
            // The middle of the sector is filled; the arc and radii are white.
            const double mid = c.start + sweep / 2;
            // Narrow slices are left out, as their outline may cover the middle: 2 degrees at
            // distance 10 from the centre are about a third of a pixel wide.
            if (sweep >= 10) {
                const Pixel inner = point_at(cx, cy, mid, r / 2);
                EXPECT_EQ(fb.at(inner.first, inner.second), 4) << what;
            }
            // point_at() rounds the exact point, while the outline uses ring pixels and lines
            // drawn to them. The two can differ by a pixel, so a white pixel anywhere in the 3 x 3
            // block round p will do.
            auto near_white = [&](Pixel p) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (fb.at(p.first + dx, p.second + dy) == 15) return true;
                return false;
            };
            EXPECT_TRUE(near_white(point_at(cx, cy, mid, r))) << what << ": the arc";
            EXPECT_TRUE(near_white(point_at(cx, cy, c.start, r / 2))) << what << ": the first radius";
            EXPECT_TRUE(near_white(point_at(cx, cy, c.end, r / 2))) << what << ": the second radius";
            // The two radii start at the centre and are drawn after the fill, so white has the
            // last word there.
            EXPECT_EQ(fb.at(cx, cy), 15) << what;
        }
    }
}

// An end equal to the start gives an arc of one pixel. The fill is then skipped, and the two radii
// fall on the same line.
TEST(FillPieSlice, AZeroSweepDrawsJustItsRadius) {
    // 360 to 360 has a difference of 0, so it is the radius at 0 degrees and not a full circle.
    for (int angle : {0, 90, 204, 300, 360}) {
        Framebuffer fb;
        fb.set_fill(1, 4);
        fb.fill_pie_slice(320, 240, angle, angle, 230);
        EXPECT_EQ(count_of(fb, 4), 0u) << angle;
        // One thin line from the centre to the ring pixel at that angle,
        // every pixel within a pixel of the true radius.
        const PixelSet radius = pixels_of(fb, 15);
        expect_thin_path(radius, false, "radius at " + std::to_string(angle));
        const std::vector<Pixel> ends = ends_of(radius);
        const Pixel tip = point_at(320, 240, angle, 230);
        ASSERT_EQ(ends.size(), 2u) << angle;
        // The ends are ordered by x and then y, so the centre may be either one: it comes first at
        // 0 degrees, but at 90 the tip (320, 10) precedes it.
        const Pixel far = ends[0] == Pixel{320, 240} ? ends[1] : ends[0];
        EXPECT_TRUE(ends[0] == Pixel(320, 240) || ends[1] == Pixel(320, 240)) << angle;
        EXPECT_LE(chebyshev(far, tip), 1) << angle;
        if (angle % 90 == 0) {
            EXPECT_EQ(far, tip) << angle;
        }
        const double a = angle * std::numbers::pi / 180.0;
        // The distance of a pixel from the exact radius, measured square to it. The cosine term is
        // added, not subtracted, because rows grow downwards. At 90 degrees the sum reduces to x -
        // 320.
        for (auto [x, y] : radius) EXPECT_LE(std::abs(std::sin(a) * (x - 320) + std::cos(a) * (y - 240)), 1.0) << angle;
    }
}

// Each slice starts where the one before it ended, and the last ends at 360, where the first
// began. Every boundary is therefore drawn twice, and the later fill must not cover the white line
// they share.
TEST(FillPieSlice, TheLakeChartShowsEachSliceInItsColour) {
    // The slices of the fixed lake map: colour, from, to.
    const int slices[][3] = {{1, 0, 204}, {2, 204, 216}, {3, 216, 228}, {4, 228, 288}, {5, 288, 300}, {6, 300, 360}};
    Framebuffer fb;
    for (auto& s : slices) {
        fb.set_fill(1, s[0]);
        fb.fill_pie_slice(320, 240, s[1], s[2], 230);
    }
    for (auto& s : slices) {
        // At distance 60 the narrowest slices, 12 degrees, are still about 12.6 pixels wide, so
        // the sampled middle is well clear of both radii.
        for (int r : {60, 150, 220}) {
            const Pixel p = point_at(320, 240, (s[1] + s[2]) / 2.0, r);
            EXPECT_EQ(fb.at(p.first, p.second), s[0]) << "slice " << s[0] << " at radius " << r;
        }
        // Here the exact pixel is tested, with no allowance for a neighbour; the starts of the six
        // slices cover each boundary once.
        const Pixel boundary = point_at(320, 240, s[1], 150);
        EXPECT_EQ(fb.at(boundary.first, boundary.second), 15) << "radius at " << s[1];
    }
    // Nothing outside the circle.
    EXPECT_EQ(fb.at(320 + 232, 240), 0);
    EXPECT_EQ(fb.at(320, 240 - 232), 0);
}

// ---------------------------------------------------------------- lines

struct LineCase {
    int x1, y1, x2, y2;
};

// draw_line() sorts the two ends before it steps. Without that, a position halfway between two
// pixels could round to different sides depending on the direction, and the two pictures would
// differ.
TEST(DrawLine, LinesIncludeBothEndsAndAreTheSameEitherWayRound) {
    // Flat, upright, diagonal, shallow and steep lines, some given from right to left or bottom to
    // top, and one with both ends on the same pixel.
    const LineCase cases[] = {
        {10, 10, 100, 10}, {10, 10, 10, 100}, {10, 10, 100, 100}, {100, 10, 10, 100}, {0, 0, 639, 479},
        {520, 240, 500, 240}, {140, 240, 160, 240}, {300, 240, 320, 240}, {5, 5, 8, 100}, {5, 100, 300, 103},
        {320, 240, 110, 334}, {320, 240, 534, 156}, {50, 50, 50, 50}, {7, 3, 2, 1},
    };
    for (const LineCase& c : cases) {
        const std::string what = std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) +
                                 "," + std::to_string(c.y2);
        Framebuffer there, back;
        there.draw_line(c.x1, c.y1, c.x2, c.y2);
        back.draw_line(c.x2, c.y2, c.x1, c.y1);
        const PixelSet line = pixels_of(there, 15);
        EXPECT_EQ(line, pixels_of(back, 15)) << what;
        EXPECT_TRUE(line.count({c.x1, c.y1}) && line.count({c.x2, c.y2})) << what;
        // One pixel per step along the longer axis, each the nearest to the true line.
        const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
        // The longer axis sets the number of pixels, both ends included: 5,5 to 8,100 takes 95
        // steps and so 96 pixels. A gap or a doubled pixel would change the total.
        EXPECT_EQ(line.size(), static_cast<std::size_t>(std::max(std::abs(dx), std::abs(dy)) + 1)) << what;
        EXPECT_TRUE(eight_connected(line)) << what;
        const double length = std::hypot(dx, dy);
        for (auto [x, y] : line) {
            // The one-pixel line has length 0, which the distance below would divide by.
            if (length == 0) continue;
            // The cross product of the line's direction and the pixel's offset from its first end,
            // divided by the length, is the distance to the line. For 10,10 to 100,100 the limit
            // is 0.5 * 90 / 127.3, about 0.35.
            const double off = std::abs(dy * (x - c.x1) - dx * (y - c.y1)) / length;
            // Half a pixel across the longer axis, measured square to the line.
            EXPECT_LE(off, 0.5 * std::max(std::abs(dx), std::abs(dy)) / length + 1e-9) << what;
        }
    }
}

TEST(DrawLine, ClippedLinesKeepThePixelsTheyWouldHaveHad) {
    // A line drawn off the edge shows what the same line shows on the
    // screen when moved wholly onto it.
    struct Clipped {
        // The line as drawn across the edge, and the shift that brings all of it onto the screen.
        // Two zero shifts mark a line too long for that.
        LineCase line;
        int shift_x, shift_y;
    };
    const Clipped cases[] = {
        {{-100, 10, 200, 110}, 100, 0},   {{-50, -300, 60, 100}, 50, 300}, {{600, 400, 900, 430}, -300, 0},
        {{300, 450, 310, 700}, 0, -250},  {{-30000, 5, 30000, 6}, 0, 0},
    };
    for (const Clipped& c : cases) {
        Framebuffer clipped;
        clipped.draw_line(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
        const PixelSet shown = pixels_of(clipped, 15);
        // Guards against cases that would compare two empty pictures.
        EXPECT_FALSE(shown.empty());
        if (c.shift_x == 0 && c.shift_y == 0) {
            // Too long to move on screen: every column shows one pixel of it.
            EXPECT_EQ(shown.size(), 640u);
            continue;
        }
        Framebuffer moved;
        moved.draw_line(c.line.x1 + c.shift_x, c.line.y1 + c.shift_y, c.line.x2 + c.shift_x, c.line.y2 + c.shift_y);
        // The moved line's pixels are shifted back and those off the screen dropped. The first
        // case is drawn from column 0 to 300 and moved back by 100, which leaves columns 0 to 200.
        PixelSet expected;
        for (auto [x, y] : pixels_of(moved, 15)) {
            const int ox = x - c.shift_x, oy = y - c.shift_y;
            if (ox >= 0 && ox < 640 && oy >= 0 && oy < 480) expected.insert({ox, oy});
        }
        EXPECT_EQ(shown, expected) << c.line.x1 << "," << c.line.y1;
    }
}

// ---------------------------------------------------------------- text

TEST(DrawTextAt, GlyphsGoLeftToRightLeavingPixelsBetweenStrokes) {
    // The text goes on a screen already filled with colour 4, so a glyph that painted its gaps
    // black would be caught; on a black screen it would not.
    Framebuffer fb;
    fb.set_fill(1, 4);
    fb.fill_bar(0, 0, 639, 479);
    const std::string text = "Az 37";
    fb.draw_text_at(290, 20, text);
    for (std::size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Bit 7 is the leftmost pixel, so column c is tested with 0x80 >> c. The cells are
                // 8 pixels apart: the '3' has index 3 and begins at column 314.
                const bool ink = graphics_glyph_row(static_cast<std::uint8_t>(text[i]), r) & (0x80 >> c);
                EXPECT_EQ(fb.at(290 + static_cast<int>(i) * 8 + c, 20 + r), ink ? 15 : 4)
                    << "'" << text[i] << "' row " << r << " column " << c;
            }
    // Nothing beyond the text's cells.
    for (int x = 280; x < 340; ++x) {
        // The text fills rows 20 to 27, so these are the rows directly above and below it.
        EXPECT_EQ(fb.at(x, 19), 4);
        EXPECT_EQ(fb.at(x, 28), 4);
    }
    EXPECT_EQ(fb.at(289, 24), 4);
}

TEST(DrawTextAt, CharactersWithoutAGlyphKeepTheirPlaceAndTextIsClipped) {
    struct TextCase {
        int x, y;
        std::string text;
        int glyph_x;   // where the 'H' should start
        int h_index;   // its position in the text
    };
    // Each character before the 'H' moves it by 8 pixels even if it draws nothing: two of them put
    // it at 10 + 2 * 8 = 26. The other cases cut the letter at each edge in turn; from x -4, just
    // its columns 4 to 7 are on the screen.
    const TextCase cases[] = {
        {10, 10, std::string("\x01\x02H", 3), 26, 2},
        {10, 10, std::string("\xdb" "H", 2), 18, 1},
        {-4, 10, "H", -4, 0},
        {636, 10, "H", 636, 0},
        {100, 476, "H", 100, 0},
        {100, -3, "H", 100, 0},
    };
    for (const TextCase& c : cases) {
        Framebuffer fb;
        fb.draw_text_at(c.x, c.y, c.text);
        int wrong = 0, ink = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const int col = x - c.glyph_x, row = y - c.y;
                // The range tests come first and stop the evaluation, so the shift by col is made
                // only for values from 0 to 7.
                const bool expected = col >= 0 && col < 8 && row >= 0 && row < 8 &&
                                      (graphics_glyph_row('H', row) & (0x80 >> col));
                if ((fb.at(x, y) == 15) != expected) ++wrong;
                ink += expected;
            }
        EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
        // Part of the letter must have been expected on the screen, or an empty picture would
        // pass.
        EXPECT_GT(ink, 0) << c.x << "," << c.y;
    }
}

// ---------------------------------------------------------------- change tracking

TEST(ChangeTracking, OnlyANewPixelValueCountsAsAChange) {
    struct Step {
        const char* what;
        // A plain function pointer, which the lambdas can become because they capture nothing.
        void (*draw)(Framebuffer&);
        bool changes;
    };
    auto spiral_once = [](Framebuffer& fb) {
        fb.draw_arc(330, 240, 180, 360, 100);
        fb.draw_arc(320, 240, 0, 180, 90);
        fb.draw_line(520, 240, 500, 240);
        fb.draw_text_at(290, 20, "Rozlohy ostrovov");
    };
    // Choosing a fill colour changes no pixel by itself. The bar then puts colour 6 on (5, 5), so
    // setting 6 there again counts for nothing while 7 is a change. The clear finds pixels to
    // blacken; the second one finds none.
    const Step steps[] = {
        {"a first picture", spiral_once, true},
        {"the same picture again", spiral_once, false},
        {"a fill colour chosen", [](Framebuffer& fb) { fb.set_fill(1, 6); }, false},
        {"a bar in a new colour", [](Framebuffer& fb) { fb.fill_bar(0, 0, 9, 9); }, true},
        {"the same bar again", [](Framebuffer& fb) { fb.fill_bar(9, 9, 0, 0); }, false},
        {"a pixel set to what it holds", [](Framebuffer& fb) { fb.set_pixel(5, 5, 6); }, false},
        {"a pixel off the screen", [](Framebuffer& fb) { fb.set_pixel(-1, 5, 3); }, false},
        {"a pixel in a new colour", [](Framebuffer& fb) { fb.set_pixel(5, 5, 7); }, true},
        {"the screen cleared", [](Framebuffer& fb) { fb.clear_graphics(); }, true},
        {"the black screen cleared again", [](Framebuffer& fb) { fb.clear_graphics(); }, false},
    };
    Framebuffer fb;
    std::uint64_t version = fb.version();
    // The screen is black already, so the version rises here through the reset alone and not
    // through any pixel.
    fb.reset();
    EXPECT_NE(fb.version(), version) << "a newly opened screen is shown once, even black";
    for (const Step& s : steps) {
        // Read again before each step, so that one step's change is not put down to the next.
        version = fb.version();
        s.draw(fb);
        EXPECT_EQ(fb.version() != version, s.changes) << s.what;
    }
}

} // namespace
} // namespace screen
