// Animated GIF files: the animations of scripted runs, and reading them back
// in tests. An animation is a screen of one size and a list of images, each
// a rectangle drawn over what the screen showed and the time it then stands.
// The colours are the 16 of the VGA palette, exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/model/palette.h"
#include "screen/model/pictures.h"

namespace screen {

struct GifImage {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // width * height: colours 0-15
    int centiseconds = 0;             // how long the screen then stands, 0-65535
};

// Played in a loop: the run again and again.
struct GifMovie {
    int width = 0, height = 0;
    std::vector<GifImage> images;
};

// The GIF file of a movie, in memory; none when it cannot be encoded (no
// image, an image outside the screen, a colour or a time out of range).
std::optional<std::string> encode_gif(const GifMovie& movie);

// A GIF file read back, its images as the file holds them, with the
// palette the file gives its colours; none when it cannot be read.
struct GifRead {
    GifMovie movie;
    std::vector<Rgb> palette;
};
std::optional<GifRead> read_gif(const std::string& path);

// Draws an image over `screen` (of the movie's size), as a player does.
void draw_gif_image(IndexedImage& screen, const GifImage& image);

} // namespace screen
