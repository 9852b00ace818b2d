// The program's clock through holds: it stands still while held, goes on
// where it stood, and a deadline on it is reached that much later.
#include "screen/terminal/hold.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace screen {
namespace {

TEST(Hold, TheProgramsClockStandsStillWhileHeld) {
    struct Step {
        Nanos at;      // real time
        bool held;     // the terminal too small from then on
        Nanos program; // the program's time then
        Nanos deadline;                      // a deadline on the program's clock ...
        std::optional<Nanos> real;           // ... and the real time it is reached
    };
    const std::vector<Step> steps = {
        {0, false, 0, 50, 50},
        {100, true, 100, 150, std::nullopt}, // held: the clock does not move on
        {250, true, 100, 100, 250},          // a deadline already reached: at once
        {300, false, 100, 150, 350},         // on again where it stood, 200 held
        {400, true, 200, 150, 400},
        {500, false, 200, 300, 600},         // 300 held in all
    };
    Hold hold;
    for (const Step& s : steps) {
        hold.set(s.held, s.at);
        EXPECT_EQ(hold.on(), s.held) << s.at;
        EXPECT_EQ(hold.program_time(s.at), s.program) << s.at;
        EXPECT_EQ(hold.real_time(s.deadline, s.at), s.real) << s.at;
    }
}

// A test's faster clock (rate 10) runs through a hold as the real one does:
// the time held is real time, and a deadline is reached no earlier than the
// program's clock reads it.
TEST(Hold, AFasterClockStandsStillWhileHeldToo) {
    Hold hold(core::ClockRate{10});
    hold.set(false, 0);
    EXPECT_EQ(hold.program_time(7), 70);
    EXPECT_EQ(hold.real_time(75, 7), 8); // 7.5 rounded up
    hold.set(true, 10);
    EXPECT_EQ(hold.program_time(50), 100);
    EXPECT_EQ(hold.real_time(150, 50), std::nullopt);
    hold.set(false, 60); // 50 held
    EXPECT_EQ(hold.program_time(60), 100);
    EXPECT_EQ(hold.real_time(150, 60), 65);
}

} // namespace
} // namespace screen
