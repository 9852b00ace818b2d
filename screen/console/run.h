// Running one main block to its end on a Console: how every run ends,
// shared by the real entry (screen/entry) and the scripted runs of tests
// (screen/scripted/scripted_run.h), so that a test's run ends exactly as a
// real one does.
#pragma once

#include <functional>
#include <string>

#include "screen/console/console.h"

namespace screen {

using MainBlock = std::function<void(Console&)>;

// Runs the main block and ends the run: "^C" after a Ctrl+Break (255), the
// message of a run-time error (its code), nothing more when the keys ran out
// (124, with the line for standard error in `message`); then the backend's
// finish, whose failure to write (a snapshot, the printed screen) makes a
// status of 0 the failure's code and adds its line to `message`. Returns
// the exit status.
int run_block(Console& con, const MainBlock& main_block, std::string& message);

} // namespace screen
