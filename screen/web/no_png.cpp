// The page makes no PNG file: its key-script runs keep no snapshots (they
// have no dump folder), so the snapshot writer of screen/scripted, which
// the scripted backend links, never asks for one; were it to, the picture
// cannot be encoded here and the snapshot says so. (The PNG files of the
// machine's build are libpng's, which the web page's build has not.)
#include "screen/scripted/png.h"

namespace screen {

std::optional<std::string> encode_png(const Image&) { return std::nullopt; }

} // namespace screen
