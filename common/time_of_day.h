// The time of day as the system clock gives it: what the screen's clocks
// tell (screen/core/clock.h, and the virtual clock of a key script) and
// what seeds the random generator.
#pragma once

namespace common {

struct TimeOfDay {
    int hour = 12;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

} // namespace common
