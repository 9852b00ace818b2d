// The pipe backend: no terminal and no key script. Keys are the bytes of
// standard input, decoded as a terminal's, with a line feed taken as Enter
// (a carriage return and line feed pair is one Enter), so `printf '5\n'`
// types a number. The clock is real; graphics opens in memory. Nothing is
// shown while the program runs; at its end the text screen is printed as
// plain text: each row without its trailing blanks, the blank rows below
// the last written one left out, each glyph as its Unicode character in
// UTF-8, or (where the locale's codeset is not UTF-8) as the plain ASCII
// sign most like it, so that no byte of 128 or more, a C1 control on an
// 8-bit terminal among them, is ever printed. SIGINT is Ctrl+Break.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "screen/core/clock.h"
#include "screen/core/signals.h"
#include "screen/core/write_all.h"
#include "screen/pipe/pipe_backend.h"
#include "screen/terminal/glyphs.h"
#include "screen/terminal/key_decoder.h"

namespace screen {

namespace {

namespace signals = core::signals;

// The text screen as plain text, as the pipe backend prints it at the end.
std::string plain_text(const TextScreen& text, PrintedText printed) {
    std::string out;
    std::size_t kept = 0; // the length of out up to the last row with something on it
    for (int y = 1; y <= TextScreen::rows; ++y) {
        int last = TextScreen::columns;
        while (last >= 1 && (text.at(last, y).ch == ' ' || text.at(last, y).ch == 0)) --last;
        for (int x = 1; x <= last; ++x) {
            const std::uint8_t ch = text.at(x, y).ch;
            if (printed == PrintedText::utf8) out += utf8_glyph(ch);
            else out += plain_ascii_glyph(ch);
        }
        out += '\n';
        if (last >= 1) kept = out.size();
    }
    out.resize(kept);
    return out;
}

class PipeBackend final : public Backend {
public:
    PipeBackend(int in_fd, int out_fd, PrintedText printed, bool output_closed)
        : in_(in_fd), out_(out_fd), printed_(printed), output_closed_(output_closed) {
        signals::install(signals::Scope::pipe);
    }
    ~PipeBackend() override { signals::uninstall(); }
    PipeBackend(const PipeBackend&) = delete;
    PipeBackend& operator=(const PipeBackend&) = delete;

    void present(const Frame&) override {}

    std::string poll_keys(Wait wait) override {
        std::optional<Nanos> deadline;
        switch (wait.kind) {
        case Wait::Kind::look: deadline = now(); break;
        case Wait::Kind::up_to: deadline = now() + std::max<Nanos>(wait.span, 0); break;
        case Wait::Kind::idle:
            if (!wait.still) deadline = now() + nanos_per_ms;
            break;
        case Wait::Kind::until_key: break;
        }
        for (bool first = true;; first = false) {
            const Nanos t = now();
            if (decoder_.holding() && t >= decoder_.deadline()) decoder_.expire(t, arrived_);
            if (arrived_.waiting() || break_) break;
            if (at_end_) {
                decoder_.flush(arrived_);
                if (!arrived_.waiting())
                    throw InputExhausted{"standard input ended while the program waits for a key"};
                break;
            }
            std::optional<Nanos> timeout;
            if (deadline) {
                if (!first && t >= *deadline) break;
                timeout = std::max<Nanos>(*deadline - t, 0);
            }
            if (decoder_.holding()) {
                const Nanos esc = std::max<Nanos>(decoder_.deadline() - t, 0);
                timeout = timeout ? std::min(*timeout, esc) : esc;
            }
            read_input(timeout);
        }
        return arrived_.take_all();
    }

    Nanos now() override { return clock_.now(); }
    void sleep_until(Nanos deadline) override { clock_.sleep_until(deadline); }
    common::TimeOfDay time_of_day() override { return core::local_time_of_day(); }

    bool take_break() override {
        if (signals::take_break()) break_ = true;
        return std::exchange(break_, false);
    }

    bool open_graphics() override { return true; }

    std::optional<OutputFailure> finish(const Frame& frame, int status) override {
        (void)status;
        std::optional<OutputFailure> failed;
        if (output_closed_) errno = EBADF;
        if (output_closed_ || !core::write_all(out_, plain_text(frame.text, printed_)))
            failed = OutputFailure{errno, std::string("the screen could not be written: ") + std::strerror(errno)};
        signals::uninstall();
        return failed;
    }

private:
    // Waits up to `timeout` (none: until something happens) and decodes what came.
    void read_input(std::optional<Nanos> timeout) {
        const signals::FlagSignalsHeld held;
        if (signals::take_break()) {
            break_ = true;
            return;
        }
        pollfd p{in_, POLLIN, 0};
        const timespec span = core::RealClock::span(timeout.value_or(0));
        if (ppoll(&p, 1, timeout ? &span : nullptr, &held.outside()) <= 0) {
            if (signals::take_break()) break_ = true;
            return; // nothing, or a signal
        }
        char buf[4096];
        const ssize_t n = ::read(in_, buf, sizeof buf);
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
    PrintedText printed_;
    core::RealClock clock_;
    KeyDecoder decoder_;
    Keyboard arrived_;
    bool at_end_ = false;
    bool after_cr_ = false;
    bool break_ = false;
    bool output_closed_;
};

} // namespace

std::unique_ptr<Backend> make_pipe_backend(int in_fd, int out_fd, PrintedText text, bool output_closed) {
    return std::make_unique<PipeBackend>(in_fd, out_fd, text, output_closed);
}

} // namespace screen
