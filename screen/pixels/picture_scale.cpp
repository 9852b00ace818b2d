// Scaling by tables: for each target column (and row) the nearest source
// column and the range of source columns whose centres fall inside it, so
// the per-pixel work is a lookup, and a look at the range only where the
// nearest pixel is background.
#include "screen/pixels/picture_scale.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace screen::pixels {
namespace {

// floor(a / b) for b > 0 and any a.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Axis {
    std::vector<int> nearest, first, last; // per target index; first > last: none
};

// Target t of `target` covers [t * S / T, (t + 1) * S / T) of the source's S.
// Its nearest source pixel is floor((t + 1/2) * S / T); the source pixels it
// stands for, when it shrinks, are those whose centre s + 1/2 lies in its
// span: t*S/T <= s + 1/2 < (t+1)*S/T, in whole numbers
// 2tS - T <= 2sT < 2(t+1)S - T.
Axis axis(int source, int target) {
    Axis a;
    const std::int64_t S = source, T = target;
    for (std::int64_t t = 0; t < T; ++t) {
        a.nearest.push_back(static_cast<int>(std::min<std::int64_t>((2 * t + 1) * S / (2 * T), S - 1)));
        if (T >= S) {
            a.first.push_back(a.nearest.back());
            a.last.push_back(a.nearest.back());
            continue;
        }
        // first: the smallest s with 2sT >= 2tS - T; last: the largest s with 2sT < 2(t+1)S - T.
        const std::int64_t lo = -floor_div(-(2 * t * S - T), 2 * T);
        const std::int64_t hi = floor_div(2 * (t + 1) * S - T - 1, 2 * T);
        a.first.push_back(static_cast<int>(std::max<std::int64_t>(lo, 0)));
        a.last.push_back(static_cast<int>(std::min<std::int64_t>(hi, S - 1)));
    }
    return a;
}

} // namespace

Picture scale_picture(const Picture& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return {};
    const Axis xs = axis(source.width, width), ys = axis(source.height, height);
    Picture out(width, height);
    for (int ty = 0; ty < height; ++ty) {
        const int ny = ys.nearest[static_cast<std::size_t>(ty)];
        for (int tx = 0; tx < width; ++tx) {
            const int nx = xs.nearest[static_cast<std::size_t>(tx)];
            std::uint8_t colour = source.at(nx, ny);
            if (colour == 0) {
                // The most frequent colour other than background among the
                // pixels this one stands for; among equals the nearest one.
                std::array<int, 16> count{};
                std::array<int, 16> distance{};
                distance.fill(1 << 30);
                const int x0 = xs.first[static_cast<std::size_t>(tx)], x1 = xs.last[static_cast<std::size_t>(tx)];
                const int y0 = ys.first[static_cast<std::size_t>(ty)], y1 = ys.last[static_cast<std::size_t>(ty)];
                for (int sy = y0; sy <= y1; ++sy)
                    for (int sx = x0; sx <= x1; ++sx) {
                        const std::uint8_t c = source.at(sx, sy);
                        if (c == 0) continue;
                        ++count[c];
                        distance[c] = std::min(distance[c], (sx - nx) * (sx - nx) + (sy - ny) * (sy - ny));
                    }
                for (std::uint8_t c = 1; c < 16; ++c)
                    if (count[c] > 0 &&
                        (colour == 0 || count[c] > count[colour] ||
                         (count[c] == count[colour] && distance[c] < distance[colour])))
                        colour = c;
            }
            out.set(tx, ty, colour);
        }
    }
    return out;
}

Size fit_size(int source_width, int source_height, int room_width, int room_height) {
    if (source_width <= 0 || source_height <= 0 || room_width <= 0 || room_height <= 0) return {};
    const std::int64_t sw = source_width, sh = source_height;
    // The width the room's height allows, and the height the room's width allows.
    if (room_height * sw <= room_width * sh) {
        const auto w = static_cast<int>(room_height * sw / sh);
        return w > 0 ? Size{w, room_height} : Size{};
    }
    const auto h = static_cast<int>(room_width * sh / sw);
    return h > 0 ? Size{room_width, h} : Size{};
}

} // namespace screen::pixels
