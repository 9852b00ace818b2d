// Running one main block to its end on a Console: how every run ends,
// shared by the program entries (screen/entry, and the web page's
// screen/web) and the scripted runs of tests (screen/scripted/scripted_run.h),
// so that a run ends the same way wherever it runs. What an entry adds is
// only the backend it makes, and where it tells the end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screen/console/console.h"

namespace screen {

using MainBlock = std::function<void(Console&)>;

// A key script that cannot be read or holds a mistake: the backend cannot
// be made, and the run ends before it starts with status 2 and this line.
struct ScriptError {
    std::string message;
};

// Runs the main block and ends the run: "^C" after a Ctrl+Break (255), the
// message of a run-time error (its code), nothing more when the keys ran out
// (124, with the line for standard error in `message`); then the backend's
// finish, whose failure to write (a snapshot, the printed screen) makes a
// status of 0 the failure's code and adds its line to `message`. Returns
// the exit status.
int run_block(Console& con, const MainBlock& main_block, std::string& message);

// How a run ended.
struct RunEnd {
    int status = 0;
    std::string message;      // for standard error, a line each; "" when none
    std::string error_report; // the run-time error's report as the screen shows it; "" when none
};

// The one end of every program's run: makes the backend (a ScriptError
// ends the run at once), runs the main block on a Console over it as
// run_block does, and hands how it ended to `tell` while the backend still
// stands (its signal handlers in place). Returns the exit status.
int run_to_end(const std::function<std::unique_ptr<Backend>()>& make_backend, const MainBlock& main_block,
               const std::function<void(const RunEnd&)>& tell);

} // namespace screen
