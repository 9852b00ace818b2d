// The terminal backend: a run shown in the terminal it was started from.
//
// At the start the terminal's visible lines are pushed up into its
// scrollback and the 80x25 picture is drawn at the top-left of the visible
// area; no alternate screen is used, so at the end the last picture stays
// and the prompt comes below its 25 rows. The cursor is the PC's underline
// while the program runs (the terminal's own shape again at the end).
//
// One reader: only this backend reads the terminal. Keys are read raw
// (poll, never a non-blocking descriptor) and decoded to PC codes; SIGINT
// and Ctrl+\ (the terminal's interrupt key) are Ctrl+Break. The questions about what the terminal can do
// (terminal_traits.h) are written at the start, and their answers come back
// among the keys, which the key decoder takes them out of: a key typed
// before, between or after the answers is kept in its order. The first
// present waits for the answers a few milliseconds at most (a terminal at
// hand answers in one); until a second has passed, sleeps watch the
// terminal too, so a late answer still sets the colours (the screen is
// drawn again in them at once), and graphics waits for the answers it
// needs. A terminal that answers nothing keeps what the environment says.
//
// Sleeps go to the absolute deadlines the Console gives. A terminal smaller
// than 80x25 shows a notice until it is made large enough, and the program
// is held meanwhile: the clock stops (now() stands still, a sleep does not
// end, a wait does not time out) and goes on where it was; a Ctrl+Break
// still ends the hold. Graphics is shown in a window or in the terminal's
// pixels (graphics_view.h), when the program links them; a picture in the
// terminal is drawn whole again after every resize, and the cursor hidden
// while it is on show.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// synchronized output pending, plain colours and characters, no scroll
// region, the cursor below the picture's 25 rows, visible and of the
// terminal's own shape.
constexpr std::string_view put_back_bytes = "\x1b[?2026l\x1b[0m\x1b(B\x1b[r\x1b[25H\r\n\x1b[?25h\x1b[0 q";
constexpr std::string_view put_back_bytes_linux = "\x1b[0m\x1b(B\x1b[r\x1b[25H\r\n\x1b[?25h\x1b[?0c";

// The PC's cursor is a blinking underline; the Linux console sets its
// cursor's size with a sequence of its own.
constexpr std::string_view pc_cursor = "\x1b[3 q", pc_cursor_linux = "\x1b[?2c";
constexpr std::string_view own_cursor = "\x1b[0 q", own_cursor_linux = "\x1b[?0c";

// A window whose events cannot be waited for (wayland's) is looked at this often.
constexpr int window_pump_ms = 4;
// A busy loop that shows something new at every turn idles this long at each poll.
constexpr Nanos busy_idle = 1 * nanos_per_ms;
// The first present waits at most this long for the answers to the start's
// questions (a terminal at hand answers within a millisecond: xterm, mlterm
// and tmux were measured at 0.2 to 1.3 ms), and nothing waits for them
// after the second; a later answer still counts.
constexpr Nanos first_answer_wait = 5 * nanos_per_ms;
constexpr Nanos answer_time = 1000 * nanos_per_ms;

// Thrown out of a sleep when the terminal became too small during it.
struct HeldInSleep {};

class TerminalBackend final : public Backend, private PixelTerminal {
public:
    TerminalBackend(int in_fd, int out_fd, const core::Settings& settings, GraphicsViews views);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const Frame& frame) override;
    std::string poll_keys(Wait wait) override;
    // Stands still while the terminal is too small.
    Nanos now() override { return rate_.program_time((too_small_ ? hold_start_ : clock_.now()) - held_); }
    void sleep_until(Nanos deadline) override;
    common::TimeOfDay time_of_day() override { return core::local_time_of_day(); }
    bool take_break() override;
    bool open_graphics() override;
    std::optional<OutputFailure> finish(const Frame& frame, int status) override;

