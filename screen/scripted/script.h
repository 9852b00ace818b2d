// Key scripts: the language of DVANAST_KEYS, read into a timeline of keys,
// breaks and snapshots, with the screen and clock found at the start.
//
//   wait N          later events N ms further on (all waits together at most 10^12 ms)
//   a  5  *         one character: its code (a glyph such as é: its code page 437 code)
//   "text"          each character one key (no line end inside; code:34 for a quote)
//   Enter Esc Tab Backspace Space          13 27 9 8 32
//   Up Down Left Right Home End PgUp PgDn Ins Del F1..F10 Ctrl+F4   0, then the scan code
//   code:N  scan:N  the single code N; 0 then N (0-255)
//   Break           Ctrl+Break
//   snap NAME       a snapshot NAME at this point of the timeline
//   nographics, start FG BG COL ROW, clock HH:MM:SS.CC   before every other token
//
// Tokens are separated by blanks and line ends; a token starting with '#'
// starts a comment to the line's end (so the key '#' is code:35).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/time_of_day.h"

namespace screen {

// Milliseconds on the virtual clock.
using Millis = long long;

struct ScriptEvent {
    enum class Kind { keys, ctrl_break, snapshot };
    Kind kind = Kind::keys;
    Millis time = 0;
    std::string codes; // keys: the codes the key puts in the queue (one, or 0 and a scan code)
    std::string name;  // snapshot: its name
};

struct Script {
    bool graphics = true;
    int start_fg = 7, start_bg = 0, start_column = 1, start_row = 1;
    common::TimeOfDay clock{12, 0, 0, 0};
    std::vector<ScriptEvent> events; // in timeline order
};

// Throws ScriptError (screen/scripted/scripted_backend.h) naming the line and the token at fault.
Script parse_script(std::string_view text);

// The other way: tokens that a script reads back as exactly these codes,
// each in one key (0 and the code after it as a key without a character),
// for example "\"ab\" Enter Up code:3"; "" for none.
std::string key_tokens(std::string_view codes);

} // namespace screen
