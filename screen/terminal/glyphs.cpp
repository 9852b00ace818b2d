#include "screen/terminal/glyphs.h"

#include <array>
#include <cctype>

#include "screen/model/cp437.h"

namespace screen {

namespace {

// Codes 0-31 and 127-255 on an ASCII terminal: a DEC special graphics
// character where the set has the glyph (written with a leading '@'
// here), else the ASCII character most like it.
constexpr std::array<const char*, 32> low_ascii{
    " ",  "o",  "o",  "v",  "@`", "+",  "^",  "@~", "#",  "o",  "O",  "o",  "+",  "d",  "d",  "*",
    ">",  "<",  "|",  "!",  "P",  "S",  "_",  "|",  "^",  "v",  ">",  "<",  "L",  "-",  "^",  "v",
};

constexpr std::array<const char*, 129> high_ascii{
    "^", // 127 house
    // 128-143: accented letters as their letters
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",
    // 144-159
    "E", "a", "A", "o", "o", "o", "u", "u", "y", "O", "U", "c", "@}", "Y", "P", "f",
    // 160-175
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "-", "%", "%", "!", "<", ">",
    // 176-191: shades, then box lines (double ones as single)
    "@a", "@a", "@a", "@x", "@u", "@u", "@u", "@k", "@k", "@u", "@x", "@k", "@j", "@j", "@j", "@k",
    // 192-207
    "@m", "@v", "@w", "@t", "@q", "@n", "@t", "@t", "@m", "@l", "@v", "@w", "@t", "@q", "@n", "@v",
    // 208-223: box lines, then the blocks
    "@v", "@w", "@w", "@m", "@m", "@l", "@l", "@n", "@n", "@j", "@l", "#", "_", "[", "]", "\"",
    // 224-239: Greek letters and signs
    "a", "B", "G", "@{", "E", "o", "u", "t", "O", "O", "O", "d", "8", "o", "e", "n",
    // 240-255
    "=", "@g", "@z", "@y", "|", "|", "/", "~", "@f", "@~", "@~", "v", "n", "2", "#", " ",
};

const char* ascii_entry(std::uint8_t code) {
    if (code < 32) return low_ascii[code];
    return high_ascii[static_cast<std::size_t>(code - 127)];
}

} // namespace

const std::string& utf8_glyph(std::uint8_t code) {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = cp437_utf8(static_cast<std::uint8_t>(c));
        return t;
    }();
    return table[code];
}

AsciiGlyph ascii_glyph(std::uint8_t code) {
    if (code >= 32 && code < 127) return {static_cast<char>(code), false};
    const char* e = ascii_entry(code);
    if (e[0] == '@') return {e[1], true};
    return {e[0], false};
}

char plain_ascii_glyph(std::uint8_t code) {
    const AsciiGlyph g = ascii_glyph(code);
    if (!g.line_drawing) return g.ch;
    switch (g.ch) {
    case 'q': return '-';
    case 'x': return '|';
    case 'j': case 'k': case 'l': case 'm': case 'n': case 't': case 'u': case 'v': case 'w': return '+';
    case 'a': return '#'; // the shade
    case '`': return '*'; // the diamond
    case '~': return '.'; // the dot
    case 'f': return 'o'; // degrees
    case 'g': return '+'; // plus-minus
    case 'y': return '<'; // less or equal
    case 'z': return '>'; // greater or equal
    case '{': return 'n'; // pi
    case '}': return 'L'; // the pound
    default: return '?';
    }
}

bool locale_is_utf8(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view codeset = locale.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    std::string plain;
    for (char c : codeset)
        if (c != '-' && c != '_') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plain == "utf8";
}

} // namespace screen
