// What a terminal can do, decided from what it answered to the start's
// questions (answers.h), the environment and the size it has. Pure.
//
// Colours: none when NO_COLOR is set; else the most that any evidence
// shows: a 24-bit colour read back, COLORTERM truecolor or 24bit, the
// RGB or Tc of TERM's terminfo entry, a terminal that names itself in
// XTVERSION and is known to show 24-bit colour though it may not read it
// back (kitty, foot, Konsole, WezTerm, contour), mlterm (MLTERM set: it
// shows 24-bit colour but reads it back as 256); a 256-colour one read
// back, XTGETTCAP colors or terminfo's of 256 or more, a TERM with 256 in
// its name; else the 16, or none for a TERM of a monochrome terminal
// (vt100, vt220, ..., *-mono) that proved no colour. Short of 24-bit, the
// 16 are exact where the terminal took VGA's colours for its own when
// they were set (OSC 4) and read back: that beats the 256-colour nearest.
//
// Erasing in colour: where TERM's terminfo entry says bce, and in kitty
// and tmux, whose entries do not but which were seen to (the terminal
// matrix's calibration screen); elsewhere blanks are written out, since
// GNU screen, for one, erases in its own background.
//
// Sizes: each claim of the terminal is bounded before it is used. The
// cell in pixels: as CSI 16 t tells it, else the sixel area over the cells
// it was asked at, else the window's pixels over its cells, else the text
// area over its cells (CSI 14 t over CSI 18 t), the first of them that
// is a sane cell (2 to 256 pixels each way); none else. At most
// 4096 cells each way. The largest image: the sixel area's largest as the
// terminal tells it, never above four times 640x480 each way.
#pragma once

#include <string>
#include <vector>

#include "screen/core/settings.h"
#include "screen/seam/terminal_traits.h"
#include "screen/terminal/answers.h"
#include "screen/terminal/colours.h"
#include "screen/terminal/terminfo.h"

namespace screen {

// What the backend measured of the terminal (TIOCGWINSZ): its size in
// cells and, where the terminal sets them, in pixels (0 when not).
struct MeasuredSize {
    int columns = 80, rows = 25;
    int width_px = 0, height_px = 0;
};

// The traits from the answers so far (none when the terminal answered
// nothing), the settings, TERM's terminfo entry and the size. `asked_at`
// is the size when the questions were written (XTSMGRAPHICS gives the
// sixel area of that size).
TerminalTraits judge_terminal(const core::Settings& settings, const TermInfo& terminfo, const Answers& answers,
                              const MeasuredSize& asked_at, const MeasuredSize& now);

// Whether the terminal's own 16 colours are worth setting to VGA's: it
// shows no 24-bit colour that is known, and it told all 16 (so that they
// can be put back as they were); not on the Linux console.
bool palette_worth_setting(const TerminalTraits& traits, const Answers& answers);
// The bytes that set the terminal's 16 colours to VGA's (each ANSI
// number to its VGA colour), and back as it told them.
std::string vga_palette_setting();
std::string palette_put_back(const Answers& answers);

// What the terminal renderer needs (the colours, erasing in colour,
// bright backgrounds, the codeset) of these traits.
struct TerminalFeatures;
TerminalFeatures renderer_features(const TerminalTraits& traits);

} // namespace screen