private:
    // What a pixel view in this terminal sees of it.
    void write(std::string_view bytes) override { write_out(bytes); }
    const TerminalTraits& traits() const override { return traits_; }

    void measure();
    void judge();
    void show_notice();
    void handle_events();
    void repaint(bool continued);
    void draw(const TextScreen& text);
    void show_graphics(const Framebuffer& graphics);
    bool break_arrived();
    bool read_input();
    void take_answers();
    bool answers_pending() const { return !answers_closed_ && clock_.now() < answers_until_; }
    void await_answers(Nanos until);
    void wait_while_small();
    void wait_for_input(std::optional<Nanos> deadline);
    void write_out(std::string_view bytes);
    bool pixels_in_terminal() const { return view_ && !view_->has_own_keys(); }
    bool text_covered() const { return pixels_in_terminal() && view_->covers_text(); }
    bool picture_on_show() const { return pixels_in_terminal() && graphics_shown_once_; }
    std::string_view cursor_shape() const { return traits_.linux_console ? pc_cursor_linux : pc_cursor; }

    int in_fd_, out_fd_;
    core::Settings settings_;
    GraphicsViews views_;
    MeasuredSize size_, asked_at_;
    TerminalTraits traits_;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    Keyboard arrived_; // keys decoded and not yet handed on
    core::RealClock clock_;
    core::ClockRate rate_; // of the program's clock: now() and the deadlines it is given
    std::vector<TerminalReply> answers_; // to the start's questions, in order
    bool answers_closed_ = false;        // their last one (the attributes) came
    Nanos answers_until_ = 0;            // on the real clock: no wait for them after it
    bool first_present_ = true;
    bool terminal_gone_ = false;
    // The hold while the terminal is too small: the real time held before
    // the current hold, and when that began.
    Nanos held_ = 0, hold_start_ = 0;
    bool too_small_ = false;
    bool break_ = false;
    bool finished_ = false;
    // The models of the last present (the Console's, alive for the run),
    // for drawing anew when the terminal lost its picture.
    const TextScreen* last_text_ = nullptr;
    const Framebuffer* last_graphics_ = nullptr;
    std::uint64_t graphics_shown_ = 0; // the framebuffer version the view shows
    bool graphics_shown_once_ = false;
    bool graphics_stale_ = false;      // the terminal lost the picture
    bool text_lifted_ = false;         // the text screen went up into the scrollback under a picture
    std::array<Cell, TextScreen::columns * TextScreen::rows> lifted_cells_{};
    std::unique_ptr<GraphicsView> view_;
};

TerminalBackend::TerminalBackend(int in_fd, int out_fd, const core::Settings& settings, GraphicsViews views)
    : in_fd_(in_fd), out_fd_(out_fd), settings_(settings), views_(std::move(views)), renderer_(TerminalFeatures{}),
      rate_{settings.clock_rate} {
    measure();
    asked_at_ = size_;
    judge();
    renderer_.set_features(renderer_features(traits_, settings_));
    terminal_modes::enter(in_fd_, out_fd_, traits_.linux_console ? put_back_bytes_linux : put_back_bytes);
    // Every visible line goes up into the scrollback; the first present
    // then clears the empty screen and draws the picture at the top.
    std::string start(static_cast<std::size_t>(size_.rows), '\n');
    start += "\x1b[?25h";
    start += cursor_shape();
    start += terminal_queries(settings_, views_.terminal_pixels != nullptr);
    write_out(start);
    answers_until_ = clock_.now() + answer_time;
    if (too_small_) show_notice();
}

TerminalBackend::~TerminalBackend() {
    if (!finished_) terminal_modes::leave(true);
}

void TerminalBackend::measure() {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 || ioctl(in_fd_, TIOCGWINSZ, &ws) == 0) {
        if (ws.ws_row > 0) size_.rows = ws.ws_row;
        if (ws.ws_col > 0) size_.columns = ws.ws_col;
        size_.width_px = ws.ws_xpixel;
        size_.height_px = ws.ws_ypixel;
    }
    const bool small = size_.rows < TextScreen::rows || size_.columns < TextScreen::columns;
    if (small && !too_small_) hold_start_ = clock_.now();
    if (!small && too_small_) held_ += clock_.now() - hold_start_;
    too_small_ = small;
    renderer_.set_terminal_rows(size_.rows);
    judge();
}

