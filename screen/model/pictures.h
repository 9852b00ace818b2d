// Pictures of the screens: the framebuffer pixel for pixel, the text screen
// drawn with the text font, first as indices of the 16 VGA colours (what an
// animation's frames are made of), then as RGB images (what PNG files and
// the page's canvas take). The PNG files of snapshots are
// screen/scripted/png.h's, the animations screen/scripted/gif.h's.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"

namespace screen {

// One byte a pixel: the colour 0-15.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> index; // width * height
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3
};

IndexedImage index_framebuffer(const Framebuffer& fb);  // 640 x 480
IndexedImage index_text_screen(const TextScreen& text); // 640 x 400, 8x16 cells
// Each index through the VGA palette.
Image in_vga_colours(const IndexedImage& image);

Image render_framebuffer(const Framebuffer& fb);    // 640 x 480
Image render_text_screen(const TextScreen& text);   // 640 x 400, 8x16 cells

} // namespace screen
