// For tests: an X server of their own (Xvfb) with one screen of a given
// size, on a display number the server picks itself, so that runs side by
// side never clash; and whether a tool the window tests drive is here.
// Linked into tests only.
#pragma once

#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace screen::harness {

// True when `tool` is a command found on the PATH.
bool have_tool(const char* tool);

// Started on construction, stopped (SIGTERM) at the end.
class XServer {
public:
    // `screen_size` as Xvfb takes it: "WIDTHxHEIGHTxDEPTH", e.g. "1024x768x24".
    explicit XServer(const std::string& screen_size);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or "" when the server did not start.
    const std::string& display() const { return display_; }

private:
    std::optional<test_support::ChildProcess> server_;
    std::string display_;
};

} // namespace screen::harness
