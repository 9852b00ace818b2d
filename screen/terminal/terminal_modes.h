// The terminal as a device during a run: its modes, the bytes that put it
// back, and its size. Raw keys: no echo, no line editing, CR kept as CR,
// Ctrl+S and Ctrl+Q passed on; signals stay on, but the interrupt key is
// Ctrl+\ (the programs' Ctrl+Break, which empties no queue) and the quit
// and suspend keys are off,
// so Ctrl+C and Ctrl+Z reach the program as 3 and 26. Standard input is
// never made non-blocking. The way back on every path is the signal
// module's (screen/process/signals.h).
#pragma once

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "screen/terminal/judge.h"

namespace screen::terminal_modes {

inline constexpr unsigned char break_key = 28; // Ctrl+\ .

// The raw settings made from the terminal's own.
termios raw_settings(const termios& original);

// The keys typed before the switch to raw mode and still waiting: their
// bytes went through the terminal's own settings, which may have turned
// each Enter among them into a line feed (ICRNL).
struct TypedAhead {
    std::size_t bytes = 0;
    bool enter_as_line_feed = false;
};

// Installs the handlers, then puts in_fd's terminal into raw mode.
// `put_back_bytes` (at most 255) are written to out_fd whenever the
// terminal is put back by a handler or at exit. None, with nothing
// changed, when in_fd is not a terminal; else what was typed before.
std::optional<TypedAhead> enter(int in_fd, int out_fd, std::string_view put_back_bytes);

// The terminal's own settings again, and the previous handlers; writes the
// put-back bytes first when `write_bytes`. Does nothing when not entered.
void leave(bool write_bytes);

bool entered();

// Whatever state a present, a crash or a stop left the terminal in, put
// back: no synchronized output pending, plain colours and characters, no
// scroll region, the cursor below the picture's 25 rows, visible and of
// the terminal's own shape.
std::string put_back_bytes(bool linux_console);

// The terminal's size as TIOCGWINSZ tells it on out_fd or in_fd; what
// `was` says where neither tells.
MeasuredSize measure(int in_fd, int out_fd, MeasuredSize was = {});

} // namespace screen::terminal_modes
