/*
 * Hands the caller open_window and open_terminal_pixels, in that order, calling neither.
 */
#include "screen/entry/graphics_views.h"

#include "screen/pixels/terminal_pixels.h"
#include "screen/window/window.h"

namespace screen {

GraphicsViews graphics_views() { return GraphicsViews{open_window, open_terminal_pixels}; }

} // namespace screen
