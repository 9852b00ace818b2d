// The entry of every program with a screen. A program's main is one line:
//
//     int main() { return screen::run_program(island_areas::island_areas); }
//
// run_program picks the backend from the surroundings (a key script in
// DVANAST_KEYS: scripted; a terminal on standard input and output:
// terminal; otherwise: pipe), runs the main block, and ends it on every
// path: a run-time error writes its message at the cursor and exits with its
// code, Ctrl+Break writes "^C" and exits with 255, the end of a key script
// exits with 124. The last picture stays on show and the terminal is
// restored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace screen {

using MainBlock = std::function<void(Console&)>;

int run_program(const MainBlock& main_block);

// A scripted run in this process, for tests: keys and timeline from
// `script` (the DVANAST_KEYS language), snapshots into `dump_dir` when it is
// not empty. Returns the exit status and the screens as the run left them.
// Throws ScriptError when the script cannot be read.
struct ScriptedRun {
    int status = 0;
    TextScreen text;
    Framebuffer graphics;
    bool graphics_open = false;
    long long time_ms = 0;        // the virtual clock at the end
    std::string message;          // the line for standard error, if any (after "PROGRAM: ")
};
ScriptedRun run_scripted(const MainBlock& main_block, std::string_view script,
                         const std::string& dump_dir = {});

} // namespace screen
