// The entry of the programs without a screen (the two text file tools): runs
// the main block, reports a run-time error on standard output as
// "Runtime error NNN at SSSS:OOOO." and a line end, and returns the exit
// status. Running out of memory is run-time error 203, reported the same
// way. Ctrl+Break (SIGINT) ends the process at once with status 255, and
// every other signal whose default ends the process ends it as it would:
// each first removes the new file of an output not yet closed, so the
// previous file stays as it was.
#pragma once

#include <functional>

namespace common {

using PlainMainBlock = std::function<void()>;

// Runs `main_block`; returns 0, or the run-time error's code after its report.
int run_main(const PlainMainBlock& main_block);

} // namespace common
