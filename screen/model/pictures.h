// Pictures of the screens as RGB images: the framebuffer in the VGA palette
// pixel for pixel, the text screen drawn with the text font. The PNG files
// of snapshots are screen/scripted/png.h's.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"

namespace screen {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3
};

Image render_framebuffer(const Framebuffer& fb);    // 640 x 480
Image render_text_screen(const TextScreen& text);   // 640 x 400, 8x16 cells

} // namespace screen
