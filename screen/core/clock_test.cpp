// The one pacing rule, and the real clock's absolute sleeps.
#include "screen/core/clock.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace screen::core {
namespace {

constexpr Nanos ms = nanos_per_ms;

TEST(Pacer, APauseStartingWithinThePeriodAfterTheLastDeadlineCountsFromIt) {
    struct Step {
        Nanos asked_at; // when the pause is asked (ms); -1: a wait for input first
        Nanos length;   // its length (ms)
        Nanos deadline; // where it must end (ms)
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"the first pause counts from its call", {{1000, 200, 1200}}},
        {"woken on time: the beat goes on", {{0, 200, 200}, {200, 200, 400}, {400, 200, 600}}},
        {"woken and preempted 4 ms: the 4 ms are not lost", {{0, 200, 200}, {204, 200, 400}, {400, 200, 600}}},
        {"late by most of a period: still made up", {{0, 200, 200}, {399, 200, 400}}},
        {"late by a whole period (a stop): from its call", {{0, 200, 200}, {400, 200, 600}, {5000, 200, 5200}}},
        {"a pause of another length keeps the beat from the deadline", {{0, 100, 100}, {101, 1000, 1100}}},
        {"a wait for input in between: from its call", {{0, 200, 200}, {-1, 0, 0}, {250, 200, 450}}},
        {"a zero pause ends at once", {{0, 200, 200}, {205, 0, 205}}},
    };
    for (const Case& c : cases) {
        // A new Pacer for each case, so that no deadline carries over from the case before.
        Pacer pacer;
        for (const Step& s : c.steps) {
            if (s.asked_at < 0) {
                // Only the sign of asked_at counts in such a step; its length and deadline are
                // never read.
                pacer.interrupt();
                continue;
            }
            EXPECT_EQ(pacer.deadline(s.asked_at * ms, s.length * ms), s.deadline * ms) << c.what << " at " << s.asked_at;
        }
    }
}

TEST(ClockRate, ThePausesGoRateTimesAsFastAndNeverEndEarly) {
    struct Case {
        Nanos rate, span, real; // the span on the program's clock, the real one
    };
    // Spans above zero round up: 7 at rate 10 is (7 + 9) / 10 = 1, and 10 at rate 3 is 12 / 3 = 4.
    // Zero and negative spans take the plain division, so -30 at rate 10 is -3.
    const Case cases[] = {
        {1, 200 * ms, 200 * ms}, {10, 200 * ms, 20 * ms}, {10, 7, 1}, {3, 10, 4},
        {1000, 1, 1}, {10, 0, 0}, {10, -30, -3},
    };
    for (const Case& c : cases) {
        const ClockRate clock{c.rate};
        EXPECT_EQ(clock.real_span(c.span), c.real) << c.rate << " " << c.span;
        if (c.span > 0) {
            EXPECT_GE(clock.program_time(clock.real_span(c.span)), c.span) << "a pause ends on its deadline or after";
        }
    }
}

TEST(RealClock, SleepsUntilTheDeadlineAndNoLonger) {
    const RealClock clock;
    const Nanos deadline = clock.now() + 20 * ms;
    clock.sleep_until(deadline);
    const Nanos woke = clock.now();
    EXPECT_GE(woke, deadline);
    // The upper bound is wide because a loaded machine may wake the thread late; only the lower
    // bound is exact.
    EXPECT_LT(woke, deadline + 500 * ms) << "a sleep to a deadline is not a sleep of its length from now";
    const Nanos before = clock.now();
    // The first sleep has already brought the clock to 20 ms or more, so this deadline is past but
    // still above zero.
    clock.sleep_until(before - 5 * ms); // a deadline already past returns at once
    EXPECT_LT(clock.now() - before, 100 * ms);
}

TEST(RealClock, ASignalAsksWhetherToSleepOn) {
    struct sigaction noted {}, before{};
    // The handler does nothing but has to exist: the default action of SIGUSR1 would end the
    // process, and an ignored signal would not interrupt the sleep.
    noted.sa_handler = [](int) {};
    sigaction(SIGUSR1, &noted, &before); // no SA_RESTART: the sleep wakes
    for (bool go_on : {true, false}) {
        const RealClock clock;
        // Both deadlines lie well beyond the signal at about 20 ms. The 5000 ms one leaves a wide
        // gap, so that a sleep cut short is told clearly from one that ran to its end.
        const Nanos deadline = clock.now() + (go_on ? 100 : 5000) * ms;
        // Taken here and not inside the lambda, where pthread_self would name the waker's own
        // thread.
        const pthread_t sleeper = pthread_self();
        std::thread waker([sleeper] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Sent to the one thread, since a signal to the whole process could be handled by
            // another thread and leave the sleep undisturbed.
            pthread_kill(sleeper, SIGUSR1);
        });
        int asked = 0;
        const bool reached = clock.sleep_until(deadline, [&] {
            ++asked;
            return go_on;
        });
        // A std::thread destroyed while still joinable ends the program, so the join comes before
        // the checks and the end of the turn.
        waker.join();
        // One signal gives one question; waking at the deadline itself asks nothing.
        EXPECT_EQ(asked, 1) << go_on;
        EXPECT_EQ(reached, go_on);
        if (go_on) EXPECT_GE(clock.now(), deadline) << "on toward the same deadline";
        else EXPECT_LT(clock.now(), deadline) << "the sleep ends where it was told to";
    }
    sigaction(SIGUSR1, &before, nullptr);
}

} // namespace
} // namespace screen::core
