// What a terminal can do, as the terminal backend finds it out: asked of
// the terminal itself with a few queries at the start, whose answers come
// back among the keys (the key decoder takes them out), and read from the
// environment. Pure: the queries are bytes, the judgement a function of the
// answers, the settings and the size the terminal has.
//
// The questions, in the order they are written (every terminal answers in
// order, and every one answers the last, the primary device attributes, so
// its answer closes the batch):
//   SGR 38;2;1;2;3 then DECRQSS m   a 24-bit colour set and read back
//   SGR 38;5;123 then DECRQSS m     a 256-colour one, then SGR 0
//   XTGETTCAP colors                the terminal's count of colours
//   XTVERSION                       its name and version
//   (pixels only) XTSMGRAPHICS      the sixel area now and at most (CSI ? 2;1;0 S, ? 2;4;0 S)
//   (pixels only) CSI 16 t          the cell in pixels (where window reports are allowed)
//   DA1 (CSI c)                     the attributes; 4 among them: sixel
// The Linux console understands none of the strings and would print them:
// it is asked DA1 alone.
//
// Colours: none when NO_COLOR is set; else the most that any evidence
// shows: a 24-bit colour read back, COLORTERM truecolor or 24bit, mlterm
// (MLTERM set: it shows 24-bit colour but reads it back as 256); a
// 256-colour one read back, XTGETTCAP colors of 256 or more, a TERM with
// 256 in its name; else the 16, or none for a TERM of a monochrome terminal
// (vt100, vt220, ..., *-mono) that proved no colour.
#pragma once

#include <string>
#include <vector>

#include "screen/core/settings.h"
#include "screen/seam/terminal_traits.h"
#include "screen/terminal/colours.h"
#include "screen/terminal/key_decoder.h"

namespace screen {

// What the backend measured of the terminal (TIOCGWINSZ): its size in
// cells and, where the terminal sets them, in pixels (0 when not).
struct MeasuredSize {
    int columns = 80, rows = 25;
    int width_px = 0, height_px = 0;
};

// The batch of queries written at the start; `pixels` adds the questions
// about the terminal's pixels (for a program that shows graphics there).
std::string terminal_queries(const core::Settings& settings, bool pixels);

// The traits from the answers to the batch (in the order they came; none
// when the terminal answered nothing), the settings and the size.
// `asked_at` is the size when the batch was written (XTSMGRAPHICS gives
// the sixel area of that size).
TerminalTraits judge_terminal(const core::Settings& settings, const std::vector<TerminalReply>& answers,
                              const MeasuredSize& asked_at, const MeasuredSize& now);

// The colours the terminal renderer needs (erasing in colour, bright
// backgrounds, the codeset) for these traits and settings.
struct TerminalFeatures;
TerminalFeatures renderer_features(const TerminalTraits& traits, const core::Settings& settings);

} // namespace screen
