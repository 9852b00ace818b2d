// How a code page 437 glyph goes out to a terminal. Where the locale's
// codeset is UTF-8, as its Unicode character. Elsewhere the terminal takes
// only ASCII: the box lines, the shades and a few signs go as characters of
// the DEC special graphics set (switched in with ESC ( 0, out with ESC ( B;
// double lines become single ones), every other glyph as the plain ASCII
// letter or sign that looks closest (an accented letter as its letter).
// Where no control sequence may be written at all (printed text, a
// terminal that can do nothing), the DEC characters too become plain ASCII
// signs like them. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The UTF-8 of the glyph of `code`.
const std::string& utf8_glyph(std::uint8_t code);

// The glyph of `code` on a terminal that takes ASCII only: a character of
// the DEC special graphics set when `line_drawing`, else plain ASCII.
struct AsciiGlyph {
    char ch;
    bool line_drawing;
};
AsciiGlyph ascii_glyph(std::uint8_t code);

// The glyph of `code` in plain ASCII alone (32-126): as ascii_glyph, a box
// line or a corner as - | or +, a shade as #, and the other signs of the
// DEC set as the ASCII sign most like them.
char plain_ascii_glyph(std::uint8_t code);

inline constexpr std::string_view line_drawing_on = "\x1b(0";
inline constexpr std::string_view line_drawing_off = "\x1b(B";

// Whether a locale name (LC_ALL, LC_CTYPE or LANG, as set) has UTF-8 as
// its codeset: "C.UTF-8", "sk_SK.utf8"; not "C", "POSIX", "sk_SK.ISO-8859-2"
// or "".
bool locale_is_utf8(std::string_view locale);

} // namespace screen
