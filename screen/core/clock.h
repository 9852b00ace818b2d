// The clocks of a real run, and the one pacing rule.
//
// RealClock counts monotonic nanoseconds from the run's start and sleeps to
// absolute deadlines, so that a sleep's lateness never adds to the next
// one. The Pacer turns delay_ms(n) into a deadline; every backend, real or
// virtual, only sleeps until the deadline it is given.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

#include "common/time_of_day.h"

namespace screen {

// Nanoseconds on a run's clock, counted from the start of the run.
using Nanos = std::int64_t;
inline constexpr Nanos nanos_per_ms = 1'000'000;

} // namespace screen

namespace screen::core {

class RealClock {
public:
    RealClock();

    Nanos now() const;
    // Sleeps until now() reads `deadline`; true then. A signal wakes it only
    // to ask `go_on` (none: always), and it sleeps on toward the same
    // deadline, so a resize neither shortens nor lengthens a pause; false
    // from `go_on` ends the sleep there, and it returns false.
    bool sleep_until(Nanos deadline, const std::function<bool()>& go_on = {}) const;
    // `span` from now as a timespec for ppoll (span >= 0).
    static timespec span(Nanos span);

private:
    timespec origin_{};
};

// The time of day of the system's clock in the local time zone.
common::TimeOfDay local_time_of_day();

// The program's clock in a run for tests (DVANAST_CLOCK_RATE=N): N times as
// fast as the real clock, so that a test of what a program shows in a real
// terminal need not sit through its pauses (the reveal's 153 of 200 ms go
// by in about 3 s at 10). Only the program's time is scaled: the backend's
// own waits (for the terminal's answers, for the end of an Esc) stay real.
// A rate of 1 is the real clock.
struct ClockRate {
    Nanos rate = 1;

    Nanos program_time(Nanos real) const { return real * rate; }
    // The real span in which the program's clock moves by `span`, rounded
    // up, so that a pause never ends before its deadline on the program's clock.
    Nanos real_span(Nanos span) const { return span > 0 ? (span + rate - 1) / rate : span / rate; }
};

// A pause of `length` asked at `now` ends at now + length, unless it starts
// while the period after the previous pause's deadline is still running
// (the program woke, drew, and asked again within `length` of that
// deadline): then it ends `length` after that deadline. So the time spent
// between pauses, by the program or by a loaded machine that ran something
// else first, never adds up over a run of pauses, and a paced loop keeps
// its beat. A wait for input in between (a key read, a typed line, an idle
// poll) ends the run of pauses: the next one counts from its call.
class Pacer {
public:
    Nanos deadline(Nanos now, Nanos length);
    void interrupt() { previous_.reset(); }

private:
    std::optional<Nanos> previous_;
};

} // namespace screen::core
