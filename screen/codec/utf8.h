// UTF-8, one codec for the whole layer, below the models: what the
// terminal and the window type, what key scripts hold, and what the screen
// writes. Decoding is strict: overlong forms, surrogates and code points
// past U+10FFFF are not characters. Header only, so that the models, which
// use it, link nothing but their own code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screen::codec {

// Appends the UTF-8 bytes of `code` (at most U+10FFFF).
inline void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

inline std::string utf8(char32_t code) {
    std::string out;
    append_utf8(out, code);
    return out;
}

// The character at the front of `bytes`: `length` bytes long; `valid`
// false for bytes that are no character (`length` then says how many to
// pass over); `length` 0 when the character is cut off by the end of
// `bytes` (more may follow). `bytes` must not be empty.
struct Utf8Char {
    std::size_t length = 0;
    bool valid = false;
    char32_t code = 0;
};

inline Utf8Char decode_utf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {1, true, lead};
    std::size_t need;
    char32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        code = lead & 0x07;
    } else {
        return {1, false};
    }
    for (std::size_t i = 1; i < need; ++i) {
        if (i >= bytes.size()) return {0, false};
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c & 0xC0) != 0x80) return {i, false};
        code = (code << 6) | (c & 0x3F);
    }
    const bool overlong = (need == 3 && code < 0x800) || (need == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {need, false};
    return {need, true, code};
}

} // namespace screen::codec
