/*
 * Adds the clock's reading to the start time, counted in hundredths of a second.
 */
#include "screen/scripted/virtual_clock.h"

namespace screen {

common::TimeOfDay VirtualClock::time_of_day() const {
    constexpr long long day = 24LL * 60 * 60 * 100;
    const auto& c = start_;
    // Milliseconds / 10 are hundredths: 23:59:59.99 plus 10 ms gives 8640000, which wraps to 0.
    const long long h = (((c.hour * 60LL + c.minute) * 60 + c.second) * 100 + c.hundredths + now_ / 10) % day;
    return common::TimeOfDay{static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60),
                             static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
}

} // namespace screen
