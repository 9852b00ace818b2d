// File operations while signals come: a call that a signal interrupts is
// made again, unless the installed check says a Ctrl+Break was noted, and
// then Interrupted ends the wait. And a FIFO is read as its writer writes,
// not once it has finished.
#include "common/interrupts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/run_error.h"
#include "common/test_scratch_folder.h"
#include "common/text_file.h"

namespace {

using common::TextFile;
using common::testing::ScratchFolder;
using namespace std::chrono_literals;

extern "C" void note_signal(int) {}

// A handler for SIGUSR1 without SA_RESTART, as a screen's resize handler is:
// a waiting call it interrupts fails with EINTR.
class InterruptingSignal {
public:
    InterruptingSignal() {
        struct sigaction a {};
        a.sa_handler = note_signal;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGUSR1, &a, &previous_);
    }
    ~InterruptingSignal() {
        ::sigaction(SIGUSR1, &previous_, nullptr);
        common::set_interrupt_check(nullptr);
    }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    struct sigaction previous_ {};
};

pid_t thread_id() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// True once the thread waits in the open of a FIFO for the other end.
bool waits_for_the_other_end(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/wchan");
    std::string where;
    in >> where;
    return where == "wait_for_partner";
}

// From another thread: waits until `reader` waits in its open, interrupts
// the wait `signals` times, then opens the FIFO's other end and writes
// `text` (the open gives up when no reader comes within a few seconds). No
// text: no writer, the reader's wait is left to end by itself.
void interrupt_then_write(pthread_t reader_thread, pid_t reader, const std::string& fifo, int signals,
                          const std::string& text, std::atomic<bool>& waited) {
    for (int i = 0; i < 5000 && !waits_for_the_other_end(reader); ++i) std::this_thread::sleep_for(1ms);
    waited = waits_for_the_other_end(reader);
    for (int i = 0; i < signals; ++i) {
        ::pthread_kill(reader_thread, SIGUSR1);
        std::this_thread::sleep_for(5ms);
    }
    if (text.empty()) return;
    for (int i = 0; i < 3000; ++i) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // ENXIO while no reader is there
        if (fd >= 0) {
            if (::write(fd, text.data(), text.size()) < 0) ADD_FAILURE() << "no write";
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

TEST(InterruptedCalls, AnInterruptedOpenIsMadeAgain) {
    InterruptingSignal signal;
    ScratchFolder folder;
    std::string fifo = folder.file("f.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> waited{false};
    std::thread writer(interrupt_then_write, ::pthread_self(), thread_id(), fifo, 5, "42\r\n", std::ref(waited));
    TextFile file(fifo);
    file.open_for_reading();
    EXPECT_EQ(file.read_whole_number(), 42);
    file.close();
    writer.join();
    EXPECT_TRUE(waited) << "the open never waited for its writer";
}

bool break_noted() { return true; }

TEST(InterruptedCalls, ACtrlBreakNotedEndsTheWait) {
    InterruptingSignal signal;
    common::set_interrupt_check(break_noted);
    ScratchFolder folder;
    std::string fifo = folder.file("f.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> waited{false};
    std::thread writer(interrupt_then_write, ::pthread_self(), thread_id(), fifo, 1, "", std::ref(waited));
    TextFile file(fifo);
    bool interrupted = false;
    try {
        file.open_for_reading();
    } catch (const common::Interrupted&) {
        interrupted = true;
    }
    writer.join();
    EXPECT_TRUE(interrupted);
    EXPECT_TRUE(waited) << "the open never waited for its writer";
}

TEST(InterruptedCalls, WithoutASignalTheCheckIsNotAsked) {
    common::set_interrupt_check(break_noted);
    ScratchFolder folder;
    folder.put("f.txt", "7\r\n");
    TextFile file(folder.file("f.txt"));
    file.open_for_reading();
    EXPECT_EQ(file.read_whole_number(), 7);
    file.close();
    common::set_interrupt_check(nullptr);
}

// The writer writes its second number only after the reader has read the
// first: a reader that waited for the end of the FIFO would never see it.
TEST(FifoReading, AFifoIsReadAsItComes) {
    ScratchFolder folder;
    std::string fifo = folder.file("f.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> first_read{false};
    bool second_waited = false;
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        if (::write(fd, "12 ", 3) != 3) ADD_FAILURE() << "no write";
        for (int i = 0; i < 5000 && !first_read; ++i) std::this_thread::sleep_for(1ms);
        second_waited = first_read;
        if (::write(fd, "13\r\n", 4) != 4) ADD_FAILURE() << "no write";
        ::close(fd);
    });
    TextFile file(fifo);
    file.open_for_reading();
    EXPECT_EQ(file.read_whole_number(), 12);
    first_read = true;
    EXPECT_EQ(file.read_whole_number(), 13);
    file.skip_line();
    EXPECT_TRUE(file.at_end());
    file.close();
    writer.join();
    EXPECT_TRUE(second_waited) << "the first number came only with the end of the FIFO";
}

} // namespace
