// The graphics screen in the terminal's own pixels (libchafa): sixel or
// kitty images where the terminal shows them, else Unicode block symbols.
#pragma once

#include <memory>

#include "screen/core/settings.h"
#include "screen/terminal/graphics_view.h"

namespace screen {

// A view drawing into the terminal of `io`, below the text screen's rows;
// `io.in_fd` is used to ask the terminal what it supports. Never null: a
// terminal without pixels gets block symbols.
std::unique_ptr<GraphicsView> open_terminal_pixels(const core::Settings& settings, TerminalIo io);

} // namespace screen
