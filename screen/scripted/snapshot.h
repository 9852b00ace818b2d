// Snapshots: pictures of the screens as files, for scripted runs. For a
// snapshot NAME the folder gets NAME.txt (the text screen as 25 lines of 80
// characters, UTF-8), NAME.colours (25 lines of 160 hexadecimal digits,
// foreground then background of each cell), NAME.json (time, mode, cursor,
// colours, and the exit status of the final one) and NAME.png (the
// framebuffer in graphics mode, else the text screen in the text font).
#pragma once

#include <optional>
#include <string>

#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"

namespace screen {

struct SnapshotMoment {
    long long time_ms = 0;
    std::optional<int> exit; // the final snapshot only
};

std::string snapshot_text(const TextScreen& text);
std::string snapshot_colours(const TextScreen& text);
std::string snapshot_json(const TextScreen& text, bool graphics, const SnapshotMoment& when);

// Writes the four files into `dir` (created when missing). `graphics` is the
// framebuffer when graphics is open, else null. Returns none when all went
// well, else the system's code and what failed, for one line on standard error.
struct SnapshotFailure {
    int code;
    std::string message;
};
std::optional<SnapshotFailure> write_snapshot(const std::string& dir, const std::string& name, const TextScreen& text,
                                              const Framebuffer* graphics, const SnapshotMoment& when);

} // namespace screen
