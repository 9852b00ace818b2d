// The views a program with graphics shows them in when it runs in a
// terminal: a window where a display is named, else the terminal's own
// pixels. Only the programs that open graphics link this (and so SDL2 and
// zlib); a text program's entry has no views.
#pragma once

#include "screen/seam/graphics_view.h"

namespace screen {

GraphicsViews graphics_views();

} // namespace screen
