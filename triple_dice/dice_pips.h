// The pips of each die value as a person sees them on the screen, written
// out for the tests (the unit tests and the terminal's) apart from the
// program's own faces.
#pragma once

#include <array>
#include <string>

namespace triple_dice::testing {

// Value v's 3 by 3 face is pips[v - 1], rows from the top, columns from the left.
inline const std::array<std::array<std::string, 3>, 6> pips = {{
    {"   ", " o ", "   "},
    {"o  ", "   ", "  o"},
    {"o  ", " o ", "  o"},
    {"o o", "   ", "o o"},
    {"o o", " o ", "o o"},
    {"o o", "o o", "o o"},
}};

} // namespace triple_dice::testing
