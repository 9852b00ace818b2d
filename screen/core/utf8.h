// UTF-8, one codec for the whole layer: what the terminal and the window
// type, what key scripts hold, and what the screen writes. Decoding is
// strict: overlong forms, surrogates and code points past U+10FFFF are not
// characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screen::core {

// Appends the UTF-8 bytes of `code` (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code);
std::string utf8(char32_t code);

// The character at the front of `bytes`: `length` bytes long; `valid`
// false for bytes that are no character (`length` then says how many to
// pass over); `length` 0 when the character is cut off by the end of
// `bytes` (more may follow). `bytes` must not be empty.
struct Utf8Char {
    std::size_t length = 0;
    bool valid = false;
    char32_t code = 0;
};
Utf8Char decode_utf8(std::string_view bytes);

} // namespace screen::core
