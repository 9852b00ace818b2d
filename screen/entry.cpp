// The entry of every program with a screen: the one place that chooses the
// backend. How a run ends is run_block's (scripted_run.cpp).
#include "screen/entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "screen/backends.h"
#include "screen/run_block.h"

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

const char* environment(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A key script in DVANAST_KEYS: scripted; a terminal on both standard input
// and output: terminal; anything else: pipe.
std::unique_ptr<Backend> make_backend() {
    if (const char* keys = environment("DVANAST_KEYS")) {
        const char* dump = environment("DVANAST_DUMP");
        return make_scripted_backend(read_script(keys), dump ? dump : "");
    }
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return make_terminal_backend(STDIN_FILENO, STDOUT_FILENO);
    return make_pipe_backend(STDIN_FILENO, STDOUT_FILENO);
}

} // namespace

int run_program(const MainBlock& main_block) {
    std::unique_ptr<Console> con;
    try {
        con = std::make_unique<Console>(make_backend());
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.message.c_str());
        return status_bad_script;
    }
    std::string message;
    int status = run_block(*con, main_block, message);
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    return status;
}

} // namespace screen
