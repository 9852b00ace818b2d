// The screen services as the programs call them: text screen, keyboard,
// millisecond wait, typed lines and the graphics screen. The Console owns
// the models of one run and the backend that shows them; it presents only
// before a wait and at the end, paces delays, and acts on Ctrl+Break at the
// next output, key read or typed line.
//
// Faults of the program's data end the run by throwing common::RunError;
// Ctrl+Break throws BreakRequested. run_block (screen/console/run.h) catches both.
#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "common/run_error.h"
#include "common/time_of_day.h"
#include "screen/core/clock.h"
#include "screen/model/framebuffer.h"
#include "screen/model/keyboard.h"
#include "screen/model/text_screen.h"
#include "screen/seam/backend.h"

namespace screen {

// Thrown when Ctrl+Break is acted on; the run ends with "^C" and status 255.
struct BreakRequested {};

class Console {
public:
    explicit Console(std::unique_ptr<Backend> backend);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Text screen.
    void clear_screen();
    void move_cursor(int x, int y);
    void set_text_colour(int c);
    void set_background_colour(int c);
    void write(std::string_view text);   // each byte as a code page 437 code or control code
    void write_char(std::uint8_t code);
    void write_whole(long long value, int width = 0);
    void write_real(double value, int width, int decimals);
    void write_line_end();                // 13, 10
    void write_line(std::string_view text) { write(text); write_line_end(); }

    // Keyboard and clock.
    bool key_waiting();                   // never waits (a busy loop idles while nothing can change)
    std::uint8_t read_key();              // waits; 0 then the scan code for a key without a character
    void delay_ms(unsigned n);
    std::string read_typed_line();        // echoed editing; the line without its end
    // A whole number from typed lines: blanks and empty lines skipped, the
    // run up to the next blank or line end, the rest of that line discarded;
    // 106 when it is not a number.
    std::int32_t read_whole_number(std::source_location where = std::source_location::current());
    common::TimeOfDay time_of_day();

    // Graphics screen.
    void open_graphics(std::string_view driver_directory);
    int graphics_result();                // 0, or negative after a failure; reading resets it
    void clear_graphics();
    void set_fill(int pattern, int colour);
    void fill_bar(int x1, int y1, int x2, int y2);
    void fill_pie_slice(int x, int y, int start, int end, int radius);
    void draw_arc(int x, int y, int start, int end, int radius);
    void draw_line(int x1, int y1, int x2, int y2);
    void draw_text_at(int x, int y, std::string_view text);

    // The run's end, for run_block: "^C" after a break, the error message
    // after a run-time error, then the last present and the backend's finish.
    void write_break_notice();
    void write_run_error_notice(const common::RunError& e); // the message and a line end, at the cursor
    std::optional<OutputFailure> finish(int status);
    // A Ctrl+Break noted and not yet acted on throws BreakRequested;
    // run_block asks once more when the main block has returned.
    void check_break();

    // What is on show, and the clock, for tests and snapshots.
    const TextScreen& text() const { return text_; }
    const Framebuffer& graphics() const; // all black before graphics opens
    bool in_graphics() const { return graphics_ != nullptr; }
    Nanos now() { return backend_->now(); }

private:
    Frame frame() const { return Frame{text_, graphics_.get()}; }
    std::uint64_t graphics_version() const;
    void present();
    void take_keys(Wait wait);
    void wait_for_key();      // until a code is in keys_, presenting first
    bool drawing();           // graphics open; else the result notes the failure

    std::unique_ptr<Backend> backend_;
    TextScreen text_;
    std::unique_ptr<Framebuffer> graphics_; // once graphics is open
    Keyboard keys_;
    core::Pacer pacer_;
    bool break_noted_ = false;
    int graphics_result_ = 0;
    // For a busy loop's polls: whether time moved (a delay, a read) since
    // the last poll, whether the program read the time of day, and what the
    // screens' versions were then.
    bool time_moved_since_poll_ = true;
    bool clock_read_since_poll_ = false;
    std::uint64_t text_version_at_poll_ = 0, graphics_version_at_poll_ = 0;
};

} // namespace screen
