// The scripted backend: keys from a key script on a virtual clock, and
// snapshots of the screen at points of its timeline.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "screen/console/run.h"
#include "screen/seam/backend.h"

namespace screen {

// A key script (the DVANAST_KEYS language) on a virtual clock, snapshots
// into dump_dir when it is not empty, the run's animation into the GIF
// file `animation` at its end when that is not empty (animation.h).
// Throws ScriptError for a script it cannot read. With `own_signals` (a
// program's run, not a test's) it takes the process's signals as a pipe
// run does: SIGINT is a Ctrl+Break too, an ending signal removes
// unfinished output files, a file over the size limit fails its write.
std::unique_ptr<Backend> make_scripted_backend(std::string_view script, const std::string& dump_dir,
                                               bool own_signals = false, const std::string& animation = {});

} // namespace screen
