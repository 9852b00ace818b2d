// For tests: an animation played as a viewer plays it, image after image,
// each drawn over the screen and left standing for its hundredths, asked
// what it shows at moments taken in order.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/scripted/gif.h"

namespace screen::testing {

class GifPlayer {
public:
    explicit GifPlayer(const GifMovie& movie)
        : movie_(movie),
          screen_{movie.width, movie.height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height), 0)} {}

    // The screen during the hundredth before `cs` (the first image's at 0):
    // what a snapshot at that time shows. Ask in increasing order.
    const IndexedImage& just_before(long long cs) {
        const long long moment = cs > 0 ? cs - 1 : 0;
        while (next_ < movie_.images.size() && next_start_ <= moment) {
            draw_gif_image(screen_, movie_.images[next_]);
            next_start_ += movie_.images[next_].centiseconds;
            ++next_;
        }
        return screen_;
    }

    // The screen once every image is drawn.
    const IndexedImage& last() { return just_before(length() + 1); }

    long long length() const {
        long long sum = 0;
        for (const GifImage& image : movie_.images) sum += image.centiseconds;
        return sum;
    }

private:
    const GifMovie& movie_;
    IndexedImage screen_;
    std::size_t next_ = 0;
    long long next_start_ = 0; // when the next image is drawn
};

} // namespace screen::testing
