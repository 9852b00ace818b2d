// The web page's build makes no PNG file: its key-script runs keep no
// snapshots (they have no dump folder), so the snapshot writer never asks
// for one; were it to, the picture cannot be encoded and the snapshot says
// so. (The PNG files of the machine's build are libpng's, in png.cpp, which
// the web page's build has not.)
#include "screen/scripted/png.h"

namespace screen {

std::optional<std::string> encode_png(const Image&) { return std::nullopt; }

} // namespace screen
