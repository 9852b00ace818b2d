// A scripted run of a main block in this process, for tests: the program
// runs exactly as it does from its entry, on the key script's virtual clock.
#pragma once

#include <string>
#include <string_view>

#include "screen/console/run.h"
#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"

namespace screen {

// Keys and timeline from `script` (the DVANAST_KEYS language), snapshots
// into `dump_dir` when it is not empty, the animation into the GIF file
// `animation` when it is not empty. Returns the exit status and the
// screens as the run left them. Throws ScriptError when the script cannot be read.
struct ScriptedRun {
    int status = 0;
    TextScreen text;
    Framebuffer graphics;
    bool graphics_open = false;
    long long time_ms = 0;        // the virtual clock at the end
    std::string message;          // the line for standard error, if any (after "PROGRAM: ")
};
ScriptedRun run_scripted(const MainBlock& main_block, std::string_view script, const std::string& dump_dir = {},
                         const std::string& animation = {});

} // namespace screen
