// star_wave: a sine wave of stars running up the screen, one line per
// 100 ms, the star's colour changing every 20 lines through colours 1 to
// 14, until a key is pressed (the key is left unread).
#pragma once

#include "screen/console/console.h"

namespace star_wave {

// The main block: draws the wave until a key waits after a line's pause.
void star_wave(screen::Console& con);

} // namespace star_wave
