// The raw mode on a real pseudo-terminal in this process: which typed bytes
// reach the program, what comes back, and that leaving gives the terminal,
// its file flags and the signal handlers back as they were.
#include "screen/terminal/terminal_modes.h"

#include "screen/process/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/testing/vterm_harness.h"

namespace screen {
namespace {

// Owns both ends of a pseudo-terminal. The master plays the screen and keyboard, the slave is the
// device whose modes are under test. Both ends stay open until the destructor, so neither sees a
// hang-up while a test is running.
struct Pty {
    Pty() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        // Non-blocking is set on the master's own open file, which the slave does not share. The
        // slave's flags therefore stay as openpty gave them, and LeavingGivesEverythingBack can
        // compare them.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    // What can be read from `fd` within a short while.
    static std::string drain(int fd, int wait_ms = 50) {
        std::string got;
        pollfd p{fd, POLLIN, 0};
        // The slave is a blocking descriptor, so each read waits for poll to report something
        // first; otherwise an empty queue would hang the test.
        while (poll(&p, 1, wait_ms) > 0) {
            char buf[256];
            ssize_t n = read(fd, buf, sizeof buf);
            // poll also returns above 0 for a hang-up or an error with no bytes behind it; without
            // this break the loop would spin.
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            // Once something has arrived, 20 ms of silence ends the drain; the full wait is spent
            // only when nothing comes at all.
            wait_ms = 20;
        }
        return got;
    }
    int master = -1, slave = -1;
};

TEST(TerminalModes, TypedBytesReachTheProgramAsTheyAre) {
    struct Case {
        const char* what;
        std::string typed;
        std::string arrives;
    };
    const std::vector<Case> cases = {
        {"Ctrl+C", "\x03", "\x03"},
        {"Ctrl+Z", "\x1a", "\x1a"},
        {"Enter stays CR", "\r", "\r"},
        {"a line feed", "\n", "\n"},
        {"Ctrl+S and Ctrl+Q are no flow control", "\x13\x11", "\x13\x11"},
        {"Ctrl+O, Ctrl+V, Ctrl+D, Ctrl+U, Ctrl+W, Ctrl+R", "\x0f\x16\x04\x15\x17\x12", "\x0f\x16\x04\x15\x17\x12"},
        {"Backspace's DEL", "\x7f", "\x7f"},
        {"an arrow's sequence", "\x1b[A", "\x1b[A"},
        {"UTF-8 keeps its eighth bit", "\xc3\xa9", "\xc3\xa9"},
        // The break key gives no byte, and empties no queue: a read after
        // a poll must find what the poll saw (the backend discards the
        // waiting keys itself when it takes the break).
        {"Ctrl+\\ is the break key", "a\x1c" "b", "ab"},
    };
    for (const Case& c : cases) {
        // A new pair for each case, so that bytes or modes left by one case cannot reach the next.
        Pty pty;
        termios t;
        ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
        termios raw = terminal_modes::raw_settings(t);
        // The settings must be in place before the bytes are written: the terminal converts input
        // as it arrives, and with ICRNL still on a "\r" would already be queued as "\n". No
        // handler is installed here, and none is needed for the break key, as openpty does not
        // make this the process's controlling terminal.
        ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);
        ASSERT_EQ(write(pty.master, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
        EXPECT_EQ(Pty::drain(pty.slave), c.arrives) << c.what;
        EXPECT_EQ(Pty::drain(pty.master, 10), "") << c.what << ": nothing is echoed";
    }
}

TEST(TerminalModes, RawSettingsKeepSignalsOnTheBreakKey) {
    termios cooked{};
    // Built by hand, so the result does not hang on a system's defaults. VQUIT starts as 28, the
    // same key as break_key, which shows that key moving from quit to interrupt.
    cooked.c_iflag = ICRNL | IXON | BRKINT;
    cooked.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_cc[VINTR] = 3;
    cooked.c_cc[VQUIT] = 28;
    cooked.c_cc[VSUSP] = 26;
    termios raw = terminal_modes::raw_settings(cooked);
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_EQ(raw.c_oflag, cooked.c_oflag); // output is left as the terminal had it
    EXPECT_EQ(raw.c_cc[VINTR], terminal_modes::break_key);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST(TerminalModes, LeavingGivesEverythingBack) {
    struct Case {
        bool write_bytes;
        std::string written;
    };
    // Both rounds enter with the same put-back bytes; only the flag given to leave decides whether
    // the master sees them.
    for (const Case& c : {Case{true, "\x1b[0m\x1b[?25h"}, Case{false, ""}}) {
        Pty pty;
        termios before;
        ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
        int flags_before = fcntl(pty.slave, F_GETFL);
        struct sigaction int_before {};
        sigaction(SIGINT, nullptr, &int_before);

        // This checks that enter returned a value at all; a TypedAhead of 0 bytes passes too.
        ASSERT_TRUE(terminal_modes::enter(pty.slave, pty.slave, "\x1b[0m\x1b[?25h"));
        EXPECT_TRUE(terminal_modes::entered());
        termios during;
        tcgetattr(pty.slave, &during);
        EXPECT_FALSE(during.c_lflag & ICANON);
        EXPECT_EQ(fcntl(pty.slave, F_GETFL), flags_before) << "standard input stays blocking";

        terminal_modes::leave(c.write_bytes);
        EXPECT_FALSE(terminal_modes::entered());
        termios after;
        tcgetattr(pty.slave, &after);
        EXPECT_EQ(harness::settings_differences(before, after), "");
        EXPECT_EQ(fcntl(pty.slave, F_GETFL), flags_before);
        struct sigaction int_after {};
        sigaction(SIGINT, nullptr, &int_after);
        EXPECT_EQ(int_after.sa_handler, int_before.sa_handler);
        EXPECT_EQ(Pty::drain(pty.master), c.written);
    }
}

TEST(TerminalModes, SignalsAreNotedOnceEach) {
    Pty pty;
    // An assertion rather than an expectation: without the handlers, the raise of SIGINT below
    // would end the whole test run.
    ASSERT_TRUE(terminal_modes::enter(pty.slave, pty.slave, ""));
    struct Case {
        int signal;
        bool (*take)();
    };
    for (const Case& c : {Case{SIGINT, process::signals::take_break}, Case{SIGWINCH, process::signals::take_resize},
                          Case{SIGCONT, process::signals::take_continued}}) {
        EXPECT_FALSE(c.take()) << c.signal;
        // raise returns only after the handler has run, so the note can be looked for at once. The
        // take before it shows nothing was pending, the second take after it that the first one
        // cleared the note.
        raise(c.signal);
        EXPECT_TRUE(c.take()) << c.signal;
        EXPECT_FALSE(c.take()) << c.signal;
    }
    terminal_modes::leave(false);
}

TEST(TerminalModes, NotATerminalChangesNothing) {
    int fds[2];
    // tcgetattr fails on a pipe, and enter returns there, before it installs handlers or guards
    // anything. Moving the installation ahead of that check would break this test.
    ASSERT_EQ(pipe(fds), 0);
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    EXPECT_FALSE(terminal_modes::enter(fds[0], fds[1], "x"));
    EXPECT_FALSE(terminal_modes::entered());
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
} // namespace screen
