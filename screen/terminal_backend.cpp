// The terminal backend: a run shown in the terminal it was started from.
//
// At the start the terminal's visible lines are pushed up into its
// scrollback and the 80x25 picture is drawn at the top-left of the visible
// area; no alternate screen is used, so at the end the last picture stays
// and the prompt comes below its 25 rows. Keys are read raw (poll, never a
// non-blocking descriptor) and decoded to PC codes; Ctrl+\ and SIGINT are
// Ctrl+Break. Sleeps go to absolute deadlines, and a pause right after
// another counts from its deadline, so that late wake-ups do not add up; a
// busy loop's poll idles longer the more its redraws cost. A terminal smaller than
// 80x25 shows a notice until it is made large enough. Graphics is shown in
// a window or in the terminal's pixels (pixel_view.h).
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "screen/backends.h"
#include "screen/key_decoder.h"
#include "screen/pixel_view.h"
#include "screen/terminal_modes.h"
#include "screen/terminal_renderer.h"

namespace screen {

namespace {

// Whatever state a present, a crash or a stop left the terminal in: no
// synchronized output pending, plain colours, no scroll region, the cursor
// below the picture's 25 rows and visible.
constexpr std::string_view put_back_bytes = "\x1b[?2026l\x1b[0m\x1b[r\x1b[25H\r\n\x1b[?25h";

// A window's keys are pumped with waits this short between looks at the terminal.
constexpr int window_pump_ms = 4;

bool truecolor_terminal() {
    const char* c = std::getenv("COLORTERM");
    std::string_view v = c ? c : "";
    return v == "truecolor" || v == "24bit";
}

// Terminals known to erase in the current background colour; elsewhere a
// blank is written as a space.
bool erases_in_colour() {
    if (const char* tmux = std::getenv("TMUX"); tmux && *tmux) return true;
    const char* t = std::getenv("TERM");
    std::string_view term = t ? t : "";
    constexpr std::array<std::string_view, 15> known{"xterm", "tmux", "rxvt", "linux", "alacritty", "foot",
                                                      "kitty", "wezterm", "vte", "gnome", "konsole", "st-",
                                                      "putty", "contour", "ghostty"};
    for (std::string_view k : known)
        if (term.starts_with(k)) return true;
    return term == "st";
}

// The signals whose handlers only note a flag (a break, a resize, a
// continue), held back while a wait looks at those flags and let in only
// inside ppoll: one that came between the look and the wait would
// otherwise wait with it until the next key.
class FlagSignalsHeld {
public:
    FlagSignalsHeld() {
        sigset_t flagged;
        sigemptyset(&flagged);
        for (int s : {SIGINT, SIGWINCH, SIGCONT}) sigaddset(&flagged, s);
        sigprocmask(SIG_BLOCK, &flagged, &outside_);
    }
    ~FlagSignalsHeld() { sigprocmask(SIG_SETMASK, &outside_, nullptr); }
    FlagSignalsHeld(const FlagSignalsHeld&) = delete;
    FlagSignalsHeld& operator=(const FlagSignalsHeld&) = delete;
    const sigset_t& outside() const { return outside_; }

private:
    sigset_t outside_;
};

timespec monotonic_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

class TerminalBackend final : public Backend {
public:
    TerminalBackend(int in_fd, int out_fd);
    ~TerminalBackend() override;

    void present(TextScreen& text, Framebuffer* graphics) override;
    void poll_input(Keyboard& keys, Millis wait) override;
    Millis now() override;
    void sleep_until(Millis deadline) override;
    common::TimeOfDay time_of_day() override;
    bool take_break() override;
    bool open_graphics() override;
    void finish(TextScreen& text, Framebuffer* graphics, int status) override;

private:
    void measure();
    void show_notice();
    void handle_events();
    void draw(TextScreen& text);
    void show_graphics(Framebuffer& graphics);
    bool break_arrived();
    void read_keys(Keyboard& keys);
    void wait_for_input(Keyboard& keys, Millis wait);
    void write_out(std::string_view bytes);

