// The Console: the programs' calls on the models of one run, the presents
// before each wait, the Ctrl+Break check points, and the typed line.
//
// Ctrl+Break is acted on at every output, key read and typed line, never
// inside delay_ms: a delay always completes, and the next output acts.
#include "screen/console.h"

#include <cassert>

#include "common/fields.h"
#include "common/numbers.h"

namespace screen {

namespace {

constexpr std::size_t typed_line_max = 126;

// A blank between numbers of a typed line: the space and every control code.
constexpr bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace

Console::Console(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    assert(backend_);
    backend_->start(text_);
}

Console::~Console() = default;

// Text screen.

void Console::clear_screen() {
    check_break();
    text_.clear_screen();
}

void Console::move_cursor(int x, int y) { text_.move_cursor(x, y); }
void Console::set_text_colour(int c) { text_.set_text_colour(c); }
void Console::set_background_colour(int c) { text_.set_background_colour(c); }

void Console::write(std::string_view text) {
    check_break();
    text_.write(text);
}

void Console::write_char(std::uint8_t code) {
    check_break();
    text_.put(code);
}

void Console::write_whole(long long value, int width) { write(common::format_whole(value, width)); }

void Console::write_real(double value, int width, int decimals) {
    write(common::format_real(value, width, decimals));
}

void Console::write_line_end() { write("\r\n"); }

// Keyboard and clock.

bool Console::key_waiting() {
    check_break();
    present();
    if (!keys_.waiting()) {
        // A poll right after another, with nothing in between that took
        // time, is a busy loop: let it idle a millisecond.
        backend_->poll_input(keys_, moved_since_poll_ ? 0 : 1);
    }
    moved_since_poll_ = false;
    check_break();
    return keys_.waiting();
}

std::uint8_t Console::read_key() {
    check_break();
    wait_for_key();
    return keys_.pop();
}

void Console::delay_ms(unsigned n) {
    present();
    backend_->sleep_until(backend_->now() + static_cast<Millis>(n));
    if (n > 0) moved_since_poll_ = true;
}

std::string Console::read_typed_line() {
    check_break();
    std::string line;
    for (;;) {
        check_break();
        wait_for_key();
        std::uint8_t c = keys_.pop();
        switch (c) {
        case 0: // a key without a character: its scan code follows
            wait_for_key();
            keys_.pop();
            break;
        case 9: break;
        case 13:
            text_.write("\r\n");
            return line;
        case 8:
            if (!line.empty()) {
                line.pop_back();
                erase_last_echo();
            }
            break;
        case 27:
            for (; !line.empty(); line.pop_back()) erase_last_echo();
            break;
        default:
            // A 7 or 10 typed into the line shows as its glyph, so that the
            // screen keeps one cell for each character of the line.
            if (line.size() < typed_line_max) {
                line.push_back(static_cast<char>(c));
                text_.put_glyph(c);
            }
            break;
        }
    }
}

std::int32_t Console::read_whole_number(std::source_location where) {
    for (;;) {
        std::string line = read_typed_line();
        std::size_t start = 0;
        while (start < line.size() && is_blank(line[start])) ++start;
        if (start == line.size()) continue; // an empty line: read on
        std::size_t end = start;
        while (end < line.size() && !is_blank(line[end])) ++end;
        auto value = common::parse_whole(std::string_view(line).substr(start, end - start));
        if (!value) common::fail(common::error::bad_number, where);
        return *value;
    }
}

common::TimeOfDay Console::time_of_day() { return backend_->time_of_day(); }

// Graphics screen. Drawing before a successful open_graphics draws nothing.

namespace {
constexpr int graphics_not_detected = -2;
constexpr int graphics_not_open = -1;
} // namespace

void Console::open_graphics(std::string_view driver_directory) {
    (void)driver_directory; // the drivers are ours; no directory is read
    if (!backend_->open_graphics()) {
        graphics_result_ = graphics_not_detected;
        return;
    }
    graphics_.reset();
    graphics_open_ = true;
    graphics_result_ = 0;
}

int Console::graphics_result() {
    int r = graphics_result_;
    graphics_result_ = 0;
    return r;
}

bool Console::drawing() {
    if (!graphics_open_) graphics_result_ = graphics_not_open;
    return graphics_open_;
}

void Console::clear_graphics() {
    if (drawing()) graphics_.clear_graphics();
}
void Console::set_fill(int pattern, int colour) {
    if (drawing()) graphics_.set_fill(pattern, colour);
}
void Console::fill_bar(int x1, int y1, int x2, int y2) {
    if (drawing()) graphics_.fill_bar(x1, y1, x2, y2);
}
void Console::fill_pie_slice(int x, int y, int start, int end, int radius) {
    if (drawing()) graphics_.fill_pie_slice(x, y, start, end, radius);
}
void Console::draw_arc(int x, int y, int start, int end, int radius) {
    if (drawing()) graphics_.draw_arc(x, y, start, end, radius);
}
void Console::draw_line(int x1, int y1, int x2, int y2) {
    if (drawing()) graphics_.draw_line(x1, y1, x2, y2);
}
void Console::draw_text_at(int x, int y, std::string_view text) {
    if (drawing()) graphics_.draw_text_at(x, y, text);
}

// The run's end.

void Console::write_break_notice() {
    keys_.discard_all();
    text_.write("^C\r\n");
}

void Console::write_run_error_notice(const common::RunError& e) {
    text_.write(common::run_error_message(e));
    text_.write("\r\n");
}

void Console::finish(int status) {
    backend_->finish(text_, graphics_open_ ? &graphics_ : nullptr, status);
}

void Console::check_break() {
    if (backend_->take_break()) keys_.note_break();
    if (keys_.break_noted()) throw BreakRequested{};
}

// Private.

void Console::present() { backend_->present(text_, graphics_open_ ? &graphics_ : nullptr); }

void Console::wait_for_key() {
    if (keys_.waiting()) return;
    present();
    while (!keys_.waiting()) {
        backend_->poll_input(keys_, wait_forever);
        moved_since_poll_ = true;
        check_break();
    }
}

// Backspace on screen: one column left and a space there. When the last
// character took column 80 the cursor is already on the next row, so the
// space goes back to column 80 of the row above (which a scroll moved up
// together with the character).
void Console::erase_last_echo() {
    if (text_.cursor_x() > 1) {
        text_.write("\b \b");
    } else if (text_.cursor_y() > 1) {
        int row = text_.cursor_y() - 1;
        text_.place_cursor(TextScreen::columns, row);
        text_.put(' ');
        text_.place_cursor(TextScreen::columns, row);
    }
}

} // namespace screen
