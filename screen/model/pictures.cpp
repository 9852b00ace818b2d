// Pictures of the two screens as RGB images. The graphics screen is copied
// pixel for pixel through the VGA palette; the text screen is drawn with the
// text font, 8x16 pixels a cell, ink in the cell's foreground and paper in
// its background. No blinking, no cursor: a picture shows the cells only.
#include "screen/model/pictures.h"

#include "screen/model/fonts.h"
#include "screen/model/palette.h"


namespace screen {
namespace {

void put_rgb(Image& image, int x, int y, Rgb c) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
    image.rgb[i] = c.r;
    image.rgb[i + 1] = c.g;
    image.rgb[i + 2] = c.b;
}

Image blank(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    return image;
}

} // namespace

Image render_framebuffer(const Framebuffer& fb) {
    Image image = blank(Framebuffer::width, Framebuffer::height);
    const auto& pixels = fb.pixels();
    for (int y = 0; y < Framebuffer::height; ++y)
        for (int x = 0; x < Framebuffer::width; ++x)
            put_rgb(image, x, y, vga_palette[pixels[static_cast<std::size_t>(y * Framebuffer::width + x)] & 0x0F]);
    return image;
}

Image render_text_screen(const TextScreen& text) {
    Image image = blank(TextScreen::columns * 8, TextScreen::rows * 16);
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int col = 1; col <= TextScreen::columns; ++col) {
            const Cell& cell = text.at(col, row);
            const Rgb ink = vga_palette[cell.fg & 0x0F], paper = vga_palette[cell.bg & 0x0F];
            for (int r = 0; r < 16; ++r) {
                const std::uint8_t bits = text_glyph_row(cell.ch, r);
                for (int c = 0; c < 8; ++c)
                    put_rgb(image, (col - 1) * 8 + c, (row - 1) * 16 + r, (bits & (0x80 >> c)) ? ink : paper);
            }
        }
    }
    return image;
}

} // namespace screen
