// Running one main block to its end on a Console: shared by run_program
// (entry.cpp) and run_scripted (scripted_run.cpp), so that a test's run ends
// exactly as a real one does.
#pragma once

#include <string>

#include "screen/entry.h"

namespace screen {

// Runs the main block and ends the run: "^C" after a Ctrl+Break (255), the
// message of a run-time error (its code), nothing more when the keys ran out
// (124, with the line for standard error in `message`); then the backend's
// finish. Returns the exit status.
int run_block(Console& con, const MainBlock& main_block, std::string& message);

} // namespace screen
