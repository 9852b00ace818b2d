// The terminal backend (terminal_backend.h): the answers to the terminal's
// questions (answers.h), its keys (screen/keys), the picture in it
// (picture.h) and the program's clock, held while the terminal is too
// small (hold.h): one of each, tied to the seam.
#include "screen/terminal/terminal_backend.h"

#include <termios.h>

#include <limits>
#include <new>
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
          size_(terminal_modes::measure(in_fd, out_fd)), asked_at_(size_), terminfo_(read_terminfo(settings_)),
          reader_(in_fd, clock_, false, "the terminal closed"),
          answers_(settings_, views_.terminal_pixels != nullptr, palette_worth_asking(settings_, terminfo_, size_)),
          picture_(out_fd, judge_terminal(settings_, terminfo_, answers_.answers(), asked_at_, size_)),
          hold_(core::ClockRate{settings_.clock_rate}) {
        hold_.set(!picture_.room(), clock_.now());
        const auto typed = terminal_modes::enter(in_fd_, out_fd_, terminal_modes::put_back_bytes(picture_.traits().linux_console));
        if (typed && typed->enter_as_line_feed) reader_.typed_before(typed->bytes);
        picture_.begin(answers_.questions());
        answers_.asked(clock_.now());
    }
    ~TerminalBackend() override {
        if (!finished_) terminal_modes::leave(true);
    }
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // At once, in what is known so far: the first too, in what the
    // environment says, drawn again when the answers tell more.
    void present(const Frame& frame) override {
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
    // A Ctrl+Break discards the keys waiting, those still in the terminal too.
    bool take_break() override {
        if (!reader_.take_break()) return false;
        tcflush(in_fd_, TCIFLUSH);
        return true;
    }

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
    // awaited as long as this terminal's answers are worth waiting for. The
    // terminal's own 16 colours come back last, the last picture drawn
    // first in the 256-colour nearest, so that it stays near VGA's colours.
    std::optional<OutputFailure> finish(const Frame& frame, int) override {
        take_events();
        if (picture_.traits().vga_palette) {
            TerminalTraits kept = picture_.traits();
            kept.vga_palette = false;
            kept.colours = ColourDepth::palette256;
            picture_.set_traits(kept);
        }
        try {
            picture_.finish(frame);
        } catch (const std::bad_alloc&) {
            // No memory for the last picture: the text screen, which says
            // so (run-time error 203), is the last one.
            picture_.close();
            picture_.finish(frame);
        }
        finishing_ = true; // what still comes is taken, and draws nothing after the last picture
        await_answers();
        if (!palette_put_back_.empty()) give_palette_back();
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
        // The stop gave the terminal its own colours back.
        if (continued && !palette_put_back_.empty()) picture_.write(vga_palette_setting());
        judge();
        hold_.set(!picture_.room(), clock_.now());
        if (hold_.on()) picture_.show_notice();
        else picture_.redraw(continued);
    }
    // The answers among the keys: one after the first present draws what
    // is on show again in what the terminal turned out to have.
    void take_answers() {
        if (!answers_.take(reader_.take_replies(), clock_.now()) || finishing_) return;
        judge();
        if (answers_.closed()) settle_palette();
        picture_.refresh();
    }
    // Once the start's answers are in, the terminal's 16 colours set to
    // VGA's where that is worth it, put back on every way out from then on,
    // and read back; once read back, put back at once where the terminal
    // did not take them (Zutty ignores them, Konsole too).
    void settle_palette() {
        const Answers& a = answers_.answers();
        if (!a.palette_checked && palette_put_back_.empty() && palette_worth_setting(picture_.traits(), a)) {
            palette_put_back_ = palette_put_back(a);
            process::signals::set_extra_put_back(palette_put_back_);
            picture_.write(vga_palette_setting() + answers_.check_palette(clock_.now()));
        } else if (a.palette_checked && !picture_.traits().vga_palette && !palette_put_back_.empty()) {
            give_palette_back();
        }
    }
    void give_palette_back() {
        picture_.write(palette_put_back_);
        palette_put_back_.clear();
        process::signals::set_extra_put_back({});
    }
    // The terminal's 16 colours are worth asking for where what is known
    // before any answer leaves them the best there may be.
    static bool palette_worth_asking(const core::Settings& settings, const TermInfo& terminfo, const MeasuredSize& size) {
        const TerminalTraits t = judge_terminal(settings, terminfo, Answers{}, size, size);
        return !t.linux_console && (t.colours == ColourDepth::ansi16 || t.colours == ColourDepth::palette256);
    }
    // At every turn of a wait.
    void take_all() {
        take_events();
        take_answers();
    }
    void judge() { picture_.set_traits(judge_terminal(settings_, terminfo_, answers_.answers(), asked_at_, size_)); }
    // Reads until the answers are in or `until` (real time) passes, the
    // end of the time they are worth waiting for at the latest; keys that
    // come are kept.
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
    TermInfo terminfo_;
    core::RealClock clock_;
    KeyReader reader_;
    TerminalAnswers answers_;
    TerminalPicture picture_;
    Hold hold_;
    std::string palette_put_back_; // the terminal's own 16 colours, while VGA's are set
    bool finishing_ = false, finished_ = false;
};

} // namespace

std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd, const core::Settings& settings,
                                               GraphicsViews views) {
    return std::make_unique<TerminalBackend>(in_fd, out_fd, settings, std::move(views));
}

} // namespace screen
