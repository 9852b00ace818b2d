// The snapshot files written whole: the bytes go into a new file beside the
// name, which is then renamed over it, so a reader never finds half a
// picture and a link at the name is replaced, never followed (a link
// planted in a shared folder cannot make a run overwrite another file). A
// device or a FIFO at the name is written directly. Nothing is synced to
// the disk: snapshots are for looking at, not for keeping through a crash.
#pragma once

#include <string>
#include <string_view>

namespace screen {

// 0 when `path` now holds `bytes`, else the system's code of the failure
// (and no new file is left behind).
int write_whole_file(const std::string& path, std::string_view bytes);

} // namespace screen
