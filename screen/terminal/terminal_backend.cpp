// The terminal backend: a run shown in the terminal it was started from.
//
// At the start the terminal's visible lines are pushed up into its
// scrollback and the 80x25 picture is drawn at the top-left of the visible
// area; no alternate screen is used, so at the end the last picture stays
// and the prompt comes below its 25 rows. Keys are read raw (poll, never a
// non-blocking descriptor) and decoded to PC codes; Ctrl+\ and SIGINT are
// Ctrl+Break. Sleeps go to the absolute deadlines the Console gives. A
// terminal smaller than 80x25 shows a notice until it is made large
// enough. Graphics is shown in a window or in the terminal's pixels
// (graphics_view.h), when the program links them.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "screen/core/clock.h"
#include "screen/core/signals.h"
#include "screen/core/write_all.h"
#include "screen/terminal/key_decoder.h"
#include "screen/terminal/renderer.h"
#include "screen/terminal/terminal_backend.h"
#include "screen/terminal/terminal_modes.h"

namespace screen {

namespace {

namespace signals = core::signals;

// Whatever state a present, a crash or a stop left the terminal in: no
// synchronized output pending, plain colours, no scroll region, the cursor
// below the picture's 25 rows and visible.
constexpr std::string_view put_back_bytes = "\x1b[?2026l\x1b[0m\x1b[r\x1b[25H\r\n\x1b[?25h";

// A window whose events cannot be waited for (wayland's) is looked at this often.
constexpr int window_pump_ms = 4;
// A busy loop that shows something new at every turn idles this long at each poll.
constexpr Nanos busy_idle = 1 * nanos_per_ms;

// Terminals known to erase in the current background colour; elsewhere a
// blank is written as a space.
bool erases_in_colour(const core::Settings& settings) {
    if (settings.in_tmux) return true;
    const std::string_view term = settings.term;
    constexpr std::array<std::string_view, 15> known{"xterm", "tmux", "rxvt", "linux", "alacritty", "foot",
                                                      "kitty", "wezterm", "vte", "gnome", "konsole", "st-",
                                                      "putty", "contour", "ghostty"};
    for (std::string_view k : known)
        if (term.starts_with(k)) return true;
    return term == "st";
}

class TerminalBackend final : public Backend {
public:
    TerminalBackend(int in_fd, int out_fd, const core::Settings& settings, GraphicsViews views);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const Frame& frame) override;
    std::string poll_keys(Wait wait) override;
    Nanos now() override { return clock_.now(); }
    void sleep_until(Nanos deadline) override;
    common::TimeOfDay time_of_day() override { return core::local_time_of_day(); }
    bool take_break() override;
    bool open_graphics() override;
    std::optional<OutputFailure> finish(const Frame& frame, int status) override;

private:
    void measure();
    void show_notice();
    void handle_events();
    void draw(const TextScreen& text);
    void show_graphics(const Framebuffer& graphics);
    bool break_arrived();
    void read_keys();
    void wait_for_input(std::optional<Nanos> deadline);
    void write_out(std::string_view bytes);

    int in_fd_, out_fd_;
    core::Settings settings_;
    GraphicsViews views_;
    TerminalFeatures features_;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    Keyboard arrived_; // keys decoded and not yet handed on
    core::RealClock clock_;
    int rows_ = TextScreen::rows, columns_ = TextScreen::columns;
    bool too_small_ = false;
    bool break_ = false;
    bool finished_ = false;
    std::uint64_t graphics_shown_ = 0;       // the framebuffer version the view shows
    bool graphics_shown_once_ = false;
    std::unique_ptr<GraphicsView> view_;
};

TerminalBackend::TerminalBackend(int in_fd, int out_fd, const core::Settings& settings, GraphicsViews views)
    : in_fd_(in_fd), out_fd_(out_fd), settings_(settings), views_(std::move(views)),
      features_{settings.truecolor_named(), erases_in_colour(settings)}, renderer_(features_) {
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
    std::string out = renderer_.release() + "\x1b[?2026h\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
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
    const bool resized = signals::take_resize();
    const bool continued = signals::take_continued();
    if (!resized && !continued) return;
    const bool was_small = too_small_;
    measure();
    if (too_small_) {
        show_notice();
        return;
    }
    if (was_small || continued) write_out("\x1b[?25h");
    write_out(renderer_.redraw());
}

// While the terminal is too small the picture is taken as shown under the
// notice, and drawn whole once the terminal is large enough again.
void TerminalBackend::draw(const TextScreen& text) {
    const std::string bytes = renderer_.present(text);
    if (!too_small_) write_out(bytes);
}

void TerminalBackend::show_graphics(const Framebuffer& graphics) {
    if (!view_ || (graphics_shown_once_ && graphics.version() == graphics_shown_)) return;
    // Pixels in the terminal need the terminal; a window does not.
    if (too_small_ && !view_->has_own_keys()) return;
    if (!view_->has_own_keys()) write_out(renderer_.release());
    view_->show(graphics);
    graphics_shown_ = graphics.version();
    graphics_shown_once_ = true;
    if (!view_->has_own_keys()) renderer_.forget_pen();
}

void TerminalBackend::present(const Frame& frame) {
    handle_events();
    draw(frame.text);
    if (frame.graphics) show_graphics(*frame.graphics);
}

bool TerminalBackend::break_arrived() {
    if (signals::take_break()) break_ = true;
    return break_;
}

bool TerminalBackend::take_break() {
    const bool b = break_arrived();
    break_ = false;
    return b;
}

void TerminalBackend::read_keys() {
    std::array<char, 4096> buf;
    const ssize_t n = read(in_fd_, buf.data(), buf.size());
    if (n > 0) {
        decoder_.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)), now(), arrived_);
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The terminal is gone (hung up, closed): no key will ever come.
    decoder_.flush(arrived_);
    if (!arrived_.waiting()) throw InputExhausted{"the terminal closed"};
}

