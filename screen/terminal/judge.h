// What a terminal can do, decided from what it answered to the start's
// questions (answers.h), the environment and the size it has. Pure.
//
// Colours: none when NO_COLOR is set; else the most that any evidence
// shows: a 24-bit colour read back, COLORTERM truecolor or 24bit, mlterm
// (MLTERM set: it shows 24-bit colour but reads it back as 256); a
// 256-colour one read back, XTGETTCAP colors of 256 or more, a TERM with
// 256 in its name; else the 16, or none for a TERM of a monochrome terminal
// (vt100, vt220, ..., *-mono) that proved no colour.
//
// The cell in pixels: as CSI 16 t tells it, else the sixel area over the
// cells it was asked at, else the window's pixels over its cells, else
// the text area over its cells as CSI 14 t and 18 t tell them.
//
// Erasing in colour: where the terminal is known to fill what it erases
// with the current background; the renderer and the picture write blanks
// out elsewhere.
#pragma once

#include <string>
#include <vector>

#include "screen/core/settings.h"
#include "screen/seam/terminal_traits.h"
#include "screen/terminal/answers.h"
#include "screen/terminal/colours.h"

namespace screen {

// What the backend measured of the terminal (TIOCGWINSZ): its size in
// cells and, where the terminal sets them, in pixels (0 when not).
struct MeasuredSize {
    int columns = 80, rows = 25;
    int width_px = 0, height_px = 0;
};

// The traits from the answers so far (none when the terminal answered
// nothing), the settings and the size. `asked_at` is the size when the
// questions were written (XTSMGRAPHICS gives the sixel area of that size).
TerminalTraits judge_terminal(const core::Settings& settings, const Answers& answers, const MeasuredSize& asked_at,
                              const MeasuredSize& now);

// What the terminal renderer needs (the colours, erasing in colour,
// bright backgrounds, the codeset) of these traits.
struct TerminalFeatures;
TerminalFeatures renderer_features(const TerminalTraits& traits);

} // namespace screen
