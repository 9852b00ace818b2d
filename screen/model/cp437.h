// Code page 437 as Unicode: every one of the 256 codes is shown as its
// glyph, one column wide (0 as a space). No code ever reaches a terminal as
// a control byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace screen {

char32_t cp437_to_unicode(std::uint8_t code);
// The glyph of `code` as UTF-8 (1 to 3 bytes).
std::string cp437_utf8(std::uint8_t code);
// The code whose glyph is `u` (a space is 32), none when code page 437 has
// no such glyph. Key scripts use it for keys written as their glyph.
std::optional<std::uint8_t> unicode_to_cp437(char32_t u);

} // namespace screen
