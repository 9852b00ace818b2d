// A live run recorded and replayed: the same calls on the seam, made on a
// live backend under the recording and then on the scripted backend with
// the script it wrote, give the same keys at the same calls, the same
// Ctrl+Break, the same clock and the same time of day; and the script
// says who made it and how the run started.
#include "screen/record/recording_backend.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "screen/scripted/scripted_backend.h"

namespace screen {
namespace {

// A person at a live backend: keys and Ctrl+Breaks come when the test says,
// and a real clock that runs on while the program draws and waits.
class Person final : public Backend {
public:
    // Each setter below changes only this object's members: a test calls them just before a call
    // on the seam, and that call finds what they left. The first case table uses the default start
    // and graphics allowed.
    Person(StartScreen start = {}, bool graphics = true) : start_(start), graphics_(graphics) {}

    void type(const std::string& codes) { typed_ += codes; }
    void press_break() { break_ = true; }
    // Time passing on the live clock alone: the recording's own clock is not moved by it.
    void work(Nanos span) { now_ += span; }
    // Kept until the next blocking wait, which uses it up; a look or a busy idle poll in between
    // leaves it as it is.
    void take_time_to_type(Nanos span) { typing_ = span; }

    StartScreen start_screen() override { return start_; }
    void present(const Frame&) override {}
    std::string poll_keys(Wait wait) override {
        // A pending break ends a wait with no keys, and stays pending for take_break to collect.
        if (typed_.empty() && !break_) {
            // With neither key nor break a real person would block here for good. The failure is
            // noted and the call still returns, so a wrong table entry cannot hang the test.
            if (wait.kind == Wait::Kind::until_key || wait.still) ADD_FAILURE() << "a wait for ever: no key comes";
            // An empty busy poll costs real time too, so a loop of them moves this clock on.
            if (wait.kind == Wait::Kind::idle) now_ += Wait::busy_idle;
        }
        if (wait.kind == Wait::Kind::until_key || wait.still) now_ += std::exchange(typing_, 0);
        return std::exchange(typed_, {});
    }
    bool take_break() override { return std::exchange(break_, false); }
    Nanos now() override { return now_; }
    // A deadline already past takes no time: the clock never goes back.
    void sleep_until(Nanos deadline) override { now_ = std::max(now_, deadline); }
    common::TimeOfDay time_of_day() override {
        // Whole hundredths, cut off: 1234 ms gives 123, which reads as second 1, hundredth 23. The
        // hour and minute are fixed, and the seconds wrap at 60.
        const auto hundredths = static_cast<int>(now_ / (10 * nanos_per_ms));
        return {9, 30, hundredths / 100 % 60, hundredths % 100};
    }
    bool open_graphics() override { return graphics_; }
    std::optional<OutputFailure> finish(const Frame&, int) override { return std::nullopt; }

private:
    StartScreen start_;
    bool graphics_;
    std::string typed_;
    bool break_ = false;
    Nanos typing_ = 0; // how long the next wait for a key lasts
    // Not zero, while the recording's clock counts from 0, so the two never agree by chance at the
    // start. 5 ms is still hundredth 0, so a script's clock line reads 09:30:00.00.
    Nanos now_ = 5 * nanos_per_ms;
};

// The script as it grows, rebuilt from what each call keeps and adds.
class Sink final : public RecordingSink {
public:
    // The string belongs to the test, because the sink itself is owned by the backend; it must
    // outlive that backend.
    explicit Sink(std::string& script) : script_(script) {}
    void grew(std::string_view script, std::size_t kept) override {
        // Checks the promise about `kept` at each growth, also when a refused open_graphics
        // rewrites the header and keeps only the first line.
        EXPECT_EQ(script_.substr(0, kept), script.substr(0, kept)) << "what is kept is as it was";
        script_ = std::string(script);
    }
    std::optional<OutputFailure> finish(std::string_view script) override {
        // Nothing may reach the end that an earlier call of grew did not announce.
        EXPECT_EQ(script_, script);
        return std::nullopt;
    }

private:
    std::string& script_;
};

// One call on the seam, as a Console makes them.
struct Call {
    // ctrl_break is the program's look for a break, not the press; presses come from the test
    // through `before`. still and read are the two waits that block.
    enum Kind { look, idle, still, read, sleep, ctrl_break, clock, graphics } kind;
    int ms = 0; // sleep: its length
};

// What each call gave, and the clock after it.
std::vector<std::string> make_calls(Backend& b, const std::vector<Call>& calls,
                                    const std::function<void(std::size_t)>& before = {}) {
    static const TextScreen text;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Lets the test act as the person just before call i. The replay passes no function:
        // there, keys and breaks can come only from the script.
        if (before) before(i);
        const Call& c = calls[i];
        std::string s;
        switch (c.kind) {
        case Call::look: s = "look " + b.poll_keys(Wait::look()); break;
        case Call::idle: s = "idle " + b.poll_keys(Wait::idle(false)); break;
        case Call::still: s = "still " + b.poll_keys(Wait::idle(true)); break;
        case Call::read: s = "read " + b.poll_keys(Wait::until_key()); break;
        case Call::sleep:
            // The deadline is counted from the backend's own clock, so the same call fits the
            // recording and the replay although their live clocks differ.
            b.sleep_until(b.now() + c.ms * nanos_per_ms);
            s = "sleep";
            break;
        case Call::ctrl_break: s = b.take_break() ? "break" : "no break"; break;
        case Call::clock: {
            const common::TimeOfDay t = b.time_of_day();
            s = "clock " + std::to_string(t.second) + "." + std::to_string(t.hundredths);
            break;
        }
        case Call::graphics: s = b.open_graphics() ? "graphics" : "no graphics"; break;
        }
        // The clock goes into each result, so a replay that gives the right key at the wrong time
        // fails as well.
        seen.push_back(s + " @" + std::to_string(b.now() / nanos_per_ms));
    }
    // Ends the script with its status line, so a recording is whole when this returns.
    b.finish(Frame{text, nullptr}, 0);
    return seen;
}

TEST(Recording, TheReplayGetsEveryKeyAndBreakAtTheSameCallAndTheClockAlike) {
    struct Case {
        const char* what;
        std::vector<Call> calls;
        std::map<std::size_t, std::string> typed; // before call i, these keys
        std::set<std::size_t> breaks;             // before call i, a Ctrl+Break
        // Before call i the program works this many ms; a wait for a key
        // (call i) lasts as long before its key comes.
        std::map<std::size_t, int> work;
    };
    // Times add up on the recording's clock. In the second case the reads end at 250 and 1450, the
    // delay at 1480 and the last read at 1570, so the last key line waits 120 ms. In the third,
    // the read ends at 1 ms, the least a read takes; the look finds "b" at that same 1 ms, so it
    // is held and the idle poll hands it over.
    const std::vector<Case> cases = {
        {"a key typed during a delay, found by the look after it",
         {{Call::sleep, 100}, {Call::look}, {Call::sleep, 100}, {Call::look}}, {{1, "a"}, {3, "b"}}, {}, {}},
        {"keys typed while the program waits for them",
         {{Call::read}, {Call::read}, {Call::sleep, 30}, {Call::read}}, {{0, "x"}, {1, std::string("\0H", 2)}, {3, "yz"}},
         {}, {{0, 250}, {1, 1200}, {3, 90}}},
        {"a key that comes just after a read is held for the poll after the look",
         {{Call::read}, {Call::look}, {Call::idle}}, {{0, "a"}, {1, "b"}}, {}, {}},
        {"a key waiting when a read begins",
         {{Call::sleep, 10}, {Call::look}, {Call::read}}, {{2, "k"}}, {}, {}},
        {"a busy loop's polls, the key found by the fourth",
         {{Call::idle}, {Call::idle}, {Call::idle}, {Call::idle}}, {{3, "q"}}, {}, {{1, 7}, {2, 3}}},
        {"a still loop waits for the key a long time, on the clock 1 ms",
         {{Call::idle}, {Call::still}, {Call::clock}}, {{1, "s"}}, {}, {{0, 30}, {1, 5000}}},
        {"a Ctrl+Break between two outputs waits for the clock to move",
         {{Call::ctrl_break}, {Call::ctrl_break}, {Call::ctrl_break}, {Call::sleep, 20}, {Call::ctrl_break}},
         {}, {1}, {}},
        {"a Ctrl+Break before the first output is taken at once",
         {{Call::ctrl_break}, {Call::ctrl_break}}, {}, {0}, {}},
        {"a Ctrl+Break held through a read that it ends",
         {{Call::ctrl_break}, {Call::ctrl_break}, {Call::read}, {Call::ctrl_break}}, {}, {1}, {}},
        {"a Ctrl+Break that ends a blocking read",
         {{Call::ctrl_break}, {Call::read}, {Call::ctrl_break}}, {}, {1}, {}},
        {"a Ctrl+Break with a key in a busy loop",
         {{Call::idle}, {Call::idle}, {Call::ctrl_break}}, {{1, "a"}}, {1}, {}},
        {"the time of day is the clock's, however long the work between",
         {{Call::clock}, {Call::sleep, 1234}, {Call::clock}, {Call::idle}, {Call::clock}, {Call::read}, {Call::clock}},
         {{5, "k"}}, {}, {{2, 3000}, {4, 40}, {5, 700}}},
    };
    for (const Case& c : cases) {
        std::string script;
        auto person = std::make_unique<Person>();
        // Stays valid after the move, since the recording then owns the same object; usable only
        // while the recording lives.
        Person& at = *person;
        auto recording = make_recording_backend(std::move(person), std::make_unique<Sink>(script), "test");
        const std::vector<std::string> live = make_calls(*recording, c.calls, [&](std::size_t i) {
            const bool waits = c.calls[i].kind == Call::read || c.calls[i].kind == Call::still;
            // For a blocking call the time must pass inside the wait, where the recording measures
            // it; for the others it passes before the call and must leave no trace in the results.
            if (c.work.contains(i)) (waits ? at.take_time_to_type(c.work.at(i) * nanos_per_ms) : at.work(c.work.at(i) * nanos_per_ms));
            if (c.typed.contains(i)) at.type(c.typed.at(i));
            if (c.breaks.contains(i)) at.press_break();
        });
        auto replay = make_scripted_backend(script, "");
        try {
            // The replay runs the same calls without the person; every result and clock reading
            // must match the live list.
            EXPECT_EQ(make_calls(*replay, c.calls), live) << c.what << "\n" << script;
        } catch (const InputExhausted& e) {
            ADD_FAILURE() << c.what << ": the replay " << e.message << "\n" << script;
        }
    }
}

TEST(Recording, TheScriptSaysWhoMadeItHowTheRunStartedAndEnded) {
    struct Case {
        const char* what;
        StartScreen start;
        bool graphics;
        std::vector<Call> calls;
        const char* script;
    };
    // The second wait is 40 ms of delay and 1000 ms of typing, counted from the key line before:
    // 250 to 1290 gives 1040. In the refused case the nographics line stands above lines that were
    // already written when the answer came.
    const std::vector<Case> cases = {
        {"a run that shows graphics", {7, 0, 1, 1}, true, {{Call::read}, {Call::graphics}, {Call::sleep, 40}, {Call::read}},
         "# test, a live run recorded: DVANAST_KEYS=FILE test replays it\n"
         "start 7 0 1 1\n"
         "clock 09:30:00.00\n"
         "wait 250 \"ab\" Enter\n"
         "wait 1040 Up\n"
         "# the run ended with status 0\n"},
        {"graphics refused after the first key", {14, 1, 5, 3}, false, {{Call::read}, {Call::graphics}, {Call::sleep, 40}, {Call::read}},
         "# test, a live run recorded: DVANAST_KEYS=FILE test replays it\n"
         "nographics\n"
         "start 14 1 5 3\n"
         "clock 09:30:00.00\n"
         "wait 250 \"ab\" Enter\n"
         "wait 1040 Up\n"
         "# the run ended with status 0\n"},
    };
    for (const Case& c : cases) {
        std::string script;
        auto person = std::make_unique<Person>(c.start, c.graphics);
        Person& at = *person;
        auto recording = make_recording_backend(std::move(person), std::make_unique<Sink>(script), "test");
        EXPECT_EQ(recording->start_screen().fg, c.start.fg);
        make_calls(*recording, c.calls, [&](std::size_t i) {
            if (i == 0) at.type("ab\r"), at.take_time_to_type(250 * nanos_per_ms);
            // The length is given because the code begins with a zero byte, which would otherwise
            // end the string; the script names this pair Up.
            if (i == 3) at.type(std::string("\0H", 2)), at.take_time_to_type(1000 * nanos_per_ms);
        });
        EXPECT_EQ(script, c.script) << c.what;
    }
}

} // namespace
} // namespace screen
