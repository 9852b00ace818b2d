// The end of every run.
#include "screen/console/run.h"

#include <new>

#include "common/interrupts.h"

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
    } catch (const common::Interrupted&) {
        // A Ctrl+Break that came while a file's open or read waited.
        con.write_break_notice();
        status = status_break;
    } catch (const common::RunError& e) {
        con.write_run_error_notice(e);
        status = e.code;
    } catch (const std::bad_alloc&) {
        const common::RunError e = common::out_of_memory_error();
        con.write_run_error_notice(e);
        status = e.code;
    } catch (const InputExhausted& e) {
        message = e.message;
        status = status_input_exhausted;
    }
    if (const std::optional<OutputFailure> failed = con.finish(status)) {
        if (status == 0) status = failed->code;
        message = message.empty() ? failed->message : message + "\n" + failed->message;
    }
    return status;
}

} // namespace screen