    int in_fd_, out_fd_;
    TerminalFeatures features_;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    int rows_ = TextScreen::rows, columns_ = TextScreen::columns;
    bool too_small_ = false;
    bool break_ = false;
    bool finished_ = false;
    timespec origin_;
    // For a busy loop's polls: whether anything was shown since the last
    // poll, and when that poll returned.
    bool shown_since_poll_ = true;
    std::optional<timespec> last_poll_end_;
    // For pauses one after another: the time the last now() read, the last
    // pause's deadline and how late its wake-up was.
    Millis last_now_ = 0;
    std::optional<Millis> last_deadline_;
    std::int64_t last_lateness_us_ = 0;
    TextScreen* shown_text_ = nullptr; // what the last present showed, for redraws while waiting
    std::unique_ptr<PixelView> view_;
};

TerminalBackend::TerminalBackend(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), features_{truecolor_terminal(), erases_in_colour()},
      renderer_(features_), origin_(monotonic_now()) {
    measure();
    terminal_modes::enter(in_fd_, out_fd_, put_back_bytes);
    // Every visible line goes up into the scrollback; the first present
    // then clears the empty screen and draws the picture at the top.
    write_out(std::string(static_cast<std::size_t>(rows_), '\n') + "\x1b[?25h");
    if (too_small_) show_notice();
}

TerminalBackend::~TerminalBackend() {
    if (!finished_) terminal_modes::leave(true);
}

void TerminalBackend::measure() {
    winsize size{};
    if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 || ioctl(in_fd_, TIOCGWINSZ, &size) == 0) {
        if (size.ws_row > 0) rows_ = size.ws_row;
        if (size.ws_col > 0) columns_ = size.ws_col;
    }
    too_small_ = rows_ < TextScreen::rows || columns_ < TextScreen::columns;
    renderer_.set_terminal_rows(rows_);
}

// In place of a picture that would be cut and garbled: what is needed,
// centred, until the terminal is made large enough.
void TerminalBackend::show_notice() {
    const std::string size = std::to_string(columns_) + "x" + std::to_string(rows_);
    const std::array<std::string, 2> lines{
        "Terminal je prilis maly: treba 80x25, teraz " + size + ".",
        "The terminal is too small: 80x25 needed, now " + size + ".",
    };
    std::string out = "\x1b[?2026h\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    int top = std::max(1, rows_ / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].substr(0, static_cast<std::size_t>(columns_));
        int x = 1 + (columns_ - static_cast<int>(line.size())) / 2;
        out += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(x) + "H" + line;
    }
    out += "\x1b[?2026l";
    write_out(out);
    renderer_.redraw_all();
}

// A resize, or the return from a stop: measure again, and show the notice
// or the whole picture anew.
void TerminalBackend::handle_events() {
    bool resized = terminal_modes::take_resize();
    bool continued = terminal_modes::take_continued();
    if (!resized && !continued) return;
    bool was_small = too_small_;
    measure();
    if (too_small_) {
        show_notice();
        return;
    }
    renderer_.redraw_all();
    if (was_small || continued) write_out("\x1b[?25h");
    if (shown_text_) draw(*shown_text_);
}

void TerminalBackend::draw(TextScreen& text) {
    shown_text_ = &text;
    if (too_small_) {
        text.mark_presented(); // drawn whole once the terminal is large enough
        return;
    }
    const std::string bytes = renderer_.present(text);
    if (!bytes.empty()) shown_since_poll_ = true;
    write_out(bytes);
    text.mark_presented();
}

void TerminalBackend::show_graphics(Framebuffer& graphics) {
    if (!view_ || !graphics.changed()) return;
    // Pixels in the terminal need the terminal; a window does not.
    if (too_small_ && !view_->has_own_keys()) return;
    view_->show(graphics);
    shown_since_poll_ = true;
    graphics.mark_presented();
    if (!view_->has_own_keys()) renderer_.forget_pen();
}

void TerminalBackend::present(TextScreen& text, Framebuffer* graphics) {
    shown_text_ = &text;
    handle_events();
    draw(text);
    if (graphics) show_graphics(*graphics);
}

bool TerminalBackend::break_arrived() {
    if (terminal_modes::take_interrupt()) break_ = true;
    return break_;
}

bool TerminalBackend::take_break() {
    bool b = break_arrived();
    break_ = false;
    return b;
}

void TerminalBackend::read_keys(Keyboard& keys) {
    std::array<char, 4096> buf;
    ssize_t n = read(in_fd_, buf.data(), buf.size());
    if (n > 0) {
        decoder_.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)), now(), keys);
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The terminal is gone (hung up, closed): no key will ever come.
    decoder_.flush(keys);
    throw InputExhausted{"the terminal closed"};
}

// A short wait asked while nothing was shown since the last poll is a busy
// loop's idle: stretched by the cost of what the loop did in between.
void TerminalBackend::poll_input(Keyboard& keys, Millis wait) {
    if (wait > 0 && wait != wait_forever && !shown_since_poll_ && last_poll_end_) {
        const timespec t = monotonic_now();
        const std::int64_t work_us = (t.tv_sec - last_poll_end_->tv_sec) * 1'000'000 +
                                     (t.tv_nsec - last_poll_end_->tv_nsec) / 1000;
        wait = busy_poll_wait_ms(static_cast<int>(std::min<Millis>(wait, busy_idle_limit_ms)), work_us);
    }
    wait_for_input(keys, wait);
    shown_since_poll_ = false;
    last_poll_end_ = monotonic_now();
}

