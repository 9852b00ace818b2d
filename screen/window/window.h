// The graphics screen in a window of its own (SDL2), for a session with a display.
#pragma once

#include <memory>

#include "screen/core/settings.h"
#include "screen/seam/graphics_view.h"

namespace screen {

// A 640x480 window scaled by whole factors, when a display is named
// (DISPLAY: x11, WAYLAND_DISPLAY: wayland) and SDL opens a window on it;
// null otherwise.
std::unique_ptr<GraphicsView> open_window(const core::Settings& settings);

} // namespace screen
