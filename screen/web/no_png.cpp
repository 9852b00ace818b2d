// The page writes no PNG file: its key-script runs keep no snapshots (they
// have no dump folder), so the snapshot writer of screen/scripted, which
// the scripted backend links, never reaches this; were it to, the write
// fails as one that cannot be done here. (The PNG files of the machine's
// build are libpng's, which the web page's build has not.)
#include <cerrno>

#include "screen/scripted/png.h"

namespace screen {

bool write_png(const std::string&, const Image&) {
    errno = ENOSYS;
    return false;
}

} // namespace screen
