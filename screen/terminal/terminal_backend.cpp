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
#include "screen/core/sequences.h"
#include "screen/core/signals.h"
#include "screen/core/write_all.h"
#include "screen/keys/key_reader.h"
#include "screen/terminal/renderer.h"
#include "screen/terminal/terminal_backend.h"
#include "screen/terminal/terminal_modes.h"
#include "screen/terminal/terminal_traits.h"

namespace screen {

namespace {

namespace signals = core::signals;

namespace seq = sequences;

// Whatever state a present, a crash or a stop left the terminal in: no
// synchronized output pending, plain colours and characters, no scroll
// region, the cursor below the picture's 25 rows, visible and of the
// terminal's own shape. The Linux console has no synchronized output.
std::string put_back_bytes(bool linux_console) {
    std::string out(linux_console ? "" : seq::sync_end);
    out += seq::sgr_reset;
    out += seq::line_drawing_off;
    out += seq::scroll_region_off;
    out += seq::cursor_to_row(TextScreen::rows);
    out += "\r\n";
    out += seq::show_cursor;
    out += linux_console ? seq::linux_own_cursor : seq::own_cursor;
    return out;
}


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
    Nanos now() override { return (too_small_ ? hold_start_ : clock_.now()) - held_; }
    void sleep_until(Nanos deadline) override;
    common::TimeOfDay time_of_day() override { return core::local_time_of_day(); }
    bool take_break() override;
    bool open_graphics() override;
    std::optional<OutputFailure> finish(const Frame& frame, int status) override;

private:
    // What a pixel view in this terminal sees of it.
    void write(std::string_view bytes) override { write_out(bytes); }
    const TerminalTraits& traits() const override { return traits_; }
    void set_colours(std::string& out, Pen& pen, const Cell& cell) const override {
        append_pen(out, pen, shown_cell(cell, renderer_.features()), renderer_.features());
    }

    void measure();
    void judge();
    void show_notice();
    void handle_events();
    void repaint(bool continued);
    void draw(const TextScreen& text);
    void show_graphics(const Framebuffer& graphics);
    void take_answers();
    bool answers_pending() const { return !answers_.closed() && clock_.now() < answers_until_; }
    void await_answers(Nanos until);
    void wait_while_small();
    void wait_for_input(std::optional<Nanos> deadline);
    void write_out(std::string_view bytes);
    bool pixels_in_terminal() const { return view_ && !view_->has_own_keys(); }
    bool text_covered() const { return pixels_in_terminal() && view_->covers_text(); }
    bool picture_on_show() const { return pixels_in_terminal() && graphics_shown_once_; }
    // The PC's cursor is a blinking underline.
    std::string_view cursor_shape() const {
        return traits_.linux_console ? seq::linux_underline_cursor : seq::underline_cursor;
    }

