// For tests: a sixel stream read back as a terminal reads it, pixel by
// pixel, with the registers it defines and everything in it that a
// terminal would take amiss. Linked into tests only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pixels/picture.h"

namespace screen::pixels::testing {

struct SixelRegister {
    int form = 0;          // 1 HLS, 2 RGB percentages, 3 RGB 0-255
    int a = 0, b = 0, c = 0;
    friend bool operator==(const SixelRegister&, const SixelRegister&) = default;
};

struct SixelImage {
    int p1 = 0, p2 = 0;                 // the DCS parameters (0 when left out)
    int width = 0, height = 0;          // the raster attributes
    std::vector<int> pixels;            // register painted last at each pixel, -1 untouched
    std::map<int, SixelRegister> registers;
    std::map<int, long> bits_painted;   // sixel bits set with each register
    std::vector<std::string> problems;  // a register defined twice, an unknown byte, a bit outside the box

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Null when the stream is not DCS ... q ... ST with raster attributes.
std::optional<SixelImage> read_sixel(std::string_view stream);

// The picture a terminal shows from `image`, given which VGA colour each
// register holds: a register stands for colour n when it holds what
// encode_sixel writes for n. Untouched pixels take register 0 (the fill of
// P2 = 0). Null, with the reason in `why`, when a pixel's register holds
// no VGA colour.
std::optional<Picture> vga_picture(const SixelImage& image, std::string* why);

} // namespace screen::pixels::testing
