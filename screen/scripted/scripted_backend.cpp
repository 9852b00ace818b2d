// The scripted backend: keys from a key script on a virtual clock, and
// snapshots of the screen at points of its timeline.
//
// The clock moves only when the program waits, by the rules of the virtual
// clock (virtual_clock.h). Events are passed in timeline order
// as the clock reaches them: a snapshot is written as the screen stands
// then, a key joins the keys that have arrived, a break is noted. When the
// program waits for a key the script will never give, the run ends
// (InputExhausted). With an animation, every present is kept for it too
// (animation.h), and it is written at the end.
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/process/signals.h"
#include "screen/scripted/animation.h"
#include "screen/scripted/script.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/scripted/snapshot.h"
#include "screen/scripted/virtual_clock.h"

namespace screen {

namespace {

class ScriptedBackend final : public Backend {
public:
    ScriptedBackend(Script script, std::string dump_dir, bool own_signals, std::string animation)
        : script_(std::move(script)), dump_dir_(std::move(dump_dir)), taken_(script_.events.size(), false),
          clock_(script_.clock), own_signals_(own_signals) {
        if (!animation.empty()) animation_.emplace(std::move(animation));
        if (own_signals_) process::signals::install(process::signals::Scope::pipe);
    }
    ~ScriptedBackend() override {
        if (own_signals_) process::signals::uninstall();
    }
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    StartScreen start_screen() override {
        return {script_.start_fg, script_.start_bg, script_.start_column, script_.start_row};
    }

    // The screen as it stands is kept for the snapshots of the waits to come.
    void present(const Frame& frame) override {
        if (!text_ || text_->version() != frame.text.version()) text_ = frame.text;
        if (frame.graphics && (!graphics_ || graphics_->version() != frame.graphics->version()))
            graphics_ = *frame.graphics;
        in_graphics_ = frame.graphics != nullptr;
        if (animation_) animation_->show(frame, clock_.now());
    }

    std::string poll_keys(Wait wait) override {
        pass_until(clock_.now());
        if (!input_arrived()) {
            // A still loop's poll moves the clock too, so that a loop polls
            // as often in every run.
            if (const std::optional<Millis> span = VirtualClock::poll_span(wait)) wait_up_to(*span);
            else pass_to_next_input(std::numeric_limits<Millis>::max());
        }
        if (!input_arrived() && next_ == script_.events.size()) throw InputExhausted{exhausted_message()};
        return std::exchange(arrived_, {});
    }

    Nanos now() override { return clock_.now_nanos(); }

    void sleep_until(Nanos deadline) override {
        if (deadline / nanos_per_ms <= clock_.now()) return;
        pass_until(deadline / nanos_per_ms);
        clock_.sleep_until(deadline);
    }

    common::TimeOfDay time_of_day() override { return clock_.time_of_day(); }

    // A break already due (a Break at the very start, before any wait) is
    // noted at once; snapshots and keys due with it wait for the next wait.
    bool take_break() override {
        for (std::size_t i = next_; i < script_.events.size() && script_.events[i].time <= clock_.now(); ++i) {
            if (!taken_[i] && script_.events[i].kind == ScriptEvent::Kind::ctrl_break) {
                taken_[i] = true;
                break_arrived_ = true;
            }
        }
        if (own_signals_ && process::signals::take_break()) break_arrived_ = true;
        return std::exchange(break_arrived_, false);
    }

    bool open_graphics() override { return script_.graphics; }

    std::optional<OutputFailure> finish(const Frame& frame, int status) override {
        present(frame);
        pass_until(clock_.now());
        snapshot("final", clock_.now(), status);
        if (animation_) {
            std::optional<OutputFailure> failed = animation_->write(clock_.now());
            if (failed && !failed_) failed_ = std::move(failed);
        }
        return failed_;
    }

private:
    bool input_arrived() const { return !arrived_.empty() || break_arrived_; }

    // Passes every event up to `until`, in order; the clock ends at the last one passed.
    void pass_until(Millis until) {
        for (; next_ < script_.events.size() && script_.events[next_].time <= until; ++next_) {
            const ScriptEvent& e = script_.events[next_];
            clock_.move_to(e.time);
            if (taken_[next_]) continue;
            taken_[next_] = true;
            switch (e.kind) {
            case ScriptEvent::Kind::keys: arrived_ += e.codes; break;
            case ScriptEvent::Kind::ctrl_break: break_arrived_ = true; break;
            case ScriptEvent::Kind::snapshot: snapshot(e.name, e.time, std::nullopt); break;
            }
        }
    }

    void wait_up_to(Millis span) {
        if (span > 0 && !pass_to_next_input(clock_.now() + span)) clock_.move_to(clock_.now() + span);
    }

    // Passes events up to the first key or break no later than `limit`, and
    // the events at that same time; false (all up to `limit` passed) when none.
    bool pass_to_next_input(Millis limit) {
        for (std::size_t i = next_; i < script_.events.size() && script_.events[i].time <= limit; ++i) {
            if (script_.events[i].kind != ScriptEvent::Kind::snapshot && !taken_[i]) {
                pass_until(script_.events[i].time);
                return true;
            }
        }
        pass_until(limit);
        return false;
    }

    void snapshot(const std::string& name, Millis time, std::optional<int> exit) {
        if (dump_dir_.empty() || !text_) return;
        const Framebuffer* graphics = in_graphics_ && graphics_ ? &*graphics_ : nullptr;
        const auto failed = write_snapshot(dump_dir_, name, *text_, graphics, SnapshotMoment{time, exit});
        // The run goes on; the first failure is its end's.
        if (failed && !failed_) failed_ = OutputFailure{failed->code, "snapshot " + name + " not written: " + failed->message};
    }

    std::string exhausted_message() const {
        return "the key script ended at " + std::to_string(clock_.now()) +
               " ms while the program waits for a key";
    }

    Script script_;
    std::string dump_dir_;
    std::vector<bool> taken_; // events already passed, or taken early by take_break
    std::size_t next_ = 0;    // the first event not yet passed
    VirtualClock clock_;
    std::string arrived_;     // codes of keys that arrived, not yet polled
    bool break_arrived_ = false;
    // The screen as the last present showed it.
    std::optional<TextScreen> text_;
    std::optional<Framebuffer> graphics_;
    bool in_graphics_ = false;
    std::optional<OutputFailure> failed_; // the first snapshot (or the animation) not written
    std::optional<Animation> animation_;
    bool own_signals_;
};

} // namespace

std::unique_ptr<Backend> make_scripted_backend(std::string_view script, const std::string& dump_dir, bool own_signals,
                                               const std::string& animation) {
    return std::make_unique<ScriptedBackend>(parse_script(script), dump_dir, own_signals, animation);
}

} // namespace screen
