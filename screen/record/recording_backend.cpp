// The recording backend (recording_backend.h): the live backend does the
// run; this one keeps the mirror clock, hands keys and breaks over at
// points the script can say, and writes each as a line of the script.
#include "screen/record/recording_backend.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "screen/core/clock.h"
#include "screen/scripted/script.h"
#include "screen/scripted/virtual_clock.h"

namespace screen {

namespace {

std::string start_setting(const StartScreen& s) {
    return "start " + std::to_string(s.fg) + " " + std::to_string(s.bg) + " " + std::to_string(s.column) + " " +
           std::to_string(s.row) + "\n";
}

std::string clock_setting(const common::TimeOfDay& t) {
    char text[32];
    std::snprintf(text, sizeof text, "clock %02d:%02d:%02d.%02d\n", t.hour % 100, t.minute % 100, t.second % 100,
                  t.hundredths % 100);
    return text;
}

class RecordingBackend final : public Backend {
public:
    RecordingBackend(std::unique_ptr<Backend> live, std::unique_ptr<RecordingSink> sink, std::string_view program)
        : live_(std::move(live)), sink_(std::move(sink)), start_(live_->start_screen()),
          start_time_(live_->time_of_day()), clock_(start_time_),
          first_line_("# " + std::string(program) + ", a live run recorded: DVANAST_KEYS=FILE " +
                      std::string(program) + " replays it\n") {
        script_ = header();
        header_size_ = script_.size();
        sink_->grew(script_, 0);
    }
    RecordingBackend(const RecordingBackend&) = delete;
    RecordingBackend& operator=(const RecordingBackend&) = delete;

    StartScreen start_screen() override { return start_; }

    void present(const Frame& frame) override { live_->present(frame); }

    std::string poll_keys(Wait wait) override {
        // Any wait for input ends a run of paced pauses, as in the Console.
        if (wait.kind != Wait::Kind::look) pacer_.interrupt();
        // With something held back, the program gets it now, without a wait.
        const bool holding = !held_.empty() || break_held_;
        const Nanos before = live_->now();
        std::string codes = held_ + live_->poll_keys(holding ? Wait::look() : wait);
        held_.clear();
        if (const std::optional<Millis> span = VirtualClock::poll_span(wait))
            clock_.move_to(clock_.now() + *span);
        else
            clock_.move_to(clock_.now() + std::max<Millis>(1, (live_->now() - before) / nanos_per_ms));
        if (!codes.empty() && clock_.now() == last_poll_) std::swap(held_, codes);
        if (!codes.empty()) event(key_tokens(codes));
        last_poll_ = clock_.now();
        return codes;
    }

    bool take_break() override {
        if (live_->take_break()) break_held_ = true;
        const bool clock_moved = clock_.now() != last_break_look_;
        last_break_look_ = clock_.now();
        if (!break_held_ || !clock_moved) return false;
        break_held_ = false;
        event("Break");
        return true;
    }

    Nanos now() override { return clock_.now_nanos(); }

    // The live backend sleeps as long, to the deadline the pacing rule
    // gives on its own clock.
    void sleep_until(Nanos deadline) override {
        const Nanos length = std::max<Nanos>(0, deadline - clock_.now_nanos());
        live_->sleep_until(pacer_.deadline(live_->now(), length));
        clock_.sleep_until(deadline);
    }

    common::TimeOfDay time_of_day() override { return clock_.time_of_day(); }

    bool open_graphics() override {
        const bool open = live_->open_graphics();
        if (!graphics_asked_ && !open) {
            nographics_ = true;
            script_ = header() + script_.substr(header_size_);
            header_size_ = header().size();
            sink_->grew(script_, first_line_.size());
        }
        graphics_asked_ = true;
        return open;
    }

    std::optional<OutputFailure> finish(const Frame& frame, int status) override {
        std::optional<OutputFailure> failed = live_->finish(frame, status);
        append("# the run ended with status " + std::to_string(status) + "\n");
        std::optional<OutputFailure> unrecorded = sink_->finish(script_);
        return failed ? failed : unrecorded;
    }

private:
    std::string header() const {
        return first_line_ + (nographics_ ? "nographics\n" : "") + start_setting(start_) + clock_setting(start_time_);
    }

    // A line of the script at the clock's time: a wait first when it is
    // later than the line before.
    void event(const std::string& tokens) {
        std::string line;
        if (clock_.now() > last_event_) line = "wait " + std::to_string(clock_.now() - last_event_) + " ";
        last_event_ = clock_.now();
        append(line + tokens + "\n");
    }

    void append(const std::string& text) {
        const std::size_t kept = script_.size();
        script_ += text;
        sink_->grew(script_, kept);
    }

    std::unique_ptr<Backend> live_;
    std::unique_ptr<RecordingSink> sink_;
    StartScreen start_;
    common::TimeOfDay start_time_;
    VirtualClock clock_;
    core::Pacer pacer_; // on the live backend's clock
    std::string first_line_;
    std::string script_;
    std::size_t header_size_ = 0;
    bool nographics_ = false, graphics_asked_ = false;
    Millis last_event_ = 0;        // the time of the script's last line of keys or break
    Millis last_poll_ = -1;        // the time on the clock when the last poll ended
    Millis last_break_look_ = -1;  // the time on the clock of the last look for a break
    std::string held_;             // keys held for the next poll
    bool break_held_ = false;      // a Ctrl+Break held until the clock moves
};

} // namespace

std::unique_ptr<Backend> make_recording_backend(std::unique_ptr<Backend> live, std::unique_ptr<RecordingSink> sink,
                                                std::string_view program) {
    return std::make_unique<RecordingBackend>(std::move(live), std::move(sink), program);
}

} // namespace screen