// The traits from the answers so far and the size now. New colours or a
// new codeset make the next present draw every cell; a picture in the
// terminal is laid out anew.
void TerminalBackend::judge() {
    const TerminalTraits judged = judge_terminal(settings_, answers_, asked_at_, size_);
    if (judged == traits_) return;
    const bool text_changed = judged.colours != traits_.colours || judged.utf8 != traits_.utf8;
    traits_ = judged;
    if (text_changed) renderer_.set_features(renderer_features(traits_, settings_));
    if (pixels_in_terminal()) {
        view_->terminal_changed();
        graphics_stale_ = true;
    }
}

// In place of a picture that would be cut and garbled: what is needed,
// centred, until the terminal is made large enough.
void TerminalBackend::show_notice() {
    const std::string size = std::to_string(size_.columns) + "x" + std::to_string(size_.rows);
    const std::array<std::string, 2> lines{
        "Terminal je prilis maly: treba 80x25, teraz " + size + ".",
        "The terminal is too small: 80x25 needed, now " + size + ".",
    };
    std::string out = renderer_.release() + "\x1b[?2026h\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    int top = std::max(1, size_.rows / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].substr(0, static_cast<std::size_t>(size_.columns));
        int x = 1 + (size_.columns - static_cast<int>(line.size())) / 2;
        out += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(x) + "H" + line;
    }
    out += "\x1b[?2026l";
    write_out(out);
    renderer_.redraw_all();
    graphics_stale_ = true;
}

// A resize, or the return from a stop: measure again, and show the notice
// or the whole picture anew.
void TerminalBackend::handle_events() {
    const bool resized = signals::take_resize();
    const bool continued = signals::take_continued();
    if (!resized && !continued) return;
    measure();
    if (too_small_) {
        show_notice();
        return;
    }
    repaint(continued);
}

// The terminal lost its picture (or its size changed): everything drawn
// again, the text screen (unless a picture covers it) and the picture.
void TerminalBackend::repaint(bool continued) {
    renderer_.redraw_all();
    if (pixels_in_terminal()) {
        view_->terminal_changed();
        graphics_stale_ = true;
    }
    std::string out;
    if (continued) out += cursor_shape(); // the stop gave the terminal its own back
    if (!picture_on_show()) out += "\x1b[?25h";
    write_out(out);
    if (text_covered() || !last_text_) write_out(renderer_.release() + "\x1b[0m\x1b[H\x1b[2J");
    else draw(*last_text_);
    if (last_graphics_) show_graphics(*last_graphics_);
}

// While the terminal is too small, or a picture covers the text screen,
// the text screen is not drawn; it is drawn whole once it can be seen again.
void TerminalBackend::draw(const TextScreen& text) {
    if (too_small_ || text_covered()) return;
    if (pixels_in_terminal() && renderer_.clears_next()) {
        view_->terminal_changed(); // the clear takes a picture below the text with it
        graphics_stale_ = true;
    }
    write_out(renderer_.present(text));
}

void TerminalBackend::show_graphics(const Framebuffer& graphics) {
    if (!view_) return;
    if (view_->has_own_keys()) { // a window: it looks after itself
        view_->show(graphics);
        return;
    }
    if (too_small_) return;
    if (!graphics_stale_ && graphics_shown_once_ && graphics.version() == graphics_shown_) return;
    std::string out = renderer_.release();
    if (!graphics_shown_once_) out += "\x1b[?25l";
    if (view_->covers_text() && !text_lifted_) {
        // No room for both: the text screen goes up into the scrollback,
        // where it can still be read, and the picture takes the terminal.
        out += "\x1b[0m\x1b[" + std::to_string(size_.rows) + "H" + std::string(static_cast<std::size_t>(size_.rows), '\n');
        text_lifted_ = true;
        if (last_text_) lifted_cells_ = last_text_->cells();
        renderer_.redraw_all();
    }
    write_out(out);
    view_->show(graphics);
    graphics_shown_ = graphics.version();
    graphics_shown_once_ = true;
    graphics_stale_ = false;
    renderer_.forget_pen();
}

