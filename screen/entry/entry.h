// The entry of every program with a screen. A program's main is one line:
//
//     int main() { return screen::run_program(star_wave::star_wave); }
//
// and a program with graphics hands on the views it can show them in:
//
//     int main() { return screen::run_program(island_areas::island_areas, screen::graphics_views()); }
//
// run_program reads the surroundings once, picks the backend (a key script
// in DVANAST_KEYS: scripted; a terminal on standard input and output:
// terminal; otherwise: pipe; a live one recorded into the key script that
// DVANAST_RECORD names), runs the main block, and ends it on every
// path: a run-time error writes its message at the cursor and exits with its
// code, Ctrl+Break writes "^C" and exits with 255, the end of a key script
// exits with 124. The last picture stays on show and the terminal is
// restored.
#pragma once

#include "screen/console/run.h"
#include "screen/seam/graphics_view.h"

namespace screen {

int run_program(const MainBlock& main_block, const GraphicsViews& views = {});

} // namespace screen
