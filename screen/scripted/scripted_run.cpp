/*
 * Runs a main block on a Console over a scripted backend, then copies the status, screens and
 * clock into the result before that Console is destroyed.
 */
#include "screen/scripted/scripted_run.h"

#include <memory>

#include "screen/scripted/scripted_backend.h"

namespace screen {

ScriptedRun run_scripted(const MainBlock& main_block, std::string_view script, const std::string& dump_dir,
                         const std::string& animation) {
    // With false, the backend leaves this process's signal handling alone.
    auto con = std::make_unique<Console>(make_scripted_backend(script, dump_dir, false, animation));
    ScriptedRun run;
    run.status = run_block(*con, main_block, run.message);
    run.text = con->text();
    run.graphics = con->graphics();
    run.graphics_open = con->in_graphics();
    run.time_ms = con->now() / nanos_per_ms;
    return run;
}

} // namespace screen
