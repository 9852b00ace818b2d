// The graphics screen scaled to the room a terminal has for it: nearest
// neighbour, by whole factors or fractional ones, larger or smaller, but
// keeping thin lines when it shrinks. A shrinking target pixel stands for
// the source pixels whose centres fall inside it; when its nearest source
// pixel is background (colour 0) and one of those pixels is not, it takes
// that colour (the most frequent of them, the one nearest its centre among
// equals), so a one-pixel line or a stroke of a digit is never dropped
// between two target pixels. An axis that grows is plain nearest
// neighbour. No colour is ever made up: every target pixel has the colour
// of a source pixel it stands for. Pure, no I/O.
#pragma once

#include "screen/pixels/picture.h"

namespace screen::pixels {

// `source` scaled to width x height; an empty picture when either is 0 or
// less, or the source is empty.
Picture scale_picture(const Picture& source, int width, int height);

// The largest width x height of the source's shape (4:3 for the graphics
// screen) that fits into room_width x room_height; {0, 0} when nothing fits.
struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
Size fit_size(int source_width, int source_height, int room_width, int room_height);

} // namespace screen::pixels
