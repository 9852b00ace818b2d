// The web page's backend: the screen on the page's canvas, keys from the
// page's keyboard and buttons, the page's clock.
//
// A present only notes what changed; the picture is drawn when the program
// is about to give the browser its thread (a wait, a turn, the end), since
// the browser shows nothing before that anyway. A busy loop that draws
// without waiting still gets a turn of the browser every frame's time.
// Every wait is a Promise that a key, a break or one timer to the absolute
// deadline settles: an idle page runs no code at all.
#include "screen/web/web_backends.h"

#include <limits>
#include <string>
#include <vector>

#include "screen/backends.h"
#include "screen/script.h"
#include "screen/web/canvas_view.h"
#include "screen/web/page.h"

namespace screen::web {

namespace {

constexpr double turn_every_ms = 16; // a busy loop's turn of the browser, about once a frame
constexpr double forever = std::numeric_limits<double>::infinity();

class WebBackend final : public Backend {
public:
    WebBackend() : origin_(now_ms()), last_turn_(origin_) {}

    void present(TextScreen& text, Framebuffer* graphics) override {
        canvas_.note(text, graphics);
        text.mark_presented();
        if (graphics) graphics->mark_presented();
    }

    void poll_input(Keyboard& keys, Millis wait) override {
        Input input = arrived();
        if (input.empty() && wait != 0) {
            show();
            wait_for_input(wait == wait_forever ? forever : origin_ + static_cast<double>(now() + wait));
            last_turn_ = now_ms();
            input = arrived();
        } else if (now_ms() - last_turn_ >= turn_every_ms) {
            show();
            give_turn();
            last_turn_ = now_ms();
            input.add(arrived());
        }
        for (const std::string& token : input.keys) push_codes(keys, token);
        if (input.ctrl_break) keys.note_break();
    }

    Millis now() override { return static_cast<Millis>(now_ms() - origin_); }

    void sleep_until(Millis deadline) override {
        show();
        web::sleep_until(origin_ + static_cast<double>(deadline));
        last_turn_ = now_ms();
    }

    common::TimeOfDay time_of_day() override { return web::time_of_day(); }
    bool take_break() override { return web::take_break(); }
    bool open_graphics() override { return true; }

    void finish(TextScreen& text, Framebuffer* graphics, int) override {
        present(text, graphics);
        show();
    }

private:
    struct Input {
        std::vector<std::string> keys;
        bool ctrl_break = false;
        bool empty() const { return keys.empty() && !ctrl_break; }
        void add(Input more) {
            keys.insert(keys.end(), more.keys.begin(), more.keys.end());
            ctrl_break = ctrl_break || more.ctrl_break;
        }
    };
    static Input arrived() { return Input{take_keys(), web::take_break()}; }

    // A key's token as the codes the key script language gives it; a token
    // it does not know is no key.
    static void push_codes(Keyboard& keys, const std::string& token) {
        try {
            for (const ScriptEvent& e : parse_script(token).events)
                if (e.kind == ScriptEvent::Kind::keys)
                    for (char c : e.codes) keys.push_code(static_cast<std::uint8_t>(c));
        } catch (const ScriptError&) {
        }
    }

    void show() { canvas_.show(); }

    double origin_;
    double last_turn_;
    CanvasView canvas_;
};

} // namespace

std::unique_ptr<Backend> make_web_backend() { return std::make_unique<WebBackend>(); }

} // namespace screen::web
