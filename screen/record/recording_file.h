// A recording of a live run in the file DVANAST_RECORD names, written as
// the run goes and whole at every way out (screen/process/growing_file.h):
// after the run's end, a run-time error, a Ctrl+Break or an ending signal,
// the file holds everything recorded up to it, and before that the
// previous file stays. A device or a FIFO at the name (or at the end of a
// link there) gets the script directly, at the end.
#pragma once

#include <memory>
#include <string>

#include "screen/record/recording_backend.h"

namespace screen {

// Throws ScriptError (screen/console/run.h) when no file can be made there.
std::unique_ptr<RecordingSink> make_recording_file(const std::string& path);

} // namespace screen
