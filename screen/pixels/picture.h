// A picture of 4-bit colour indices (the 16 VGA colours), row by row: the
// graphics screen as the terminal's pixel output takes it, at any size.
// Plain data, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/model/framebuffer.h"

namespace screen::pixels {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // width * height indices 0-15, row by row

    Picture() = default;
    // A picture of one colour.
    Picture(int w, int h, std::uint8_t colour = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour) {}

    std::uint8_t at(int x, int y) const { return pixels[index(x, y)]; }
    void set(int x, int y, std::uint8_t colour) { pixels[index(x, y)] = colour; }

    friend bool operator==(const Picture&, const Picture&) = default;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

// The framebuffer's 640 x 480 pixels.
inline Picture picture_of(const Framebuffer& fb) {
    Picture p;
    p.width = Framebuffer::width;
    p.height = Framebuffer::height;
    p.pixels.assign(fb.pixels().begin(), fb.pixels().end());
    static_assert(Framebuffer::width * Framebuffer::height % 8 == 0);
    for (std::size_t i = 0; i < p.pixels.size(); i += 8) { // eight pixels a step
        std::uint64_t eight;
        std::memcpy(&eight, p.pixels.data() + i, sizeof eight);
        eight &= 0x0F0F0F0F0F0F0F0Fu;
        std::memcpy(p.pixels.data() + i, &eight, sizeof eight);
    }
    return p;
}

} // namespace screen::pixels
