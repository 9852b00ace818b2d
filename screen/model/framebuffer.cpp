// The graphics screen model's pixel rules. Every primitive clips quietly and
// writes through set_pixel(), so a pixel given the value it holds changes nothing.
//
// Circles are the pixels of a midpoint circle walked in one octant and
// mirrored into the other seven, so that they are exactly symmetric about
// both axes and both diagonals, 8-connected and one pixel thin (no pixel
// of the ring has more than two neighbours in it). An arc is a run of that
// ring: from the ring pixel whose angle is nearest the start angle,
// counter-clockwise to the one nearest the end angle (on a tie the arc takes
// the longer run), so arcs of one circle meet end to end without a gap.
//
// Angles: the start is taken mod 360; the arc runs counter-clockwise from it
// by (end - start) mod 360 degrees, a difference that is a positive multiple
// of 360 (0 to 360, say) being the full circle. So end < start wraps through
// 0, and a start equal to the end gives a single ring pixel (a pie slice of
// it is just its radius). Radii outside 0-65535 draw nothing.
#include "screen/model/framebuffer.h"

#include "screen/model/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace screen {
namespace {

constexpr int max_radius = 65535;

// A ring pixel as an offset from the centre, y pointing up, with its angle
// in degrees in [0, 360).
struct RingPixel {
    int dx, dy;
    double angle;
};

int mod360(long long a) {
    long long m = a % 360;
    return static_cast<int>(m < 0 ? m + 360 : m);
}

// Degrees in [0, 360) of the direction (dx, dy), y up.
double angle_of(int dx, int dy) {
    if (dx == 0 && dy == 0) return 0.0;
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * (180.0 / std::numbers::pi);
    return a < 0 ? a + 360.0 : a;
}

// The octant from 90 degrees down to 45: x from 0 up, y from r down, x <= y.
std::vector<RingPixel> octant(int r) {
    std::vector<RingPixel> pts;
    int x = 0, y = r, d = 1 - r;
    while (x <= y) {
        pts.push_back({x, y, 0.0});
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    // A last step along the row onto the diagonal, (k-1, k) then (k, k),
    // would make an L with its mirror (k, k-1): the corner pixel is one too
    // many, since the two ends already touch diagonally.
    std::size_t n = pts.size();
    if (n >= 2 && pts[n - 1].dx == pts[n - 1].dy && pts[n - 2].dy == pts[n - 1].dy) pts.pop_back();
    for (auto& p : pts) p.angle = angle_of(p.dx, p.dy);
    return pts;
}

// The whole ring, counter-clockwise from (r, 0), each pixel once.
std::vector<RingPixel> ring(int r) {
    if (r == 0) return {{0, 0, 0.0}};
    const std::vector<RingPixel> o = octant(r);
    const int m = static_cast<int>(o.size());
    std::vector<RingPixel> all;
    all.reserve(static_cast<std::size_t>(8 * m));
    auto add = [&](int dx, int dy, double angle) {
        if (!all.empty() && all.back().dx == dx && all.back().dy == dy) return;
        if (angle >= 360.0) angle -= 360.0;
        all.push_back({dx, dy, angle});
    };
    // Each octant in counter-clockwise order; a = the angle in the first one.
    for (int i = 0; i < m; ++i) add(o[i].dy, o[i].dx, 90.0 - o[i].angle);          //   0..45
    for (int i = m - 1; i >= 0; --i) add(o[i].dx, o[i].dy, o[i].angle);             //  45..90
    for (int i = 0; i < m; ++i) add(-o[i].dx, o[i].dy, 180.0 - o[i].angle);         //  90..135
    for (int i = m - 1; i >= 0; --i) add(-o[i].dy, o[i].dx, 90.0 + o[i].angle);     // 135..180
    for (int i = 0; i < m; ++i) add(-o[i].dy, -o[i].dx, 270.0 - o[i].angle);        // 180..225
    for (int i = m - 1; i >= 0; --i) add(-o[i].dx, -o[i].dy, 180.0 + o[i].angle);   // 225..270
    for (int i = 0; i < m; ++i) add(o[i].dx, -o[i].dy, 360.0 - o[i].angle);         // 270..315
    for (int i = m - 1; i >= 0; --i) add(o[i].dy, -o[i].dx, 270.0 + o[i].angle);    // 315..360
    if (all.size() > 1 && all.back().dx == all.front().dx && all.back().dy == all.front().dy) all.pop_back();
    return all;
}

// Index of the ring pixel nearest in angle to `target`. Ties (equal within
// rounding) go to the earlier pixel for a start and the later for an end,
// so that mirrored arcs pick mirrored pixels.
std::size_t nearest(const std::vector<RingPixel>& ring_pixels, double target, bool is_end) {
    constexpr double tie = 1e-9;
    std::size_t best = 0;
    double best_dist = 1e9, best_offset = 0;
    for (std::size_t i = 0; i < ring_pixels.size(); ++i) {
        double offset = std::fmod(ring_pixels[i].angle - target + 540.0, 360.0) - 180.0; // (-180, 180]
        double dist = std::abs(offset);
        bool better = dist < best_dist - tie ||
                      (dist <= best_dist + tie && (is_end ? offset > best_offset : offset < best_offset));
        if (better) {
            best = i;
            best_dist = dist;
            best_offset = offset;
        }
    }
    return best;
}

struct Arc {
    std::vector<RingPixel> ring_pixels; // the whole circle
    std::size_t first = 0;              // index of the start pixel
    std::size_t count = 0;              // pixels from first, counter-clockwise
    bool full = false;
};

Arc arc_of(int radius, int start, int end) {
    Arc arc;
    arc.ring_pixels = ring(radius);
    const std::size_t n = arc.ring_pixels.size();
    const long long diff = static_cast<long long>(end) - start;
    const int s = mod360(start);
    const int sweep = mod360(diff);
    arc.first = nearest(arc.ring_pixels, s, false);
    if (diff > 0 && sweep == 0) {
        arc.full = true;
        arc.count = n;
        return arc;
    }
    const std::size_t last = nearest(arc.ring_pixels, mod360(s + sweep), true);
    arc.count = (last + n - arc.first) % n + 1;
    // A small ring has fewer pixels than degrees: a long sweep whose ends
    // land on one pixel goes all the way round.
    if (arc.count == 1 && sweep >= 180) {
        arc.full = true;
        arc.count = n;
    }
    return arc;
}

const RingPixel& arc_pixel(const Arc& arc, std::size_t k) {
    return arc.ring_pixels[(arc.first + k) % arc.ring_pixels.size()];
}

// num / den rounded half up (den > 0).
long long div_round(long long num, long long den) {
    long long q = 2 * num + den, d = 2 * den;
    return q >= 0 ? q / d : -((-q + d - 1) / d);
}

} // namespace

Framebuffer::Framebuffer() { reset(); }

void Framebuffer::reset() {
    pixels_.fill(0);
    fill_colour_ = 15;
    ++version_; // a freshly opened screen is shown once, even when black
}

void Framebuffer::set_pixel(int x, int y, std::uint8_t colour) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    std::uint8_t& p = pixels_[static_cast<std::size_t>(y * width + x)];
    colour &= 0x0F;
    if (p == colour) return;
    p = colour;
    ++version_;
}

