// The settings read from the environment: the clock rate for tests is
// taken only as a whole number from 1 to 1000; anything else is the real
// clock, so that no value makes the programs' pauses longer or endless.
#include "screen/core/settings.h"

#include <stdlib.h>

#include <gtest/gtest.h>

namespace screen::core {
namespace {

TEST(Settings, TheClockRateIsAWholeNumberFrom1To1000ElseTheRealClock) {
    struct Case {
        const char* value;
        int rate;
    };
    const Case cases[] = {
        {"10", 10}, {"1", 1}, {"1000", 1000}, {"007", 7}, {"0", 1},   {"1001", 1}, {"-5", 1},
        {"2.5", 1}, {"x", 1}, {" 10", 1},     {"", 1},    {"99999999999999999999", 1},
    };
    for (const Case& c : cases) {
        ::setenv("DVANAST_CLOCK_RATE", c.value, 1);
        EXPECT_EQ(Settings::from_environment().clock_rate, c.rate) << "\"" << c.value << "\"";
    }
    ::unsetenv("DVANAST_CLOCK_RATE");
    EXPECT_EQ(Settings::from_environment().clock_rate, 1) << "not set";
}

} // namespace
} // namespace screen::core
