// star_frame: a yellow frame of stars on a green screen; then a star of a
// random colour (any but green) falls at a random place inside the frame
// every 300 ms, until a key is pressed (the key is left unread).
#pragma once

#include "screen/console/console.h"

namespace star_frame {

// The main block: the frame, then random stars until a key waits after a pause.
void star_frame(screen::Console& con);

} // namespace star_frame
