// The virtual clock of a key script's run: how each wait of the program
// moves it, and the time of day it tells. The scripted backend runs on it;
// a recording of a live run keeps one beside the run (screen/record), so
// that the script it writes replays the run on the very same clock.
//
//   a delay              to its deadline
//   a look for keys      not at all
//   a busy loop's poll   1 ms on, whether or not anything can change
//   a blocking read      to the time of the key it gets
//   drawing              not at all
//
// Which poll is a look and which a busy loop's is the Console's choice
// (a poll with no delay or read since the one before is a busy loop's).
#pragma once

#include <optional>

#include "common/time_of_day.h"
#include "screen/scripted/script.h"
#include "screen/seam/backend.h"

namespace screen {

class VirtualClock {
public:
    // The time of day at 0 on the clock.
    explicit VirtualClock(common::TimeOfDay start = {}) : start_(start) {}

    Millis now() const { return now_; }
    Nanos now_nanos() const { return now_ * nanos_per_ms; }

    // The clock reads `t`, unless it reads later already.
    void move_to(Millis t) {
        if (t > now_) now_ = t;
    }
    // A delay that ends at `deadline`.
    void sleep_until(Nanos deadline) { move_to(deadline / nanos_per_ms); }

    // How far a poll that finds no key moves the clock: none for a
    // blocking read, which goes to the time of its key.
    static std::optional<Millis> poll_span(Wait wait) {
        if (wait.kind == Wait::Kind::until_key) return std::nullopt;
        return wait.kind == Wait::Kind::idle ? Wait::busy_idle / nanos_per_ms : 0;
    }

    // The time of day at the start plus the clock's reading, round midnight.
    common::TimeOfDay time_of_day() const;

private:
    common::TimeOfDay start_;
    Millis now_ = 0;
};

} // namespace screen
