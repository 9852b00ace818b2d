// The end of every run, and the scripted run of a main block in this
// process that the tests use. Kept apart from entry.cpp so that a test binary
// does not need the real terminal.
#include "screen/backends.h"
#include "screen/run_block.h"

namespace screen {

namespace {
constexpr int status_break = 255;
constexpr int status_input_exhausted = 124;
} // namespace

int run_block(Console& con, const MainBlock& main_block, std::string& message) {
    int status = 0;
    try {
        main_block(con);
        con.check_break(); // a break noted at the very end still counts
    } catch (const BreakRequested&) {
        con.write_break_notice();
        status = status_break;
    } catch (const common::RunError& e) {
        con.write_run_error_notice(e);
        status = e.code;
    } catch (const InputExhausted& e) {
        message = e.message;
        status = status_input_exhausted;
    }
    con.finish(status);
    return status;
}

ScriptedRun run_scripted(const MainBlock& main_block, std::string_view script, const std::string& dump_dir) {
    auto con = std::make_unique<Console>(make_scripted_backend(script, dump_dir));
    ScriptedRun run;
    run.status = run_block(*con, main_block, run.message);
    run.text = con->text();
    run.graphics = con->graphics();
    run.graphics_open = con->in_graphics();
    run.time_ms = con->backend().now();
    return run;
}

} // namespace screen