void TerminalBackend::present(const Frame& frame) {
    if (first_present_) {
        first_present_ = false;
        await_answers(clock_.now() + first_answer_wait);
    }
    handle_events();
    last_text_ = &frame.text;
    last_graphics_ = frame.graphics;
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

// What the terminal sent: keys into the queue, answers to the questions.
// False once the terminal is gone (hung up, closed).
bool TerminalBackend::read_input() {
    std::array<char, 4096> buf;
    const ssize_t n = read(in_fd_, buf.data(), buf.size());
    if (n > 0) {
        // The decoder's Esc timeout runs on the real clock, held or not.
        decoder_.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)), clock_.now(), arrived_);
        take_answers();
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    terminal_gone_ = true;
    return false;
}

void TerminalBackend::take_answers() {
    const std::vector<TerminalReply> got = decoder_.take_replies();
    if (got.empty() || answers_closed_) return;
    for (const TerminalReply& r : got) {
        if (answers_closed_) break;
        answers_.push_back(r);
        if (r.kind == TerminalReply::Kind::primary_attributes) answers_closed_ = true;
    }
    judge();
    // An answer that came after the first present: what is on show is
    // drawn again in what the terminal turned out to have.
    if (last_text_ && renderer_.clears_next() && !too_small_) {
        draw(*last_text_);
        if (last_graphics_) show_graphics(*last_graphics_);
    }
}

