// For tests: framebuffers worth drawing and comparing.
#pragma once

#include <cstdint>

#include "screen/model/framebuffer.h"

namespace screen::testing {

// Every colour in a pattern that differs on every row and column.
inline Framebuffer every_colour_pattern() {
    Framebuffer fb;
    for (int y = 0; y < Framebuffer::height; ++y)
        for (int x = 0; x < Framebuffer::width; ++x) fb.set_pixel(x, y, static_cast<std::uint8_t>((x + 3 * y + x / 7) % 16));
    return fb;
}

} // namespace screen::testing
