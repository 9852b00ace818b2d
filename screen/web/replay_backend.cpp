// A key script's run on the page: the scripted backend does all of it (the
// virtual clock, the keys, the breaks, the end of the script), so the run
// is the very run of the scripted mode; this backend only shows its frames
// on the canvas, and at a speed above 0 keeps pace with its virtual clock
// on the page's clock. The page's own keys play no part.
#include <optional>

#include "screen/web/canvas_view.h"
#include "screen/web/page.h"
#include "screen/web/web_backends.h"

namespace screen::web {

namespace {

class ReplayBackend final : public Backend {
public:
    ReplayBackend(std::unique_ptr<Backend> scripted, double speed)
        : scripted_(std::move(scripted)), speed_(speed), origin_(now_ms()) {}

    StartScreen start_screen() override { return scripted_->start_screen(); }

    void present(const Frame& frame) override {
        canvas_.note(frame);
        scripted_->present(frame);
    }

    std::string poll_keys(Wait wait) override {
        std::string codes = scripted_->poll_keys(wait);
        keep_pace();
        return codes;
    }

    bool take_break() override { return scripted_->take_break(); }
    Nanos now() override { return scripted_->now(); }

    void sleep_until(Nanos deadline) override {
        scripted_->sleep_until(deadline);
        keep_pace();
    }

    common::TimeOfDay time_of_day() override { return scripted_->time_of_day(); }
    bool open_graphics() override { return scripted_->open_graphics(); }

    std::optional<OutputFailure> finish(const Frame& frame, int status) override {
        canvas_.note(frame);
        std::optional<OutputFailure> failed = scripted_->finish(frame, status);
        canvas_.show();
        return failed;
    }

private:
    // At a speed above 0: the frame shown, then a wait until the page's
    // clock has caught up with the virtual one.
    void keep_pace() {
        if (speed_ <= 0) return;
        canvas_.show();
        web::sleep_until(origin_ + page_ms(scripted_->now()) / speed_);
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
