// The pipe backend: no terminal and no key script.
#pragma once

#include <memory>

#include "screen/seam/backend.h"

namespace screen {

// The characters the screen is printed in: UTF-8, or ASCII alone.
enum class PrintedText { utf8, ascii };

// Keys are the bytes of in_fd decoded as a terminal's, the clock is real,
// and the final text screen is printed to out_fd as plain text at the end,
// in `text` (UTF-8 only where the locale's codeset is). `output_closed`:
// standard output was closed at the start (out_fd is then /dev/null): the
// screen cannot be printed, and the run ends saying so.
std::unique_ptr<Backend> make_pipe_backend(int in_fd, int out_fd, PrintedText text, bool output_closed = false);

} // namespace screen
