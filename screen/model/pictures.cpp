// Pictures of the two screens. The graphics screen is copied pixel for
// pixel; the text screen is drawn with the text font, 8x16 pixels a cell,
// ink in the cell's foreground and paper in its background. No blinking, no
// cursor: a picture shows the cells only.
#include "screen/model/pictures.h"

#include "screen/model/fonts.h"
#include "screen/model/palette.h"

namespace screen {

IndexedImage index_framebuffer(const Framebuffer& fb) {
    IndexedImage image{Framebuffer::width, Framebuffer::height, {}};
    image.index.reserve(fb.pixels().size());
    for (const std::uint8_t p : fb.pixels()) image.index.push_back(p & 0x0F);
    return image;
}

IndexedImage index_text_screen(const TextScreen& text) {
    constexpr int width = TextScreen::columns * 8;
    IndexedImage image{width, TextScreen::rows * 16, {}};
    image.index.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int col = 1; col <= TextScreen::columns; ++col) {
            const Cell& cell = text.at(col, row);
            const std::uint8_t ink = cell.fg & 0x0F, paper = cell.bg & 0x0F;
            for (int r = 0; r < 16; ++r) {
                const std::uint8_t bits = text_glyph_row(cell.ch, r);
                std::uint8_t* out = &image.index[static_cast<std::size_t>(((row - 1) * 16 + r) * width + (col - 1) * 8)];
                for (int c = 0; c < 8; ++c) out[c] = (bits & (0x80 >> c)) ? ink : paper;
            }
        }
    }
    return image;
}

Image in_vga_colours(const IndexedImage& image) {
    Image out{image.width, image.height, {}};
    out.rgb.reserve(image.index.size() * 3);
    for (const std::uint8_t i : image.index) {
        const Rgb c = vga_palette[i & 0x0F];
        out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
    }
    return out;
}

Image render_framebuffer(const Framebuffer& fb) { return in_vga_colours(index_framebuffer(fb)); }

Image render_text_screen(const TextScreen& text) { return in_vga_colours(index_text_screen(text)); }

} // namespace screen
