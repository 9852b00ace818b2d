// The entry of every program with a screen in the web page's build, in
// place of screen/entry's: the page's backend, recorded for the page to
// share, or, when the page's address holds a key script (#keys=...), the
// scripted backend on its virtual clock with its frames on the canvas. The
// run ends as on the machine (run_to_end); the page learns the exit status
// and the run-time error's report or the script's line.
#include <optional>
#include <string>

#include "screen/entry/entry.h"
#include "screen/entry/graphics_views.h"
#include "screen/record/recording_backend.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/web/page.h"
#include "screen/web/web_backends.h"

namespace screen {

// The page shows the graphics screen on its canvas: it needs no view of a
// terminal's.
GraphicsViews graphics_views() { return {}; }

namespace {

// A live run's recording goes to the page, which offers its replay address.
class PageRecording final : public RecordingSink {
public:
    void grew(std::string_view script, std::size_t kept) override { web::recorded(kept, script.substr(kept)); }
    std::optional<OutputFailure> finish(std::string_view) override { return std::nullopt; }
};

} // namespace

// The page learns the status, and the script's line or the run-time
// error's report, which it shows beside the canvas too.
int run_program(const MainBlock& main_block, const GraphicsViews&) {
    const auto make = []() -> std::unique_ptr<Backend> {
        const std::string script = web::key_script();
        if (script.empty())
            return make_recording_backend(web::make_web_backend(), std::make_unique<PageRecording>(), web::program_name());
        return web::make_replay_backend(make_scripted_backend(script, ""), web::replay_speed());
    };
    return run_to_end(make, main_block, [](const RunEnd& end) {
        web::report_end(end.status, end.message.empty() ? end.error_report : end.message);
    });
}

} // namespace screen
