// The Console: the programs' calls on the models of one run, the presents
// before each wait, the pacing of delays, the Ctrl+Break check points, and
// the typed line.
//
// Ctrl+Break is acted on at every output, key read and typed line, never
// inside delay_ms: a delay always completes, and the next output acts.
#include "screen/console/console.h"

#include <cassert>

#include "common/fields.h"
#include "common/numbers.h"
#include "screen/model/typed_line.h"

namespace screen {

namespace {

// A blank between numbers of a typed line: the space and every control code.
constexpr bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace

Console::Console(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    assert(backend_);
    const StartScreen start = backend_->start_screen();
    text_.set_text_colour(start.fg);
    text_.set_background_colour(start.bg);
    for (int y = 1; y <= TextScreen::rows; ++y)
        for (int x = 1; x <= TextScreen::columns; ++x)
            text_.set_cell(x, y, Cell{' ', text_.text_colour(), text_.background_colour()});
    text_.place_cursor(start.column, start.row);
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

// A poll with no time passed since the last one is a busy loop's: it may
// idle a little. When its turn also showed nothing new and read no clock,
// nothing can change until a key comes, and the poll waits for one.
bool Console::key_waiting() {
    check_break();
    present();
    if (!keys_.waiting()) {
        Wait wait = Wait::look();
        if (!time_moved_since_poll_) {
            const bool nothing_new = text_.version() == text_version_at_poll_ &&
                                     graphics_version() == graphics_version_at_poll_ && !clock_read_since_poll_;
            wait = Wait::idle(nothing_new);
        }
        take_keys(wait);
    }
    time_moved_since_poll_ = false;
    clock_read_since_poll_ = false;
    text_version_at_poll_ = text_.version();
    graphics_version_at_poll_ = graphics_version();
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
    backend_->sleep_until(pacer_.deadline(backend_->now(), static_cast<Nanos>(n) * nanos_per_ms));
    if (n > 0) time_moved_since_poll_ = true;
}

std::string Console::read_typed_line() {
    check_break();
    LineEditor editor(text_);
    for (;;) {
        check_break();
        wait_for_key();
        if (auto line = editor.key(keys_.pop())) return *line;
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

common::TimeOfDay Console::time_of_day() {
    clock_read_since_poll_ = true;
    return backend_->time_of_day();
}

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
    // Made only now: a text program never holds the 300 KB of a framebuffer.
    if (graphics_) graphics_->reset();
    else graphics_ = std::make_unique<Framebuffer>();
    graphics_result_ = 0;
}

int Console::graphics_result() {
    int r = graphics_result_;
    graphics_result_ = 0;
    return r;
}

bool Console::drawing() {
    if (!graphics_) graphics_result_ = graphics_not_open;
    return graphics_ != nullptr;
}

void Console::clear_graphics() {
    if (drawing()) graphics_->clear_graphics();
}
void Console::set_fill(int pattern, int colour) {
    if (drawing()) graphics_->set_fill(pattern, colour);
}
void Console::fill_bar(int x1, int y1, int x2, int y2) {
    if (drawing()) graphics_->fill_bar(x1, y1, x2, y2);
}
void Console::fill_pie_slice(int x, int y, int start, int end, int radius) {
    if (drawing()) graphics_->fill_pie_slice(x, y, start, end, radius);
}
void Console::draw_arc(int x, int y, int start, int end, int radius) {
    if (drawing()) graphics_->draw_arc(x, y, start, end, radius);
}
void Console::draw_line(int x1, int y1, int x2, int y2) {
    if (drawing()) graphics_->draw_line(x1, y1, x2, y2);
}
void Console::draw_text_at(int x, int y, std::string_view text) {
    if (drawing()) graphics_->draw_text_at(x, y, text);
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

std::optional<OutputFailure> Console::finish(int status) { return backend_->finish(frame(), status); }

void Console::check_break() {
    if (backend_->take_break()) break_noted_ = true;
    if (break_noted_) throw BreakRequested{};
}

const Framebuffer& Console::graphics() const {
    static const Framebuffer black;
    return graphics_ ? *graphics_ : black;
}

// Private.

std::uint64_t Console::graphics_version() const { return graphics_ ? graphics_->version() : 0; }

void Console::present() { backend_->present(frame()); }

// Any wait for input ends a run of paced pauses.
void Console::take_keys(Wait wait) {
    if (wait.kind != Wait::Kind::look) pacer_.interrupt();
    keys_.push_codes(backend_->poll_keys(wait));
}

void Console::wait_for_key() {
    if (keys_.waiting()) return;
    present();
    while (!keys_.waiting()) {
        take_keys(Wait::until_key());
        time_moved_since_poll_ = true;
        check_break();
    }
}

} // namespace screen
