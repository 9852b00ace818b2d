// The program's clock while the terminal is too small to show its
// picture: it stands still from the moment the terminal became too small
// and goes on from there once it is large enough, so that a held program
// loses none of its own time (a pause does not end, a wait does not time
// out). Pure: the times it is given are on the real clock. The program's
// clock may run faster than the real one (a test's DVANAST_CLOCK_RATE).
#pragma once

#include <optional>

#include "screen/core/clock.h"

namespace screen {

class Hold {
public:
    explicit Hold(core::ClockRate rate = {}) : rate_(rate) {}
    // Whether the terminal is too small at real time `now`.
    void set(bool held, Nanos now) {
        if (held && !on_) start_ = now;
        if (!held && on_) total_ += now - start_;
        on_ = held;
    }
    bool on() const { return on_; }
    // The program's time at real time `now`.
    Nanos program_time(Nanos now) const { return rate_.program_time((on_ ? start_ : now) - total_); }
    // The real time at which the program's clock reads `deadline`. While
    // held it never does, unless it reads that already: then `now`.
    std::optional<Nanos> real_time(Nanos deadline, Nanos now) const {
        if (!on_) return rate_.real_span(deadline) + total_;
        if (deadline <= program_time(now)) return now;
        return std::nullopt;
    }

private:
    core::ClockRate rate_;
    bool on_ = false;
    Nanos start_ = 0; // when this hold began
    Nanos total_ = 0; // the time held before it
};

} // namespace screen
