// Written fields: how whole numbers and Reals are written with a field
// width, on the screen and into text files alike. An item shorter than its
// width gets spaces on the left; a longer one takes the room it needs.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The item right-aligned in a field of `width` characters (0: the item alone).
std::string pad_left(std::string_view item, int width);

// A whole number in decimal, "-" when negative.
std::string format_whole(long long value, int width = 0);

// A Real in fixed-point form: "-" when negative, at least one integer digit,
// then "." and exactly `decimals` digits, rounded half away from zero on the
// exact value of the double (0.25 to 1 decimal is "0.3"); no point for 0 decimals.
std::string format_real(double value, int width, int decimals);

} // namespace common
