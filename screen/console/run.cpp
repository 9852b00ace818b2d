// The end of every run.
#include "screen/console/run.h"

#include <new>

#include "common/interrupts.h"
#include "common/run_error.h"

namespace screen {

namespace {
constexpr int status_break = 255;
constexpr int status_input_exhausted = 124;
constexpr int status_bad_script = 2;
} // namespace

int run_block(Console& con, const MainBlock& main_block, std::string& message) {
    int status = 0;
    try {
        main_block(con);
        con.check_break(); // a break noted at the very end still counts
    } catch (const BreakRequested&) {
        con.write_break_notice();
        status = status_break;
    } catch (const common::Interrupted&) {
        // A Ctrl+Break that came while a file's open or read waited.
        con.write_break_notice();
        status = status_break;
    } catch (const common::RunError& e) {
        con.write_run_error_notice(e);
        status = e.code;
    } catch (const std::bad_alloc&) {
        const common::RunError e = common::out_of_memory_error();
        status = e.code;
        try {
            con.write_run_error_notice(e);
        } catch (const std::bad_alloc&) {
            // Not even the report's line: the status says it.
        }
    } catch (const InputExhausted& e) {
        message = e.message;
        status = status_input_exhausted;
    }
    try {
        if (const std::optional<OutputFailure> failed = con.finish(status)) {
            if (status == 0) status = failed->code;
            message = message.empty() ? failed->message : message + "\n" + failed->message;
        }
    } catch (const std::bad_alloc&) {
        // No memory for the end's picture either: the run ends as out of
        // memory, and the backend gives the terminal back as it goes.
        if (status == 0) status = common::out_of_memory_error().code;
    }
    return status;
}

int run_to_end(const std::function<std::unique_ptr<Backend>()>& make_backend, const MainBlock& main_block,
               const std::function<void(const RunEnd&)>& tell) {
    std::unique_ptr<Backend> backend;
    try {
        backend = make_backend();
    } catch (const ScriptError& e) {
        tell(RunEnd{status_bad_script, e.message, ""});
        return status_bad_script;
    }
    Console con(std::move(backend));
    RunEnd end;
    // The report is written on the screen; it is kept on its way out for
    // an entry that shows it beside the screen too.
    const MainBlock watched = [&](Console& c) {
        try {
            main_block(c);
        } catch (const common::RunError& e) {
            end.error_report = common::run_error_message(e);
            throw;
        }
    };
    end.status = run_block(con, watched, end.message);
    tell(end);
    return end.status;
}

} // namespace screen
