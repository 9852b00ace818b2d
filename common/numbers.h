// Number syntax shared by typed lines and text files. A run is the text of
// one number, already cut out by the caller (up to a blank, a line end or
// another control character). Invalid runs give no value; the caller turns
// that into run-time error 106.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// An optional "+" or "-", then decimal digits, or "$" and hexadecimal digits
// (either case, up to 8 of them: $FFFFFFFF is -1); the value must lie within
// signed 32 bits. Anything else, the empty run included, gives no value.
std::optional<std::int32_t> parse_whole(std::string_view run);

// An optional sign, digits, an optional "." followed by digits, and an
// optional exponent ("E" or "e", an optional sign, digits); a Real may begin
// with its point (".5"). At least one digit before the exponent.
// Anything else gives no value. Magnitudes beyond the Real's range are
// returned as they are; the caller checks them (205).
std::optional<double> parse_real(std::string_view run);

} // namespace common
