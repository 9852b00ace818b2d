// The one wait loop for keys read from a descriptor.
#include "screen/keys/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "screen/process/signals.h"
#include "screen/seam/backend.h"

namespace screen {

namespace {

namespace signals = process::signals;

// A window whose events cannot be waited for (wayland's) is looked at this often.
constexpr Nanos window_pump = 4 * nanos_per_ms;

std::optional<Nanos> earliest(std::optional<Nanos> a, Nanos b) { return a ? std::min(*a, b) : b; }

} // namespace

KeyReader::KeyReader(int fd, const core::RealClock& clock, bool line_feed_is_enter, std::string end_message)
    : fd_(fd), clock_(clock), line_feed_is_enter_(line_feed_is_enter), end_message_(std::move(end_message)) {}

bool KeyReader::break_arrived() {
    if (signals::take_break()) break_ = true;
    return break_;
}

bool KeyReader::take_break() {
    const bool b = break_arrived();
    break_ = false;
    return b;
}

void KeyReader::wait_for_key(const Turn& turn, GraphicsView* window) {
    const signals::FlagSignalsHeld held;
    for (bool first = true;; first = false) {
        const std::optional<Nanos> deadline = turn();
        if (break_arrived()) return;
        decoder_.expire(clock_.now(), keys_);
        if (keys_.waiting()) return;
        if (ended_) {
            decoder_.flush(keys_);
            if (!keys_.waiting()) throw InputExhausted{end_message_};
            return;
        }
        const Nanos now = clock_.now();
        if (!first && deadline && now >= *deadline) return;
        std::optional<Nanos> timeout;
        if (deadline) timeout = std::max<Nanos>(*deadline - now, 0);
        if (decoder_.holding()) timeout = earliest(timeout, std::max<Nanos>(decoder_.deadline() - now, 0));
        int window_fd = -1;
        if (window) {
            // Everything the window has is taken now, so that its connection
            // shows anything new that comes while this waits.
            ViewKeys taken = window->take_keys(0);
            keys_.push_codes(taken.codes);
            // Ctrl+Pause/Break in the window, or the window closed, is a break.
            if (taken.ctrl_break) break_ = true;
            if (break_arrived() || keys_.waiting()) return;
            window_fd = window->event_fd();
            if (window_fd < 0) timeout = earliest(timeout, window_pump);
        }
        look(held.outside(), timeout, window_fd);
    }
}

void KeyReader::read_until(const Turn& turn) {
    const signals::FlagSignalsHeld held;
    for (;;) {
        const std::optional<Nanos> until = turn();
        if (ended_) return;
        std::optional<Nanos> left;
        if (until) {
            left = *until - clock_.now();
            if (*left <= 0) return;
        }
        look(held.outside(), left, -1);
    }
}

void KeyReader::look(const sigset_t& outside, std::optional<Nanos> timeout, int window_fd) {
    std::array<pollfd, 2> fds{pollfd{fd_, POLLIN, 0}, pollfd{window_fd, POLLIN, 0}};
    const timespec span = core::RealClock::span(timeout.value_or(0));
    const nfds_t count = window_fd >= 0 ? 2 : 1;
    // A signal let in ends the poll; the next turn looks at what it noted.
    if (ppoll(fds.data(), count, timeout ? &span : nullptr, &outside) > 0 && fds[0].revents != 0) read_input();
}

void KeyReader::read_input() {
    std::array<char, 4096> buf;
    const ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        ended_ = true;
        return;
    }
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < std::min(typed_before_, count); ++i)
        if (buf[i] == '\n') buf[i] = '\r';
    typed_before_ -= std::min(typed_before_, count);
    std::string_view bytes(buf.data(), count);
    std::string entered;
    if (line_feed_is_enter_) {
        for (char c : bytes) {
            if (c == '\n') {
                if (!after_cr_) entered += '\r';
            } else {
                entered += c;
            }
            after_cr_ = c == '\r';
        }
        bytes = entered;
    }
    // The Esc's time runs on the real clock, whether the program is held or not.
    decoder_.feed(bytes, clock_.now(), keys_);
}

} // namespace screen