std::string TerminalBackend::poll_keys(Wait wait) {
    if (!arrived_.waiting()) {
        switch (wait.kind) {
        case Wait::Kind::look: wait_for_input(now()); break;
        case Wait::Kind::up_to: wait_for_input(now() + std::max<Nanos>(wait.span, 0)); break;
        case Wait::Kind::idle:
            if (wait.still) wait_for_input(std::nullopt);
            else wait_for_input(now() + busy_idle);
            break;
        case Wait::Kind::until_key: wait_for_input(std::nullopt); break;
        }
    }
    return arrived_.take_all();
}

// Waits until a key or a break arrives, or the deadline passes (none: no
// limit), handling resizes and stops meanwhile. Always looks once.
void TerminalBackend::wait_for_input(std::optional<Nanos> deadline) {
    const bool pump_view = view_ && view_->has_own_keys();
    const signals::FlagSignalsHeld held;
    for (bool first = true;; first = false) {
        handle_events();
        if (break_arrived()) return;
        const Nanos t = now();
        decoder_.expire(t, arrived_);
        if (arrived_.waiting()) return;
        if (!first && deadline && t >= *deadline) return;

        std::optional<Nanos> timeout;
        if (deadline) timeout = std::max<Nanos>(*deadline - t, 0);
        if (decoder_.holding()) {
            const Nanos esc = std::max<Nanos>(decoder_.deadline() - t, 0);
            timeout = timeout ? std::min(*timeout, esc) : esc;
        }
        std::array<pollfd, 2> fds{pollfd{in_fd_, POLLIN, 0}, pollfd{-1, POLLIN, 0}};
        if (pump_view) {
            // Everything the window has is taken now, so that its connection
            // shows anything new that comes while this waits.
            bool window_break = false;
            arrived_.push_codes(view_->take_keys(0, window_break));
            // Ctrl+Pause/Break in the window, or the window closed, is a break.
            if (window_break) break_ = true;
            if (break_arrived() || arrived_.waiting()) return;
            fds[1].fd = view_->event_fd();
            if (fds[1].fd < 0) {
                const Nanos pump = window_pump_ms * nanos_per_ms;
                timeout = timeout ? std::min(*timeout, pump) : pump;
            }
        }
        const timespec span = core::RealClock::span(timeout.value_or(0));
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        if (ppoll(fds.data(), count, timeout ? &span : nullptr, &held.outside()) > 0 && (fds[0].revents & (POLLIN | POLLHUP)))
            read_keys();
    }
}

// Toward the same deadline after every signal, so that a resize or a
// Ctrl+Break during a pause neither shortens nor lengthens it.
void TerminalBackend::sleep_until(Nanos deadline) {
    clock_.sleep_until(deadline, [this] { handle_events(); });
}

bool TerminalBackend::open_graphics() {
    if (!view_ && views_.window) view_ = views_.window(settings_);
    if (!view_ && views_.terminal_pixels) view_ = views_.terminal_pixels(settings_, TerminalIo{in_fd_, out_fd_});
    if (view_ && !view_->has_own_keys()) renderer_.forget_pen(); // it may have asked the terminal things
    return view_ != nullptr;
}

std::optional<OutputFailure> TerminalBackend::finish(const Frame& frame, int status) {
    (void)status; // the picture ends the same way whatever the status
    handle_events();
    if (too_small_) {
        // No room for the picture: it goes out line by line, wrapped as
        // the terminal wraps, so that it is at least in the scrollback.
        write_out(renderer_.release() + "\x1b[0m\x1b[H\x1b[2J" + plain_rows(frame.text, features_));
    } else {
        draw(frame.text);
        write_out(renderer_.release() + "\x1b[0m\x1b[25H\r\n");
    }
    if (frame.graphics) show_graphics(*frame.graphics);
    if (view_) view_->finish();
    write_out("\x1b[0m\x1b[?25h");
    terminal_modes::leave(false);
    finished_ = true;
    return std::nullopt; // a terminal that cannot be written to is gone: there is no one to tell
}

// A terminal that can no longer be written to is gone: there is no one to tell.
void TerminalBackend::write_out(std::string_view bytes) { (void)core::write_all(out_fd_, bytes); }

} // namespace

std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd, const core::Settings& settings,
                                               GraphicsViews views) {
    return std::make_unique<TerminalBackend>(in_fd, out_fd, settings, std::move(views));
}

} // namespace screen
