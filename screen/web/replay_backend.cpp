// A key script's run on the page: the scripted backend does all of it (the
// virtual clock, the keys, the breaks, the end of the script), so the run
// is the very run of the scripted mode; this backend only shows its frames
// on the canvas, and at a speed above 0 keeps pace with its virtual clock
// on the page's clock. The page's own keys play no part.
#include "screen/web/web_backends.h"

#include "screen/web/canvas_view.h"
#include "screen/web/page.h"

namespace screen::web {

namespace {

class ReplayBackend final : public Backend {
public:
    ReplayBackend(std::unique_ptr<Backend> scripted, double speed)
        : scripted_(std::move(scripted)), speed_(speed), origin_(now_ms()) {}

    void start(TextScreen& text) override { scripted_->start(text); }

    void present(TextScreen& text, Framebuffer* graphics) override {
        canvas_.note(text, graphics);
        scripted_->present(text, graphics);
    }

    void poll_input(Keyboard& keys, Millis wait) override {
        scripted_->poll_input(keys, wait);
        keep_pace();
    }

    Millis now() override { return scripted_->now(); }

    void sleep_until(Millis deadline) override {
        scripted_->sleep_until(deadline);
        keep_pace();
    }

    common::TimeOfDay time_of_day() override { return scripted_->time_of_day(); }
    bool take_break() override { return scripted_->take_break(); }
    bool open_graphics() override { return scripted_->open_graphics(); }

    void finish(TextScreen& text, Framebuffer* graphics, int status) override {
        canvas_.note(text, graphics);
        scripted_->finish(text, graphics, status);
        canvas_.show();
    }

private:
    // At a speed above 0: the frame shown, then a wait until the page's
    // clock has caught up with the virtual one.
    void keep_pace() {
        if (speed_ <= 0) return;
        canvas_.show();
        web::sleep_until(origin_ + static_cast<double>(scripted_->now()) / speed_);
    }

    std::unique_ptr<Backend> scripted_;
    double speed_;
    double origin_;
    CanvasView canvas_;
};

} // namespace

std::unique_ptr<Backend> make_replay_backend(std::unique_ptr<Backend> scripted, double speed) {
    return std::make_unique<ReplayBackend>(std::move(scripted), speed);
}

} // namespace screen::web
