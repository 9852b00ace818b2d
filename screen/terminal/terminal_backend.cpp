// The terminal backend (terminal_backend.h): the answers to the terminal's
// questions (answers.h), its keys (screen/keys), the picture in it
// (picture.h) and the program's clock, held while the terminal is too
// small (hold.h): one of each, tied to the seam.
#include "screen/terminal/terminal_backend.h"

#include <limits>
#include <optional>
#include <string>

#include "screen/core/clock.h"
#include "screen/keys/key_reader.h"
#include "screen/process/signals.h"
#include "screen/terminal/answers.h"
#include "screen/terminal/hold.h"
#include "screen/terminal/judge.h"
#include "screen/terminal/picture.h"
#include "screen/terminal/terminal_modes.h"

namespace screen {

namespace {

class TerminalBackend final : public Backend {
public:
    TerminalBackend(int in_fd, int out_fd, const core::Settings& settings, GraphicsViews views)
        : in_fd_(in_fd), out_fd_(out_fd), settings_(settings), views_(std::move(views)),
          size_(terminal_modes::measure(in_fd, out_fd)), asked_at_(size_),
          reader_(in_fd, clock_, false, "the terminal closed"), answers_(settings_, views_.terminal_pixels != nullptr),
          picture_(out_fd, judge_terminal(settings_, answers_.answers(), asked_at_, size_)) {
        hold_.set(!picture_.room(), clock_.now());
        terminal_modes::enter(in_fd_, out_fd_, terminal_modes::put_back_bytes(picture_.traits().linux_console));
        picture_.begin(answers_.questions());
        answers_.asked(clock_.now());
    }
    ~TerminalBackend() override {
        if (!finished_) terminal_modes::leave(true);
    }
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const Frame& frame) override {
        if (first_present_) await_answers(clock_.now() + TerminalAnswers::first_wait);
        first_present_ = false;
        take_events();
        picture_.show(frame);
    }

    std::string poll_keys(Wait wait) override {
        const std::optional<Nanos> deadline = wait.deadline(now());
        if (!reader_.keys_waiting()) {
            reader_.wait_for_key([this, deadline]() -> std::optional<Nanos> {
                take_all();
                return deadline ? hold_.real_time(*deadline, clock_.now()) : std::nullopt;
            }, picture_.window());
        }
        return reader_.take_keys();
    }

    Nanos now() override { return hold_.program_time(clock_.now()); }

    // Toward the same deadline whatever signals come. The terminal is read
    // while the program is held (for the resize that ends the hold; a
    // Ctrl+Break ends it too) and while its answers may still come.
    void sleep_until(Nanos deadline) override {
        for (;;) {
            reader_.read_until([this, deadline]() -> std::optional<Nanos> {
                take_all();
                if (!hold_.on()) return answers_.wait_end(*hold_.real_time(deadline, clock_.now()));
                return reader_.break_arrived() || reader_.ended() ? std::optional<Nanos>(KeyReader::at_once) : std::nullopt;
            });
            if (hold_.on()) return;
            const Nanos real = *hold_.real_time(deadline, clock_.now());
            if (clock_.now() >= real) return;
            const bool slept = clock_.sleep_until(real, [this] {
                take_events();
                return !hold_.on();
            });
            if (slept) return;
        }
    }

    common::TimeOfDay time_of_day() override { return core::local_time_of_day(); }
    bool take_break() override { return reader_.take_break(); }

    // A window where a display opens one, else the terminal's pixels, once
    // its answers tell whether it has sixels and the size of its cell.
    bool open_graphics() override {
        std::unique_ptr<GraphicsView> view;
        if (!picture_.has_view() && views_.window) view = views_.window(settings_);
        if (!picture_.has_view() && !view && views_.terminal_pixels) {
            await_answers();
            view = views_.terminal_pixels(settings_, picture_);
        }
        if (view) picture_.open(std::move(view));
        return picture_.has_view();
    }

    // Answers yet to come would reach the shell as typed input: they are
    // awaited (a second from the start at most).
    std::optional<OutputFailure> finish(const Frame& frame, int) override {
        take_events();
        picture_.finish(frame);
        await_answers();
        terminal_modes::leave(false);
        finished_ = true;
        return std::nullopt; // a terminal that cannot be written to is gone: no one to tell
    }

private:
    // A resize, or the return from a stop: measured again, and the notice
    // or the whole picture shown anew.
    void take_events() {
        const bool resized = process::signals::take_resize(), continued = process::signals::take_continued();
        if (!resized && !continued) return;
        size_ = terminal_modes::measure(in_fd_, out_fd_, size_);
        judge();
        hold_.set(!picture_.room(), clock_.now());
        if (hold_.on()) picture_.show_notice();
        else picture_.redraw(continued);
    }
    // The answers among the keys: one after the first present draws what
    // is on show again in what the terminal turned out to have.
    void take_answers() {
        if (!answers_.take(reader_.take_replies())) return;
        judge();
        picture_.refresh();
    }
    // At every turn of a wait.
    void take_all() {
        take_events();
        take_answers();
    }
    void judge() { picture_.set_traits(judge_terminal(settings_, answers_.answers(), asked_at_, size_)); }
    // Reads until the answers are in or `until` (real time) passes, the
    // patience's end at the latest; keys that come are kept.
    void await_answers(Nanos until = std::numeric_limits<Nanos>::max()) {
        reader_.read_until([this, until] {
            take_answers();
            return std::optional<Nanos>(answers_.wait_end(until));
        });
    }

    int in_fd_, out_fd_;
    core::Settings settings_;
    GraphicsViews views_;
    MeasuredSize size_, asked_at_; // now, and when the questions were written
    core::RealClock clock_;
    KeyReader reader_;
    TerminalAnswers answers_;
    TerminalPicture picture_;
    Hold hold_;
    bool first_present_ = true, finished_ = false;
};

} // namespace

std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd, const core::Settings& settings,
                                               GraphicsViews views) {
    return std::make_unique<TerminalBackend>(in_fd, out_fd, settings, std::move(views));
}

} // namespace screen