// Reads the terminal until its answers are all in or `until` (real time,
// and at most the answers' second) passes; keys that come meanwhile are kept.
void TerminalBackend::await_answers(Nanos until) {
    until = std::min(until, answers_until_);
    const signals::FlagSignalsHeld held;
    while (!answers_closed_ && !terminal_gone_) {
        const Nanos left = until - clock_.now();
        if (left <= 0) return;
        pollfd fd{in_fd_, POLLIN, 0};
        const timespec span = core::RealClock::span(left);
        if (ppoll(&fd, 1, &span, &held.outside()) > 0 && (fd.revents & (POLLIN | POLLHUP))) read_input();
    }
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

// Waits until a key or a break arrives, or the deadline (on the program's
// clock, which stands still while the terminal is too small) passes (none:
// no limit), handling resizes and stops meanwhile. Always looks once.
void TerminalBackend::wait_for_input(std::optional<Nanos> deadline) {
    const bool pump_view = view_ && view_->has_own_keys();
    const signals::FlagSignalsHeld held;
    for (bool first = true;; first = false) {
        handle_events();
        if (break_arrived()) return;
        decoder_.expire(clock_.now(), arrived_);
        if (arrived_.waiting()) return;
        if (terminal_gone_) {
            // No key will ever come.
            decoder_.flush(arrived_);
            if (!arrived_.waiting()) throw InputExhausted{"the terminal closed"};
            return;
        }
        const Nanos t = now();
        if (!first && deadline && t >= *deadline) return;

        std::optional<Nanos> timeout;
        // A wait that has time left waits for a key or a resize alone while held.
        if (deadline && (*deadline <= t || !too_small_)) timeout = rate_.real_span(std::max<Nanos>(*deadline - t, 0));
        if (decoder_.holding()) {
            const Nanos esc = std::max<Nanos>(decoder_.deadline() - clock_.now(), 0);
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
            read_input();
    }
}

// Until a signal (a resize, a Ctrl+Break) comes; keys typed meanwhile are kept.
void TerminalBackend::wait_while_small() {
    const signals::FlagSignalsHeld held;
    // Looked at again with the signals held, so none slips in before the wait.
    handle_events();
    if (!too_small_ || break_arrived() || terminal_gone_) return;
    pollfd fd{in_fd_, POLLIN, 0};
    if (ppoll(&fd, 1, nullptr, &held.outside()) > 0 && (fd.revents & (POLLIN | POLLHUP))) read_input();
}

// Toward the same deadline after every signal, so that a resize or a
// Ctrl+Break during a pause neither shortens nor lengthens it. While the
// terminal is too small the deadline moves on with the held time.
void TerminalBackend::sleep_until(Nanos deadline) {
    for (;;) {
        handle_events();
        if (too_small_) {
            // A Ctrl+Break is not held back: the program acts on it at its next output.
            if (break_arrived() || terminal_gone_) return;
            wait_while_small();
            continue;
        }
        const Nanos real = rate_.real_span(deadline) + held_;
        if (clock_.now() >= real) return;
        if (answers_pending()) {
            await_answers(real);
            continue;
        }
        try {
            clock_.sleep_until(real, [this] {
                handle_events();
                if (too_small_) throw HeldInSleep{};
            });
            return;
        } catch (const HeldInSleep&) {
        }
    }
}

bool TerminalBackend::open_graphics() {
    if (!view_ && views_.window) view_ = views_.window(settings_);
    if (!view_ && views_.terminal_pixels) {
        await_answers(answers_until_); // whether the terminal has sixels, and its cell's size
        view_ = views_.terminal_pixels(settings_, *this);
        graphics_stale_ = true;
    }
    return view_ != nullptr;
}

std::optional<OutputFailure> TerminalBackend::finish(const Frame& frame, int status) {
    (void)status; // the picture ends the same way whatever the status
    handle_events();
    last_text_ = &frame.text;
    last_graphics_ = frame.graphics;
    if (too_small_) {
        // No room for the picture: it goes out line by line, wrapped as
        // the terminal wraps, so that it is at least in the scrollback.
        write_out(renderer_.release() + "\x1b[0m\x1b[H\x1b[2J" + plain_rows(frame.text, renderer_.features()));
    } else if (frame.graphics && pixels_in_terminal()) {
        draw(frame.text);
        show_graphics(*frame.graphics);
        write_out(renderer_.release() + "\x1b[0m");
        view_->finish(); // the cursor below the picture
        if (text_covered() && text_lifted_) {
            // What the program wrote on the text screen behind the picture
            // (a "^C", a run-time error) comes below it.
            std::string rows;
            for (int y = 1; y <= TextScreen::rows; ++y) {
                bool changed = false;
                for (int x = 1; x <= TextScreen::columns && !changed; ++x)
                    changed = !(frame.text.at(x, y) == lifted_cells_[static_cast<std::size_t>((y - 1) * TextScreen::columns + x - 1)]);
                if (changed) rows += plain_row(frame.text, y, renderer_.features());
            }
            write_out(rows);
        }
    } else {
        draw(frame.text);
        write_out(renderer_.release() + "\x1b[0m\x1b[25H\r\n");
        if (frame.graphics) show_graphics(*frame.graphics);
        if (view_) view_->finish();
    }
    write_out(std::string("\x1b[0m\x1b[?25h") + std::string(traits_.linux_console ? own_cursor_linux : own_cursor));
    // Answers to the start's questions that have not come yet would reach
    // the shell as typed input: a run shorter than a far terminal's round
    // trip waits for them (until a second after its start at most).
    await_answers(answers_until_);
    terminal_modes::leave(false);
    finished_ = true;
    return std::nullopt; // a terminal that cannot be written to is gone: there is no one to tell
}

// A terminal that can no longer be written to is gone: there is no one to tell.
void TerminalBackend::write_out(std::string_view bytes) {
    if (!bytes.empty()) (void)core::write_all(out_fd_, bytes);
}

} // namespace

std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd, const core::Settings& settings,
                                               GraphicsViews views) {
    return std::make_unique<TerminalBackend>(in_fd, out_fd, settings, std::move(views));
}

} // namespace screen
