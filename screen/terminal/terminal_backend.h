// The terminal backend: a run shown in the terminal it was started from.
#pragma once

#include <memory>

#include "screen/core/settings.h"
#include "screen/seam/backend.h"
#include "screen/seam/graphics_view.h"

namespace screen {

// A real terminal on in_fd / out_fd: raw keys, colours, presents of what
// changed, graphics in one of `views` (none: open_graphics fails), every
// mode restored on every way out (signals included).
std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd, const core::Settings& settings,
                                               GraphicsViews views = {});

} // namespace screen
