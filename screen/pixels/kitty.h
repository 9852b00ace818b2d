// The graphics screen as an image of kitty's graphics protocol: exactly
// the picture's pixels in the VGA colours, so that kitty shows them one
// for one, unscaled and unsmoothed (it stretches an image only to cells it
// is asked to fill, and none are named here). The pixels go as RGB,
// deflated and in base64, in chunks of at most 4096 bytes; the image is
// placed at the cursor, which stays, and kitty sends no reply. Pure.
#pragma once

#include <string>

#include "screen/pixels/picture.h"

namespace screen::pixels {

// The bytes that show `picture` at the cursor; empty for an empty picture.
std::string encode_kitty(const Picture& picture);

} // namespace screen::pixels
