// The text on the graphics screen (a chart's title, the numbers over its
// bars, a legend's areas), found by the exact 8x8 glyphs of our own font,
// so that a picture drawn in symbols can write it as the terminal's own
// characters: digits a few dots high cannot be read in any symbols. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/pixels/picture.h"

namespace screen::pixels {

// A run of glyphs on one line: where its first glyph's top left is, its
// characters (single blanks between words kept), its colour and the
// colour of the pixels around its strokes.
struct Label {
    int x = 0, y = 0;
    std::string text;
    std::uint8_t colour = 15, background = 0;
    friend bool operator==(const Label&, const Label&) = default;
};

// The labels of `picture`, top to bottom, left to right. Only letters and
// digits are looked for: a small glyph such as '.' or '-' also matches a
// piece of line art or of another glyph.
std::vector<Label> find_labels(const Picture& picture);

// `picture` with the labels' strokes painted in their backgrounds.
Picture without_labels(Picture picture, const std::vector<Label>& labels);

} // namespace screen::pixels