// At once rather than pixel by pixel; a screen that is black already is no change.
void Framebuffer::clear_graphics() {
    if (std::all_of(pixels_.begin(), pixels_.end(), [](std::uint8_t p) { return p == 0; })) return;
    pixels_.fill(0);
    ++version_;
}

// Every pattern fills solid (the programs use pattern 1 only); colours above
// 15 wrap round the 16 (colour mod 16), as the palette has no more.
void Framebuffer::set_fill(int /*pattern*/, int colour) {
    fill_colour_ = static_cast<std::uint8_t>(((colour % 16) + 16) % 16);
}

void Framebuffer::fill_bar(int x1, int y1, int x2, int y2) {
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), width - 1);
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), height - 1);
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) set_pixel(x, y, fill_colour_);
}

void Framebuffer::draw_arc(int x, int y, int start, int end, int radius) {
    if (radius < 0 || radius > max_radius) return;
    const Arc arc = arc_of(radius, start, end);
    for (std::size_t k = 0; k < arc.count; ++k) {
        const RingPixel& p = arc_pixel(arc, k);
        set_pixel(x + p.dx, y - p.dy, drawing_colour);
    }
}

// The sector is filled first: every pixel of the disk (each row of it out to
// the ring) whose direction lies between the two end pixels of the arc. The
// outline then goes on top: the arc, and a line from the centre to each end
// pixel, so the fill reaches the outline on every side with no gap.
void Framebuffer::fill_pie_slice(int x, int y, int start, int end, int radius) {
    if (radius < 0 || radius > max_radius) return;
    const Arc arc = arc_of(radius, start, end);
    const RingPixel& first = arc_pixel(arc, 0);
    const RingPixel& last = arc_pixel(arc, arc.count - 1);
    if (arc.count > 1) {
        // Widest reach of the ring on each row: the disk's row runs from
        // -reach to +reach.
        std::vector<int> reach(static_cast<std::size_t>(2 * radius + 1), -1);
        for (const RingPixel& p : arc.ring_pixels) {
            int& r = reach[static_cast<std::size_t>(p.dy + radius)];
            r = std::max(r, std::abs(p.dx));
        }
        const double span = arc.full ? 360.0 : std::fmod(last.angle - first.angle + 360.0, 360.0);
        constexpr double tolerance = 1e-9;
        const int dy_low = std::max(-radius, y - (height - 1)), dy_high = std::min(radius, y);
        for (int dy = dy_low; dy <= dy_high; ++dy) {
            const int r = reach[static_cast<std::size_t>(dy + radius)];
            const int dx_low = std::max(-r, -x), dx_high = std::min(r, width - 1 - x);
            for (int dx = dx_low; dx <= dx_high; ++dx) {
                bool inside = arc.full || (dx == 0 && dy == 0);
                if (!inside) {
                    double offset = std::fmod(angle_of(dx, dy) - first.angle + 360.0, 360.0);
                    inside = offset <= span + tolerance;
                }
                if (inside) set_pixel(x + dx, y - dy, fill_colour_);
            }
        }
    }
    draw_arc(x, y, start, end, radius);
    draw_line(x, y, x + first.dx, y - first.dy);
    draw_line(x, y, x + last.dx, y - last.dy);
}

