// The graphics screen in the terminal's own pixels: sixel images where the
// terminal shows them, kitty images where the environment names kitty,
// else block symbols in the text screen's colours.
#pragma once

#include <memory>

#include "screen/core/settings.h"
#include "screen/seam/graphics_view.h"

namespace screen {

// A view drawing into `terminal`, which it writes through and whose
// traits (what the terminal backend found out) it follows. Never null: a
// terminal without pixels gets block symbols.
std::unique_ptr<GraphicsView> open_terminal_pixels(const core::Settings& settings, PixelTerminal& terminal);

} // namespace screen
