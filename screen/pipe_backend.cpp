// The pipe backend: no terminal and no key script. Keys are the bytes of
// standard input, decoded as a terminal's, with a line feed taken as Enter
// (a carriage return and line feed pair is one Enter), so `printf '5\n'`
// types a number. The clock is real; graphics opens in memory. Nothing is
// shown while the program runs; at its end the text screen is printed as
// plain UTF-8 text: each row without its trailing blanks, the blank rows
// below the last written one left out. SIGINT is Ctrl+Break.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "screen/backends.h"
#include "screen/cp437.h"
#include "screen/key_decoder.h"

namespace screen {

namespace {

volatile sig_atomic_t break_signalled = 0;

extern "C" void note_break_signal(int) { break_signalled = 1; }

timespec monotonic_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

long long nanos(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

bool write_all(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The text screen as plain text, as the pipe backend prints it at the end.
std::string plain_text(const TextScreen& text) {
    std::string out;
    std::size_t kept = 0; // the length of out up to the last row with something on it
    for (int y = 1; y <= TextScreen::rows; ++y) {
        int last = TextScreen::columns;
        while (last >= 1 && (text.at(last, y).ch == ' ' || text.at(last, y).ch == 0)) --last;
        for (int x = 1; x <= last; ++x) out += cp437_utf8(text.at(x, y).ch);
        out += '\n';
        if (last >= 1) kept = out.size();
    }
    out.resize(kept);
    return out;
}

class PipeBackend final : public Backend {
public:
    PipeBackend(int in_fd, int out_fd) : in_(in_fd), out_(out_fd), start_(nanos(monotonic_now())) {
        break_signalled = 0;
        struct sigaction sa{};
        sa.sa_handler = note_break_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0; // no SA_RESTART: a poll returns at once when the break comes
        sigaction(SIGINT, &sa, &old_sigint_);
    }

    ~PipeBackend() override { sigaction(SIGINT, &old_sigint_, nullptr); }

    void present(TextScreen& text, Framebuffer* graphics) override {
        text.mark_presented();
        if (graphics) graphics->mark_presented();
    }

    void poll_input(Keyboard& keys, Millis wait) override {
        Millis begin = now();
        for (bool first = true;; first = false) {
            Millis t = now();
            if (decoder_.holding() && t >= decoder_.deadline()) decoder_.expire(t, arrived_);
            if (arrived_.waiting() || break_signalled) break;
            if (at_end_) {
                decoder_.flush(arrived_);
                if (!arrived_.waiting())
                    throw InputExhausted{"standard input ended while the program waits for a key"};
                break;
            }
            int timeout = -1;
            if (wait != wait_forever) {
                Millis left = begin + wait - t;
                if (!first && left <= 0) break;
                timeout = static_cast<int>(left > 0 ? left : 0);
            }
            if (decoder_.holding()) {
                auto esc_left = static_cast<int>(decoder_.deadline() - t);
                if (timeout < 0 || esc_left < timeout) timeout = esc_left > 0 ? esc_left : 0;
            }
            read_input(timeout);
        }
        while (arrived_.waiting()) keys.push_code(arrived_.pop());
    }

    Millis now() override {
        last_now_nanos_ = nanos(monotonic_now()) - start_;
        last_now_ = last_now_nanos_ / 1'000'000;
        return last_now_;
    }

    // The deadline counts from the exact moment of the last now(), so that a
    // delay of n ms is n ms from its call and not from a rounded millisecond.
    void sleep_until(Millis deadline) override {
        long long target = start_ + last_now_nanos_ + (deadline - last_now_) * 1'000'000LL;
        timespec ts{static_cast<time_t>(target / 1'000'000'000LL), static_cast<long>(target % 1'000'000'000LL)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }

    common::TimeOfDay time_of_day() override {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        tm local{};
        localtime_r(&t.tv_sec, &local);
        return common::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
    }

    bool take_break() override {
        bool b = break_signalled != 0;
        break_signalled = 0;
        return b;
    }

    bool open_graphics() override { return true; }

    void finish(TextScreen& text, Framebuffer* graphics, int status) override {
        (void)status;
        present(text, graphics);
        if (!write_all(out_, plain_text(text)))
            std::fprintf(stderr, "dvanast: the screen could not be written: %s\n", std::strerror(errno));
        sigaction(SIGINT, &old_sigint_, nullptr);
    }

private:
    // Waits up to timeout ms (-1: until something happens) and decodes what came.
    void read_input(int timeout) {
        pollfd p{in_, POLLIN, 0};
        int r = ::poll(&p, 1, timeout);
        if (r <= 0) return; // nothing, or a signal (the caller looks at the break)
        char buf[4096];
        ssize_t n = ::read(in_, buf, sizeof buf);
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN) at_end_ = true;
            return;
        }
        if (n == 0) {
            at_end_ = true;
            return;
        }
        decoder_.feed(enter_for_line_feed(std::string_view(buf, static_cast<std::size_t>(n))), now(), arrived_);
    }

    std::string enter_for_line_feed(std::string_view bytes) {
        std::string out;
        for (char c : bytes) {
            if (c == '\n') {
                if (!after_cr_) out += '\r';
            } else {
                out += c;
            }
            after_cr_ = c == '\r';
        }
        return out;
    }

    int in_, out_;
    long long start_;
    long long last_now_nanos_ = 0;
    Millis last_now_ = 0;
    KeyDecoder decoder_;
    Keyboard arrived_;
    bool at_end_ = false;
    bool after_cr_ = false;
    struct sigaction old_sigint_{};
};

} // namespace

std::unique_ptr<Backend> make_pipe_backend(int in_fd, int out_fd) {
    return std::make_unique<PipeBackend>(in_fd, out_fd);
}

} // namespace screen
