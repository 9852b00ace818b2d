// The entry of every program with a screen in the web page's build, in
// place of screen/entry's: the page's backend, or, when the page's address
// holds a key script (#keys=...), the scripted backend on its virtual clock
// with its frames on the canvas. The run ends as on the machine
// (run_block); the page learns the exit status and the run-time error's
// report or the script's line.
#include <string>

#include "common/run_error.h"
#include "screen/entry/entry.h"
#include "screen/entry/graphics_views.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/web/page.h"
#include "screen/web/web_backends.h"

namespace screen {

namespace {
constexpr int status_bad_script = 2;
} // namespace

// The page shows the graphics screen on its canvas: it needs no view of a
// terminal's.
GraphicsViews graphics_views() { return {}; }

int run_program(const MainBlock& main_block, const GraphicsViews&) {
    std::unique_ptr<Backend> backend;
    try {
        const std::string script = web::key_script();
        if (script.empty())
            backend = web::make_web_backend();
        else
            backend = web::make_replay_backend(make_scripted_backend(script, ""), web::replay_speed());
    } catch (const ScriptError& e) {
        web::report_end(status_bad_script, e.message);
        return status_bad_script;
    }
    Console con(std::move(backend));
    // The report is written on the screen; the page shows it beside the
    // canvas too, so it is kept on its way out.
    std::string report;
    const MainBlock watched = [&](Console& c) {
        try {
            main_block(c);
        } catch (const common::RunError& e) {
            report = common::run_error_message(e);
            throw;
        }
    };
    std::string message;
    const int status = run_block(con, watched, message);
    web::report_end(status, message.empty() ? report : message);
    return status;
}

} // namespace screen
