// The real clock: CLOCK_MONOTONIC from the run's start, absolute sleeps.
#include "screen/core/clock.h"

#include <cerrno>

namespace screen::core {

namespace {

constexpr long nanos_per_second = 1'000'000'000;

// The seconds are widened to Nanos before the multiplication, so the product is 64 bits wide
// whatever the width of time_t.
Nanos to_nanos(const timespec& t) { return static_cast<Nanos>(t.tv_sec) * nanos_per_second + t.tv_nsec; }

timespec to_timespec(Nanos n) {
    return timespec{static_cast<time_t>(n / nanos_per_second), static_cast<long>(n % nanos_per_second)};
}

} // namespace

RealClock::RealClock() { clock_gettime(CLOCK_MONOTONIC, &origin_); }

Nanos RealClock::now() const {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return to_nanos(t) - to_nanos(origin_);
}

bool RealClock::sleep_until(Nanos deadline, const std::function<bool()>& go_on) const {
    const timespec until = to_timespec(to_nanos(origin_) + deadline);
    // clock_nanosleep returns its error number instead of setting errno. The time is absolute, so
    // the same `until` serves again after a signal, with no remainder to work out.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        if (go_on && !go_on()) return false;
    return true;
}

timespec RealClock::span(Nanos span) { return to_timespec(span > 0 ? span : 0); }

common::TimeOfDay local_time_of_day() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    return common::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
}

Nanos Pacer::deadline(Nanos now, Nanos length) {
    Nanos start = now;
    // The range is measured with the new length: after a deadline of 200 ms, a 200 ms pause asked
    // at 399 ends at 400, one asked at 400 ends at 600. A zero length leaves the range empty.
    if (previous_ && *previous_ <= now && now < *previous_ + length) start = *previous_;
    previous_ = start + length;
    return *previous_;
}

} // namespace screen::core
