// The end of every run.
#include "screen/console/run.h"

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

} // namespace screen
