// The backends the entry can choose from (see entry.cpp's make_backend).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "screen/backend.h"

namespace screen {

// A real terminal on in_fd / out_fd: raw keys, colours, presents of what
// changed, graphics in a window or in the terminal's pixels, every mode
// restored on every way out (signals included).
std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd);

// A key script (the DVANAST_KEYS language) on a virtual clock, snapshots
// into dump_dir when it is not empty. Throws ScriptError for a script it
// cannot read (the entry reports it and exits with status 2).
std::unique_ptr<Backend> make_scripted_backend(std::string_view script, const std::string& dump_dir);

// No terminal and no script: keys are the bytes of in_fd decoded as a
// terminal's, the clock is real, and the final text screen is printed to
// out_fd as plain text at the end.
std::unique_ptr<Backend> make_pipe_backend(int in_fd, int out_fd);

// The end of the keys: thrown by a backend asked to wait for a key that will
// never come (script used up, end of piped input). The entry exits with 124.
struct InputExhausted {
    std::string message; // one line for standard error
};

// A key script that cannot be read.
struct ScriptError {
    std::string message;
};

} // namespace screen
