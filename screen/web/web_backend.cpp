// The web page's backend: the screen on the page's canvas, keys from the
// page's keyboard and buttons, the page's clock.
//
// A present only notes the frame; the picture is drawn when the program is
// about to give the browser its thread (a wait, a turn, the end), since the
// browser shows nothing before that anyway. Every wait is a Promise that a
// key, a break or one timer to the absolute deadline settles, so a program
// waiting for a key runs no code at all; a loop that draws and only looks
// for keys gets a turn of the browser about every frame, so that its
// picture shows and its keys arrive.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "screen/scripted/script.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/web/canvas_view.h"
#include "screen/web/page.h"
#include "screen/web/web_backends.h"

namespace screen::web {

namespace {

// A loop that draws and only looks for keys gets a turn of the browser about
// once a frame.
constexpr double turn_every_ms = 16;
constexpr double forever = std::numeric_limits<double>::infinity();

// A key's token as the codes the key script language gives it; a token it
// does not know is no key.
std::string codes_of(const std::string& token) {
    std::string codes;
    try {
        for (const ScriptEvent& e : parse_script(token).events)
            if (e.kind == ScriptEvent::Kind::keys) codes += e.codes;
    } catch (const ScriptError&) {
    }
    return codes;
}

class WebBackend final : public Backend {
public:
    WebBackend() : origin_(now_ms()), last_turn_(origin_) {}

    void present(const Frame& frame) override { canvas_.note(frame); }

    std::string poll_keys(Wait wait) override {
        std::string codes = arrived();
        if (codes.empty() && !break_waiting_) {
            const Nanos t = now();
            const std::optional<Nanos> deadline = wait.deadline(t);
            if (deadline && *deadline <= t) {
                // A look: the browser gets its turn now and then.
                if (now_ms() - last_turn_ >= turn_every_ms) {
                    canvas_.show();
                    give_turn();
                    last_turn_ = now_ms();
                }
            } else {
                wait_until(deadline ? origin_ + page_ms(*deadline) : forever);
            }
            codes += arrived();
        }
        return codes;
    }

    bool take_break() override {
        const bool b = break_waiting_ || web::take_break();
        break_waiting_ = false;
        return b;
    }

    Nanos now() override { return run_nanos(now_ms() - origin_); }

    void sleep_until(Nanos deadline) override {
        canvas_.show();
        web::sleep_until(origin_ + page_ms(deadline));
        last_turn_ = now_ms();
    }

    common::TimeOfDay time_of_day() override { return web::time_of_day(); }
    bool open_graphics() override { return true; } // the canvas shows it
    // The canvas is all it writes, and that cannot fail.
    std::optional<OutputFailure> finish(const Frame& frame, int) override {
        canvas_.note(frame);
        canvas_.show();
        return std::nullopt;
    }

private:
    // The codes of the keys that came; a break that came is kept for take_break.
    std::string arrived() {
        std::string codes;
        for (const std::string& token : take_keys()) codes += codes_of(token);
        if (web::take_break()) break_waiting_ = true;
        return codes;
    }

    void wait_until(double deadline_ms) {
        canvas_.show();
        wait_for_input(deadline_ms);
        last_turn_ = now_ms();
    }

    double origin_;
    double last_turn_;
    bool break_waiting_ = false;
    CanvasView canvas_;
};

} // namespace

std::unique_ptr<Backend> make_web_backend() { return std::make_unique<WebBackend>(); }

} // namespace screen::web
