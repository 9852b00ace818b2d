// The one wait loop for keys, on a pipe the test writes into: a lone Esc
// held for its time, a wait ended by its deadline or its first key, the
// end of the input giving what was held and then no more, a Ctrl+Break
// that comes in the middle of an endless wait, a window's keys and break
// in the same wait, and a read that keeps the keys while it waits for the
// terminal's replies.
#include "screen/keys/key_reader.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "screen/process/signals.h"
#include "screen/seam/backend.h"

namespace screen {
namespace {

constexpr Nanos ms = nanos_per_ms;

// A pipe whose write end the test holds.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(ends), 0); }
    ~Pipe() {
        close(ends[0]);
        if (ends[1] >= 0) close(ends[1]);
    }
    void write(const std::string& bytes) const {
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_input() {
        close(ends[1]);
        ends[1] = -1;
    }
};

TEST(KeyReader, ALoneEscIsEscOnceItsTimeHasPassed) {
    Pipe p;
    core::RealClock clock;
    KeyReader reader(p.ends[0], clock, false, "");
    p.write("\x1b");
    const Nanos written = clock.now();
    reader.wait_for_key(clock.now());
    EXPECT_FALSE(reader.keys_waiting()) << "an Esc might still start a sequence";
    reader.wait_for_key(std::nullopt);
    EXPECT_GE(clock.now() - written, KeyDecoder::esc_timeout);
    EXPECT_EQ(reader.take_keys(), "\x1b");
    // A sequence that is all there is a key at once.
    p.write("\x1b[A");
    reader.wait_for_key(clock.now());
    EXPECT_EQ(reader.take_keys(), std::string("\0\x48", 2));
}

TEST(KeyReader, AWaitEndsAtItsDeadlineOrItsFirstKey) {
    Pipe p;
    core::RealClock clock;
    KeyReader reader(p.ends[0], clock, false, "");
    const Nanos start = clock.now();
    reader.wait_for_key(start + 20 * ms);
    EXPECT_GE(clock.now() - start, 20 * ms);
    EXPECT_FALSE(reader.keys_waiting());

    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.write("k");
    });
    reader.wait_for_key(std::nullopt);
    typist.join();
    EXPECT_EQ(reader.take_keys(), "k");
}

TEST(KeyReader, TheEndOfTheInputGivesWhatIsHeldThenNoMore) {
    Pipe p;
    core::RealClock clock;
    KeyReader reader(p.ends[0], clock, true, "the input ended");
    p.write("x\n\x1b");
    p.close_input();
    reader.wait_for_key(std::nullopt);
    EXPECT_EQ(reader.take_keys(), "x\r") << "a line feed is Enter";
    reader.wait_for_key(std::nullopt);
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(reader.take_keys(), "\x1b") << "the held Esc, at the end without its wait";
    try {
        reader.wait_for_key(std::nullopt);
        ADD_FAILURE() << "a wait after the end returned";
    } catch (const InputExhausted& e) {
        EXPECT_EQ(e.message, "the input ended");
    }
}

TEST(KeyReader, ACtrlBreakEndsAWaitWithoutEnd) {
    Pipe p;
    core::RealClock clock;
    KeyReader reader(p.ends[0], clock, false, "");
    process::signals::install(process::signals::Scope::pipe);
    const pthread_t waiting = pthread_self();
    std::thread breaker([waiting] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pthread_kill(waiting, SIGINT);
    });
    reader.wait_for_key(std::nullopt);
    breaker.join();
    EXPECT_TRUE(reader.break_arrived());
    EXPECT_TRUE(reader.take_break());
    EXPECT_FALSE(reader.take_break()) << "taken once";
    process::signals::uninstall();
}

// A window that has the keys the test gives it.
class FakeWindow final : public GraphicsView {
public:
    std::deque<ViewKeys> pending;
    void show(const Framebuffer&) override {}
    bool has_own_keys() const override { return true; }
    ViewKeys take_keys(int) override {
        if (pending.empty()) return {};
        ViewKeys k = pending.front();
        pending.pop_front();
        return k;
    }
    void finish() override {}
};

TEST(KeyReader, AWindowsKeysAndBreakComeInTheSameWait) {
    Pipe p;
    core::RealClock clock;
    KeyReader reader(p.ends[0], clock, false, "");
    FakeWindow window;
    window.pending = {{}, {}, {"w", false}};
    reader.wait_for_key([] { return std::optional<Nanos>(); }, &window);
    EXPECT_EQ(reader.take_keys(), "w") << "looked at every few milliseconds";
    window.pending = {{"", true}};
    reader.wait_for_key([] { return std::optional<Nanos>(); }, &window);
    EXPECT_TRUE(reader.take_break()) << "Ctrl+Pause/Break in the window";
}

TEST(KeyReader, AReadUntilTheTerminalsAnswerKeepsTheKeys) {
    Pipe p;
    core::RealClock clock;
    KeyReader reader(p.ends[0], clock, false, "");
    p.write("a\x1b[?62;4cb");
    int turns = 0;
    std::vector<TerminalReply> replies;
    reader.read_until([&]() -> std::optional<Nanos> {
        ++turns;
        for (TerminalReply& r : reader.take_replies()) replies.push_back(r);
        return replies.empty() ? clock.now() + 1000 * ms : KeyReader::at_once;
    });
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].text, "62;4");
    EXPECT_EQ(turns, 2) << "a turn before the look, and one after it";
    EXPECT_EQ(reader.take_keys(), "ab");
    // A deadline that has passed: no look at all.
    p.write("c");
    reader.read_until([] { return KeyReader::at_once; });
    EXPECT_FALSE(reader.keys_waiting());
}

} // namespace
} // namespace screen
