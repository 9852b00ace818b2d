// The terminal's modes during a run, and the way back on every path. Raw
// keys: no echo, no line editing, CR kept as CR, Ctrl+S and Ctrl+Q passed
// on; signals stay on, but the interrupt key is Ctrl+\ (the programs'
// Ctrl+Break) and the quit and suspend keys are off, so Ctrl+C and Ctrl+Z
// reach the program as 3 and 26. Standard input is never made non-blocking.
//
// Handlers, installed before the terminal is changed, only write, set the
// terminal's settings and note flags:
//   SIGINT            Ctrl+Break noted (take_interrupt)
//   SIGWINCH          the size is to be measured again (take_resize)
//   SIGTSTP           terminal put back, then the process stops;
//   SIGCONT           raw again and a full redraw noted (take_continued)
//   SIGTERM, SIGHUP   terminal put back, exit with 128 + the signal
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS
//                     terminal put back, then the signal's own end
// and at exit the terminal is put back too. One terminal per process.
#pragma once

#include <termios.h>

#include <string_view>

namespace screen::terminal_modes {

inline constexpr unsigned char break_key = 28; // Ctrl+\ .

// The raw settings made from the terminal's own.
termios raw_settings(const termios& original);

// Installs the handlers, then puts in_fd's terminal into raw mode.
// `put_back_bytes` (at most 255) are written to out_fd whenever the
// terminal is put back by a handler or at exit. False, with nothing
// changed, when in_fd is not a terminal.
bool enter(int in_fd, int out_fd, std::string_view put_back_bytes);

// The terminal's own settings again, and the previous handlers; writes the
// put-back bytes first when `write_bytes`. Does nothing when not entered.
void leave(bool write_bytes);

bool entered();

// Events the handlers noted since the last take.
bool take_interrupt();
bool take_resize();
bool take_continued();

} // namespace screen::terminal_modes
