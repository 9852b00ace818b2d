// The guard of a raw terminal, for the deaths no handler sees: a kill -9,
// the kernel's out-of-memory killer. A small process is started with the
// run and told each time the terminal goes raw or is put back; when the
// program is gone (its end of the pipe closes) while the terminal was raw,
// the guard puts the terminal's settings, cursor, colours and scroll region
// back. After a clean end, or one a handler saw, it does nothing. It is in
// a process group of its own, so that a kill of the program's whole group
// (`kill -9 -PGID`, a supervisor, a shell's `kill -9 %1`) leaves it to see
// the end.
//
// It does not race a shell that repairs the terminal itself: it puts the
// settings back only while they are still the run's raw ones, so a shell
// that got there first keeps its own (only the cursor is shown again, the
// colours and scroll region reset, and what the run changed of the
// terminal besides, such as its palette, put back: none of that moves
// anything).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace screen::process {

// What the program tells its guard, one byte a change; or guard_extra,
// two bytes of length (low first) and that many bytes (at most
// max_extra_put_back): what puts back what the run changed of the
// terminal besides its modes, from now on.
inline constexpr char guard_raw = 'r';
inline constexpr char guard_put_back = 'p';
inline constexpr char guard_extra = 'x';
inline constexpr std::size_t max_extra_put_back = 1024;

// A guard as started: the descriptor to tell it on (one of the bytes above;
// closing it lets the guard go) and its process, for the wait at its end;
// or, when none could be started (no process or descriptor left), -1 and
// the system's code.
struct StartedGuard {
    int fd = -1;
    pid_t pid = -1;
    int error = 0;
};

// Starts the guard of the terminal on in_fd / out_fd: `original` and
// `put_back_bytes` are what it puts back, `raw` what it finds while the run
// still holds the terminal.
StartedGuard start_terminal_guard(int in_fd, int out_fd, const termios& original, const termios& raw,
                                  std::string_view put_back_bytes);

} // namespace screen::process
