// The graphics screen model: 640 x 480 pixels of 16 colours, with the
// drawing operations the surveys' charts use. Drawing outside the screen is
// clipped quietly. The drawing colour is 15; fills use the colour of the
// last set_fill. Angles are whole degrees counter-clockwise from 3 o'clock
// (0 right, 90 up). Plain data, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace screen {

class Framebuffer {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr std::uint8_t drawing_colour = 15;

    Framebuffer();

    // The state open_graphics leaves: all black, fill solid in colour 15.
    void reset();
    void clear_graphics();                          // every pixel colour 0
    void set_fill(int pattern, int colour);         // pattern 1 (solid); colour for later fills
    void fill_bar(int x1, int y1, int x2, int y2);  // both corners inclusive, no outline
    // The sector from `start` counter-clockwise to `end`, filled, then its
    // arc and both radii drawn in the drawing colour.
    void fill_pie_slice(int x, int y, int start, int end, int radius);
    void draw_arc(int x, int y, int start, int end, int radius);
    void draw_line(int x1, int y1, int x2, int y2);
    // The built-in 8x8 font, top-left of the first character at (x, y);
    // pixels between the strokes are left unchanged.
    void draw_text_at(int x, int y, std::string_view text);

    std::uint8_t at(int x, int y) const; // 0 outside the screen
    void set_pixel(int x, int y, std::uint8_t colour); // clipped

    const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }

    // Grows whenever a pixel takes a new value and at every reset: a view
    // that remembers the version it showed knows whether there is anything
    // new to show. Writing the value a pixel holds changes nothing.
    std::uint64_t version() const { return version_; }

private:
    std::array<std::uint8_t, width * height> pixels_{};
    std::uint8_t fill_colour_ = 15;
    std::uint64_t version_ = 0;
};

} // namespace screen
