// The entry of every program with a screen: the one place that chooses the
// backend. How a run ends is run_block's (screen/console/run.cpp).
#include "screen/entry/entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "screen/core/settings.h"
#include "screen/pipe/pipe_backend.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/terminal/terminal_backend.h"

namespace screen {

namespace {

constexpr int status_bad_script = 2;

std::string read_script(const std::string& path) {
    std::ostringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        if (std::cin.bad()) throw ScriptError{"cannot read the key script from standard input"};
        return text.str();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError{"cannot read the key script " + path + ": " + std::strerror(errno)};
    text << in.rdbuf();
    if (in.bad()) throw ScriptError{"cannot read the key script " + path + ": " + std::strerror(errno)};
    return text.str();
}

// A key script: scripted; a terminal on both standard input and output:
// terminal; anything else: pipe.
std::unique_ptr<Backend> make_backend(const core::Settings& settings, const GraphicsViews& views) {
    if (!settings.keys.empty()) return make_scripted_backend(read_script(settings.keys), settings.dump);
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
        return make_terminal_backend(STDIN_FILENO, STDOUT_FILENO, settings, views);
    return make_pipe_backend(STDIN_FILENO, STDOUT_FILENO);
}

} // namespace

int run_program(const MainBlock& main_block, const GraphicsViews& views) {
    const core::Settings settings = core::Settings::from_environment();
    std::unique_ptr<Console> con;
    try {
        con = std::make_unique<Console>(make_backend(settings, views));
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.message.c_str());
        return status_bad_script;
    }
    std::string message;
    const int status = run_block(*con, main_block, message);
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    return status;
}

} // namespace screen
