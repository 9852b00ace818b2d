// What the terminfo database says of a TERM, read from its compiled entry
// by our own small reader: whether the terminal erases in the current
// background (bce), shows 24-bit colour (the RGB or Tc extension), and
// how many colours it has. Only these; the rest of an entry is skipped.
//
// Where the entry is: as the system's own lookup finds it, in $TERMINFO,
// ~/.terminfo, each folder of $TERMINFO_DIRS (an empty one is the system's
// folders), then /etc/terminfo, /lib/terminfo and /usr/share/terminfo;
// in each under the name's first letter, or its hexadecimal code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/core/settings.h"

namespace screen {

struct TermInfo {
    bool found = false;             // an entry was read
    bool back_colour_erase = false; // bce
    bool direct_colour = false;     // RGB (of any type) or Tc
    int colours = 0;                // colors; 0 when not given

    friend bool operator==(const TermInfo&, const TermInfo&) = default;
};

// A compiled entry, in the 16-bit or the 32-bit number format, with its
// extensions; none when `entry` is not one. Pure.
std::optional<TermInfo> parse_terminfo(std::string_view entry);

// The entry of the settings' TERM as the lookup above finds it; not found
// when there is none, or TERM is empty or holds a '/'.
TermInfo read_terminfo(const core::Settings& settings);

} // namespace screen