// The points are put in one order first (left to right, then top to
// bottom), so a line and its reverse are the same pixels. Along the longer
// axis every step is a pixel; across it the exact position is rounded half
// up. Only the steps that land on the screen are walked.
void Framebuffer::draw_line(int x1, int y1, int x2, int y2) {
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    if (dx == 0 && dy == 0) {
        set_pixel(x1, y1, drawing_colour);
        return;
    }
    if (dx >= std::llabs(dy)) {
        const long long t_low = std::max(0LL, 0LL - x1), t_high = std::min(dx, static_cast<long long>(width - 1) - x1);
        for (long long t = t_low; t <= t_high; ++t) {
            long long py = y1 + div_round(t * dy, dx);
            if (py >= 0 && py < height) set_pixel(static_cast<int>(x1 + t), static_cast<int>(py), drawing_colour);
        }
    } else {
        const long long n = std::llabs(dy), step = dy > 0 ? 1 : -1;
        // Steps t put the row at y1 + step * t; keep those on the screen.
        long long t_low, t_high;
        if (step > 0) {
            t_low = std::max(0LL, 0LL - y1);
            t_high = std::min(n, static_cast<long long>(height - 1) - y1);
        } else {
            t_low = std::max(0LL, static_cast<long long>(y1) - (height - 1));
            t_high = std::min(n, static_cast<long long>(y1));
        }
        for (long long t = t_low; t <= t_high; ++t) {
            long long px = x1 + div_round(t * dx, n);
            if (px >= 0 && px < width) set_pixel(static_cast<int>(px), static_cast<int>(y1 + step * t), drawing_colour);
        }
    }
}

void Framebuffer::draw_text_at(int x, int y, std::string_view text) {
    long long left = x;
    for (unsigned char ch : text) {
        // Characters without a glyph draw nothing but keep their place.
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t bits = graphics_glyph_row(ch, r);
            for (int c = 0; c < 8; ++c) {
                if (!(bits & (0x80 >> c))) continue;
                const long long px = left + c, py = static_cast<long long>(y) + r;
                if (px >= 0 && px < width && py >= 0 && py < height)
                    set_pixel(static_cast<int>(px), static_cast<int>(py), drawing_colour);
            }
        }
        left += 8;
        if (left >= width) break;
    }
}

std::uint8_t Framebuffer::at(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    return pixels_[static_cast<std::size_t>(y * width + x)];
}


} // namespace screen
