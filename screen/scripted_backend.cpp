// The scripted backend: keys from a key script on a virtual clock, and
// snapshots of the screen at points of its timeline.
//
// The clock moves only when the program waits: a delay moves it by its
// length, a blocking read to the next key's time, an idle poll (the Console
// asks for one in busy loops) by 1 ms. Events are passed in timeline order
// as the clock reaches them: a snapshot is written as the screen stands
// then, a key joins the keys that have arrived, a break is noted. When the
// program waits for a key the script will never give, the run ends
// (InputExhausted).
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "screen/backends.h"
#include "screen/script.h"
#include "screen/snapshot.h"

namespace screen {

namespace {

class ScriptedBackend final : public Backend {
public:
    ScriptedBackend(Script script, std::string dump_dir)
        : script_(std::move(script)), dump_dir_(std::move(dump_dir)), taken_(script_.events.size(), false) {}

    void start(TextScreen& text) override {
        text.set_text_colour(script_.start_fg);
        text.set_background_colour(script_.start_bg);
        for (int y = 1; y <= TextScreen::rows; ++y)
            for (int x = 1; x <= TextScreen::columns; ++x)
                text.set_cell(x, y, Cell{' ', text.text_colour(), text.background_colour()});
        text.place_cursor(script_.start_column, script_.start_row);
        text_ = &text;
    }

    void present(TextScreen& text, Framebuffer* graphics) override {
        text_ = &text;
        graphics_ = graphics;
        text.mark_presented();
        if (graphics) graphics->mark_presented();
    }

    void poll_input(Keyboard& keys, Millis wait) override {
        pass_until(now_);
        if (!input_arrived()) {
            if (wait == wait_forever)
                pass_to_next_input(std::numeric_limits<Millis>::max());
            else if (wait > 0 && !pass_to_next_input(now_ + wait))
                now_ += wait;
        }
        if (!input_arrived() && next_ == script_.events.size()) throw InputExhausted{exhausted_message()};
        for (char c : arrived_) keys.push_code(static_cast<std::uint8_t>(c));
        arrived_.clear();
        if (break_arrived_) keys.note_break();
        break_arrived_ = false;
    }

    Millis now() override { return now_; }

    void sleep_until(Millis deadline) override {
        if (deadline <= now_) return;
        pass_until(deadline);
        now_ = deadline;
    }

    common::TimeOfDay time_of_day() override {
        const auto& c = script_.clock;
        long long day = 24LL * 60 * 60 * 100;
        long long h = (((c.hour * 60LL + c.minute) * 60 + c.second) * 100 + c.hundredths + now_ / 10) % day;
        return common::TimeOfDay{static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60),
                                 static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
    }

    // A break already due (a Break at the very start, before any wait) is
    // noted at once; snapshots and keys due with it wait for the next wait.
    bool take_break() override {
        for (std::size_t i = next_; i < script_.events.size() && script_.events[i].time <= now_; ++i) {
            if (!taken_[i] && script_.events[i].kind == ScriptEvent::Kind::ctrl_break) {
                taken_[i] = true;
                break_arrived_ = true;
            }
        }
        bool b = break_arrived_;
        break_arrived_ = false;
        return b;
    }

    bool open_graphics() override { return script_.graphics; }

    void finish(TextScreen& text, Framebuffer* graphics, int status) override {
        present(text, graphics);
        pass_until(now_);
        snapshot("final", now_, status);
    }

private:
    bool input_arrived() const { return !arrived_.empty() || break_arrived_; }

    // Passes every event up to `until`, in order; the clock ends at the last one passed.
    void pass_until(Millis until) {
        for (; next_ < script_.events.size() && script_.events[next_].time <= until; ++next_) {
            const ScriptEvent& e = script_.events[next_];
            if (e.time > now_) now_ = e.time;
            if (taken_[next_]) continue;
            taken_[next_] = true;
            switch (e.kind) {
            case ScriptEvent::Kind::keys: arrived_ += e.codes; break;
            case ScriptEvent::Kind::ctrl_break: break_arrived_ = true; break;
            case ScriptEvent::Kind::snapshot: snapshot(e.name, e.time, std::nullopt); break;
            }
        }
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
        std::string err = write_snapshot(dump_dir_, name, *text_, graphics_, SnapshotMoment{time, exit});
        if (!err.empty()) std::fprintf(stderr, "dvanast: snapshot %s not written: %s\n", name.c_str(), err.c_str());
    }

    std::string exhausted_message() const {
        return "the key script ended at " + std::to_string(now_) +
               " ms while the program waits for a key";
    }

    Script script_;
    std::string dump_dir_;
    std::vector<bool> taken_; // events already passed, or taken early by take_break
    std::size_t next_ = 0;    // the first event not yet passed
    Millis now_ = 0;
    std::string arrived_;     // codes of keys that arrived, not yet polled
    bool break_arrived_ = false;
    const TextScreen* text_ = nullptr;
    const Framebuffer* graphics_ = nullptr;
};

} // namespace

std::unique_ptr<Backend> make_scripted_backend(std::string_view script, const std::string& dump_dir) {
    return std::make_unique<ScriptedBackend>(parse_script(script), dump_dir);
}

} // namespace screen
