// The web page's build makes no GIF file: its key-script runs write no
// animation (nothing there sets one), so the animation never asks for one;
// were it to, the movie cannot be encoded and the run's end says so. (The
// GIF files of the machine's build are giflib's, in gif.cpp, which the web
// page's build has not.)
#include "screen/scripted/gif.h"

namespace screen {

std::optional<std::string> encode_gif(const GifMovie&) { return std::nullopt; }

} // namespace screen
