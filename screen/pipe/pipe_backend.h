// The pipe backend: no terminal and no key script.
#pragma once

#include <memory>

#include "screen/seam/backend.h"

namespace screen {

// Keys are the bytes of in_fd decoded as a terminal's, the clock is real,
// and the final text screen is printed to out_fd as plain text at the end.
std::unique_ptr<Backend> make_pipe_backend(int in_fd, int out_fd);

} // namespace screen