    int in_fd_, out_fd_;
    core::Settings settings_;
    GraphicsViews views_;
    MeasuredSize size_, asked_at_;
    TerminalTraits traits_;
    TerminalRenderer renderer_;
    core::RealClock clock_;
    KeyReader reader_;
    TerminalAnswers answers_;  // to the start's questions
    Nanos answers_until_ = 0;  // on the real clock: no wait for them after it
    bool first_present_ = true;
    // The hold while the terminal is too small: the real time held before
    // the current hold, and when that began.
    Nanos held_ = 0, hold_start_ = 0;
    bool too_small_ = false;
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
      reader_(in_fd, clock_, false, "the terminal closed"), answers_(settings_, views_.terminal_pixels != nullptr) {
    measure();
    asked_at_ = size_;
    judge();
    renderer_.set_features(renderer_features(traits_, settings_));
    terminal_modes::enter(in_fd_, out_fd_, put_back_bytes(traits_.linux_console));
    // Every visible line goes up into the scrollback; the first present
    // then clears the empty screen and draws the picture at the top.
    std::string start(static_cast<std::size_t>(size_.rows), '\n');
    start += seq::show_cursor;
    start += cursor_shape();
    start += answers_.questions();
    write_out(start);
    answers_until_ = clock_.now() + TerminalAnswers::patience;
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
    const TerminalTraits judged = judge_terminal(settings_, answers_.answers(), asked_at_, size_);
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
    std::string out = renderer_.release();
    out += seq::sync_begin;
    out += seq::hide_cursor;
    out += seq::clear_screen;
    int top = std::max(1, size_.rows / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].substr(0, static_cast<std::size_t>(size_.columns));
        int x = 1 + (size_.columns - static_cast<int>(line.size())) / 2;
        out += seq::cursor_to(top + static_cast<int>(i), x) + line;
    }
    out += seq::sync_end;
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
    if (!picture_on_show()) out += seq::show_cursor;
    write_out(out);
    if (text_covered() || !last_text_) write_out(renderer_.release() + std::string(seq::clear_screen));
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
    if (!graphics_shown_once_) out += seq::hide_cursor;
    if (view_->covers_text() && !text_lifted_) {
        // No room for both: the text screen goes up into the scrollback,
        // where it can still be read, and the picture takes the terminal.
        out += seq::sgr_reset;
        out += seq::cursor_to_row(size_.rows) + std::string(static_cast<std::size_t>(size_.rows), '\n');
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
        await_answers(clock_.now() + TerminalAnswers::first_wait);
    }
    handle_events();
    last_text_ = &frame.text;
    last_graphics_ = frame.graphics;
    draw(frame.text);
    if (frame.graphics) show_graphics(*frame.graphics);
}

bool TerminalBackend::take_break() { return reader_.take_break(); }

// The answers that came among the keys, taken at every turn of a wait.
void TerminalBackend::take_answers() {
    bool answered = false;
    for (const TerminalReply& r : reader_.take_replies()) answered = answers_.take(r) || answered;
    if (!answered) return;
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
    reader_.read_until([this, until]() -> std::optional<Nanos> {
        take_answers();
        return answers_.closed() ? KeyReader::at_once : until;
    });
}

std::string TerminalBackend::poll_keys(Wait wait) {
    if (!reader_.keys_waiting()) wait_for_input(wait.deadline(now()));
    return reader_.take_keys();
}

// Waits until a key or a break arrives, or the deadline (on the program's
// clock, which stands still while the terminal is too small) passes (none:
// no limit), handling resizes and stops meanwhile. Always looks once.
void TerminalBackend::wait_for_input(std::optional<Nanos> deadline) {
    GraphicsView* window = view_ && view_->has_own_keys() ? view_.get() : nullptr;
    reader_.wait_for_key([this, deadline]() -> std::optional<Nanos> {
        handle_events();
        take_answers();
        if (!deadline) return std::nullopt;
        if (!too_small_) return *deadline + held_;
        // Held: a wait with time left waits for a key or a resize alone.
        return *deadline <= now() ? std::optional<Nanos>(KeyReader::at_once) : std::nullopt;
    }, window);
}

// Until a signal (a resize, a Ctrl+Break) ends the hold; keys typed meanwhile are kept.
void TerminalBackend::wait_while_small() {
    reader_.read_until([this]() -> std::optional<Nanos> {
        handle_events();
        take_answers();
        if (!too_small_ || reader_.break_arrived() || reader_.ended()) return KeyReader::at_once;
        return std::nullopt;
    });
}

// Toward the same deadline after every signal, so that a resize or a
// Ctrl+Break during a pause neither shortens nor lengthens it. While the
// terminal is too small the deadline moves on with the held time.
void TerminalBackend::sleep_until(Nanos deadline) {
    for (;;) {
        handle_events();
        if (too_small_) {
            // A Ctrl+Break is not held back: the program acts on it at its next output.
            if (reader_.break_arrived() || reader_.ended()) return;
            wait_while_small();
            continue;
        }
        const Nanos real = deadline + held_;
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
        write_out(renderer_.release() + std::string(seq::clear_screen) + plain_rows(frame.text, renderer_.features()));
    } else if (frame.graphics && pixels_in_terminal()) {
        draw(frame.text);
        show_graphics(*frame.graphics);
        write_out(renderer_.release() + std::string(seq::sgr_reset));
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
        write_out(renderer_.release() + std::string(seq::sgr_reset) + seq::cursor_to_row(TextScreen::rows) + "\r\n");
        if (frame.graphics) show_graphics(*frame.graphics);
        if (view_) view_->finish();
    }
    write_out(std::string(seq::sgr_reset) + std::string(seq::show_cursor) +
              std::string(traits_.linux_console ? seq::linux_own_cursor : seq::own_cursor));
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
