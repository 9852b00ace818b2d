// What the Console asks of its backend while a program waits: the kind of
// each poll for keys (a look after time passed, an idle turn of a busy loop,
// a still one when nothing could change, a blocking wait for a key), and the
// deadlines of its pauses. A backend of the test's own records them.
#include "screen/console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screen {
namespace {

// Records every poll's wait and every sleep's deadline; its clock moves
// `work` on at every poll and sleep, as a loaded machine would.
class RecordingBackend final : public Backend {
public:
    RecordingBackend(std::vector<std::string>& polls, std::vector<Nanos>& sleeps, Nanos work)
        : polls_(polls), sleeps_(sleeps), work_(work) {}

    void present(const Frame&) override {}
    std::string poll_keys(Wait wait) override {
        switch (wait.kind) {
        case Wait::Kind::look: polls_.push_back("look"); break;
        case Wait::Kind::until_key: polls_.push_back("until key"); break;
        case Wait::Kind::idle: polls_.push_back(wait.still ? "still" : "idle"); break;
        }
        now_ += work_;
        return ++polls_made_ == keys_after_ ? std::string("x") : std::string();
    }
    bool take_break() override { return false; }
    Nanos now() override { return now_; }
    void sleep_until(Nanos deadline) override {
        sleeps_.push_back(deadline);
        now_ = std::max(now_, deadline) + work_;
    }
    common::TimeOfDay time_of_day() override { return {12, 0, 0, 0}; }
    bool open_graphics() override { return true; }
    std::optional<OutputFailure> finish(const Frame&, int) override { return std::nullopt; }

    int keys_after_ = 1 << 30; // the poll that finds a key

private:
    std::vector<std::string>& polls_;
    std::vector<Nanos>& sleeps_;
    Nanos work_;
    Nanos now_ = 0;
    int polls_made_ = 0;
};

constexpr Nanos ms = nanos_per_ms;

TEST(ConsoleWaits, EachPollAsksForTheWaitItsLoopCanAfford) {
    struct Case {
        const char* what;
        std::function<void(Console&)> turn; // what the loop does between two polls
        std::vector<std::string> polls;     // of the first four
    };
    int k = 0;
    const std::vector<Case> cases = {
        {"a loop that only polls: nothing can change", [](Console&) {}, {"look", "still", "still", "still"}},
        {"the same picture drawn again and again",
         [](Console& con) { con.draw_arc(320, 240, 0, 180, 100); }, {"look", "still", "still", "still"}},
        {"something new on every turn",
         [&k](Console& con) { con.write(std::to_string(k++)); }, {"look", "idle", "idle", "idle"}},
        {"the clock read on every turn", [](Console& con) { (void)con.time_of_day(); }, {"look", "idle", "idle", "idle"}},
        {"a pause on every turn", [](Console& con) { con.delay_ms(10); }, {"look", "look", "look", "look"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> polls;
        std::vector<Nanos> sleeps;
        Console con(std::make_unique<RecordingBackend>(polls, sleeps, 0));
        con.open_graphics("");
        for (int i = 0; i < 4; ++i) {
            c.turn(con);
            con.key_waiting();
        }
        EXPECT_EQ(polls, c.polls) << c.what;
    }
}

// On a real clock: how long each kind of poll may wait at most.
TEST(ConsoleWaits, EachKindOfPollHasItsDeadline) {
    const Nanos now = 5000 * ms;
    EXPECT_EQ(Wait::look().deadline(now), now);
    EXPECT_EQ(Wait::idle(false).deadline(now), now + 1 * ms) << "a busy loop that draws idles a millisecond";
    EXPECT_EQ(Wait::idle(true).deadline(now), std::nullopt) << "a still loop waits for a key";
    EXPECT_EQ(Wait::until_key().deadline(now), std::nullopt);
}

TEST(ConsoleWaits, AReadWaitsForAKeyAndEndsARunOfPauses) {
    std::vector<std::string> polls;
    std::vector<Nanos> sleeps;
    auto backend = std::make_unique<RecordingBackend>(polls, sleeps, 4 * ms);
    backend->keys_after_ = 1;
    Console con(std::move(backend));
    con.delay_ms(200);
    con.delay_ms(200);
    con.read_key();     // the key comes at the first poll, 4 ms later
    con.delay_ms(200);  // from its call, not from the last deadline
    EXPECT_EQ(polls, (std::vector<std::string>{"until key"}));
    // The machine takes 4 ms after every wake-up; the second pause still
    // ends on the beat, the one after the read counts from its call (408 ms).
    EXPECT_EQ(sleeps, (std::vector<Nanos>{200 * ms, 400 * ms, 608 * ms}));
}

} // namespace
} // namespace screen
