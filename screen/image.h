// Pictures of the screens as RGB images: the framebuffer in the VGA palette
// pixel for pixel, the text screen drawn with the text font, and a PNG writer
// and reader (the reader serves the tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/framebuffer.h"
#include "screen/text_screen.h"

namespace screen {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3
};

Image render_framebuffer(const Framebuffer& fb);    // 640 x 480
Image render_text_screen(const TextScreen& text);   // 640 x 400, 8x16 cells

// Writes a PNG; false (with errno set where it applies) when the file cannot be written or closed.
bool write_png(const std::string& path, const Image& image);
std::optional<Image> read_png(const std::string& path);

} // namespace screen
