// The floor a sixel encoder of our pictures is measured against: the plain
// way to write a 4-bit picture as sixels, with nothing left out and nothing
// chosen. All 16 registers defined, then each band of 6 rows painted colour
// by colour in register order, every colour the band has (black too), each
// pass with run-length (!n) compression and its trailing empty sixels left
// out. It shows the same picture as our encoder with black drawn; it only
// spends no work on writing fewer bytes.
#pragma once

#include <string>

#include "screen/pixels/picture.h"

namespace bench {

std::string floor_sixel(const screen::pixels::Picture& picture);

} // namespace bench
