// star_quadrants: a yellow cross of stars splits a blue screen into four
// quadrants; then a star falls at a random place every 150 ms, in the
// colour of its quadrant, until a key is pressed (the key is left unread).
#pragma once

#include "screen/console/console.h"

namespace star_quadrants {

// The main block: the cross, then random stars until a key waits after a pause.
void star_quadrants(screen::Console& con);

} // namespace star_quadrants
