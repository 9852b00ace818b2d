// Scaling by tables: for each target column (and row) the nearest source
// column and the range of source columns whose centres fall inside it, so
// the per-pixel work is a lookup, and a look at the range only where the
// nearest pixel is background and a pixel of the range has colour. Which
// source columns have colour in a target row's source rows is worked out
// once for the row, and only those columns' target pixels are looked at
// again. A target row that stands for the same source rows as the row
// above is a copy of it: in a picture that grows, every row after the
// first of each source row.
#include "screen/pixels/picture_scale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// The most frequent colour other than background among the source pixels
// [x0, x1] x [y0, y1]; among equals the one nearest (nx, ny). 0 when all
// are background.
std::uint8_t most_frequent(const Picture& source, int x0, int x1, int y0, int y1, int nx, int ny) {
    std::array<int, 16> count{};
    std::array<int, 16> distance{};
    distance.fill(1 << 30);
    for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx) {
            const std::uint8_t c = source.at(sx, sy);
            if (c == 0) continue;
            ++count[c];
            distance[c] = std::min(distance[c], (sx - nx) * (sx - nx) + (sy - ny) * (sy - ny));
        }
    std::uint8_t colour = 0;
    for (std::uint8_t c = 1; c < 16; ++c)
        if (count[c] > 0 &&
            (colour == 0 || count[c] > count[colour] || (count[c] == count[colour] && distance[c] < distance[colour])))
            colour = c;
    return colour;
}

} // namespace

Picture scale_picture(const Picture& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return {};
    if (width == source.width && height == source.height) return source;
    const Axis xs = axis(source.width, width), ys = axis(source.height, height);
    const auto sw = static_cast<std::size_t>(source.width), tw = static_cast<std::size_t>(width);
    // The target columns that stand for each source column: [owners_from, owners_to].
    std::vector<int> owners_from(sw, width), owners_to(sw, -1);
    for (int tx = 0; tx < width; ++tx)
        for (int sx = xs.first[static_cast<std::size_t>(tx)]; sx <= xs.last[static_cast<std::size_t>(tx)]; ++sx) {
            owners_from[static_cast<std::size_t>(sx)] = std::min(owners_from[static_cast<std::size_t>(sx)], tx);
            owners_to[static_cast<std::size_t>(sx)] = tx;
        }
    Picture out(width, height);
    // Per source column, not 0 where a pixel of the rows a target row
    // stands for is not background; whole words long.
    std::vector<std::uint8_t> coloured((sw + 7) / 8 * 8);
    for (std::size_t ty = 0; ty < static_cast<std::size_t>(height); ++ty) {
        const int ny = ys.nearest[ty], y0 = ys.first[ty], y1 = ys.last[ty];
        std::uint8_t* const row = out.pixels.data() + ty * tw;
        if (ty > 0 && ny == ys.nearest[ty - 1] && y0 == ys.first[ty - 1] && y1 == ys.last[ty - 1]) {
            std::copy_n(row - tw, tw, row);
            continue;
        }
        const std::uint8_t* const nearest_row = source.pixels.data() + static_cast<std::size_t>(ny) * sw;
        for (std::size_t tx = 0; tx < tw; ++tx) row[tx] = nearest_row[xs.nearest[tx]];
        // Where each pixel stands for its nearest source pixel alone, that is all.
        if (width >= source.width && y0 == y1) continue;

        std::copy_n(source.pixels.data() + static_cast<std::size_t>(y0) * sw, sw, coloured.data());
        for (int sy = y0 + 1; sy <= y1; ++sy) {
            const std::uint8_t* const from = source.pixels.data() + static_cast<std::size_t>(sy) * sw;
            for (std::size_t sx = 0; sx < sw; ++sx) coloured[sx] |= from[sx];
        }
        // A background pixel that stands for a coloured one takes a colour.
        for (std::size_t sx = 0; sx < sw; ++sx) {
            if (sx % 8 == 0) { // eight columns of background at once
                std::uint64_t eight;
                std::memcpy(&eight, coloured.data() + sx, sizeof eight);
                if (eight == 0) {
                    sx += 7;
                    continue;
                }
            }
            if (coloured[sx] == 0) continue;
            for (int tx = owners_from[sx]; tx <= owners_to[sx]; ++tx) {
                const auto t = static_cast<std::size_t>(tx);
                if (row[t] == 0)
                    row[t] = most_frequent(source, xs.first[t], xs.last[t], y0, y1, xs.nearest[t], ny);
            }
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