void TerminalBackend::wait_for_input(Keyboard& keys, Millis wait) {
    const std::size_t before = keys.size();
    const Millis deadline = wait == wait_forever ? wait_forever : now() + std::max<Millis>(wait, 0);
    const bool pump_view = view_ && view_->has_own_keys();
    const FlagSignalsHeld held;
    for (bool first = true;; first = false) {
        handle_events();
        if (break_arrived()) return;
        Millis t = now();
        decoder_.expire(t, keys);
        if (keys.size() > before) return;
        if (!first && deadline != wait_forever && t >= deadline) return;

        Millis timeout = deadline == wait_forever ? wait_forever : std::max<Millis>(deadline - t, 0);
        if (decoder_.holding()) {
            Millis esc = std::max<Millis>(decoder_.deadline() - t, 0);
            timeout = timeout == wait_forever ? esc : std::min(timeout, esc);
        }
        if (pump_view) {
            view_->pump(keys, 0);
            // Ctrl+Pause/Break in the window, or the window closed, is a break noted on the keys.
            if (break_arrived() || keys.break_noted() || keys.size() > before) return;
            timeout = timeout == wait_forever ? window_pump_ms : std::min<Millis>(timeout, window_pump_ms);
        }
        pollfd p{in_fd_, POLLIN, 0};
        const timespec span{static_cast<time_t>(timeout / 1000), static_cast<long>(timeout % 1000) * 1'000'000};
        int r = ppoll(&p, 1, timeout == wait_forever ? nullptr : &span, &held.outside());
        if (r > 0) read_keys(keys);
    }
}

Millis TerminalBackend::now() {
    timespec t = monotonic_now();
    std::int64_t ns = static_cast<std::int64_t>(t.tv_sec - origin_.tv_sec) * 1'000'000'000 + (t.tv_nsec - origin_.tv_nsec);
    last_now_ = ns / 1'000'000;
    return last_now_;
}

// The deadline was taken as the time of the call (last_now_) plus the
// pause; a pause right after the previous one counts from its deadline.
void TerminalBackend::sleep_until(Millis deadline) {
    deadline -= last_now_ - pause_start_ms(last_now_, last_deadline_, last_lateness_us_);
    timespec until = origin_;
    until.tv_sec += static_cast<time_t>(deadline / 1000);
    until.tv_nsec += static_cast<long>((deadline % 1000) * 1'000'000);
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000;
    }
    // Toward the same deadline after every signal, so that a resize or a
    // Ctrl+Break during a pause neither shortens nor lengthens it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) handle_events();
    const timespec woke = monotonic_now();
    last_deadline_ = deadline;
    last_lateness_us_ = (woke.tv_sec - until.tv_sec) * 1'000'000 + (woke.tv_nsec - until.tv_nsec) / 1000;
}

common::TimeOfDay TerminalBackend::time_of_day() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    return common::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
}

bool TerminalBackend::open_graphics() {
    if (!view_) view_ = open_window_view();
    if (!view_) view_ = open_terminal_view(in_fd_, out_fd_);
    if (view_ && !view_->has_own_keys()) renderer_.forget_pen(); // it may have asked the terminal things
    return view_ != nullptr;
}

void TerminalBackend::finish(TextScreen& text, Framebuffer* graphics, int status) {
    (void)status; // the picture ends the same way whatever the status
    shown_text_ = &text;
    handle_events();
    if (too_small_) {
        // No room for the picture: it goes out line by line, wrapped as
        // the terminal wraps, so that it is at least in the scrollback.
        write_out("\x1b[0m\x1b[H\x1b[2J" + plain_rows(text, features_));
        text.mark_presented();
    } else {
        draw(text);
        write_out("\x1b[0m\x1b[25H\r\n");
    }
    if (graphics) show_graphics(*graphics);
    if (view_) view_->finish();
    write_out("\x1b[0m\x1b[?25h");
    terminal_modes::leave(false);
    finished_ = true;
}

void TerminalBackend::write_out(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(out_fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{out_fd_, POLLOUT, 0}; // someone else made it non-blocking
            poll(&p, 1, 100);
        } else {
            return; // the terminal is gone; nothing more can be shown
        }
    }
}

} // namespace

std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd) {
    return std::make_unique<TerminalBackend>(in_fd, out_fd);
}

} // namespace screen
