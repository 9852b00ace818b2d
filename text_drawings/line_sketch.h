// line_sketch: the arrow keys (or H, P, K, M) steer a pen mark over a black
// screen; each step leaves a blue straight piece or a red corner of box
// lines in the cell the pen leaves. Esc ends the program.
#pragma once

#include "screen/console/console.h"

namespace line_sketch {

// The main block: the sketch, until Esc.
void line_sketch(screen::Console& con);

} // namespace line_sketch
