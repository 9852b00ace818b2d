// For tests: every terminal emulator the matrix runs, and how each is
// started here, headless and alone: its own display server (an Xvfb
// picked by -displayfd, or a headless Wayland compositor with a runtime
// folder of its own), its own HOME and configuration, no server or
// socket another instance on the machine could share. A run shows its
// whole screen as an image (read straight from xwd's or grim's output)
// and types keys as a person does (XTEST presses into the focused
// window, or the compositor's virtual keyboard). Test code only.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/model/pictures.h"

namespace screen::harness {
class XServer;
}

namespace emulators {

enum class Display { x11, wayland };

struct Terminal {
    const char* id;    // short, for files and test names: "xterm-vt340"
    const char* label; // for people: "xterm -ti vt340"
    const char* package; // the Debian package that has it
    Display display;
    // The programs the run needs on the PATH; a missing one skips the terminal.
    std::vector<const char*> tools;
};

// Every terminal of the matrix, in the README's order.
const std::vector<Terminal>& terminals();
const Terminal* find_terminal(const std::string& id);

// What keeps `terminal` from starting here ("" when nothing does).
std::string missing_for(const Terminal& terminal);

class TerminalRun {
public:
    // Starts `terminal` at 80x25 running `sh SCRIPT` (the script is
    // `script`'s text, written into `folder`), with HOME, the working
    // directory and every file of the run in `folder`.
    TerminalRun(const Terminal& terminal, const std::string& script, const std::filesystem::path& folder);
    ~TerminalRun(); // everything started is stopped, by its process id
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // "" while all is well, else what failed to start.
    const std::string& failure() const { return failure_; }
    // The whole screen of the display server; none when it cannot be taken.
    std::optional<screen::Image> screenshot();
    // Keys by their X names ("x", "7", "Return", "Escape"), pressed in order.
    bool type(const std::vector<std::string>& keys);

private:
    std::string x_window();
    int run_tool(const std::vector<std::string>& argv, std::string* out = nullptr) const;

    const Terminal& terminal_;
    std::filesystem::path folder_;
    std::string failure_;
    std::string display_;         // ":N" or the Wayland socket's name
    std::filesystem::path runtime_; // XDG_RUNTIME_DIR
    std::unique_ptr<screen::harness::XServer> x_server_;
    pid_t server_ = -1;           // the compositor (which starts the terminal)
    pid_t emulator_ = -1;         // the terminal under X
    std::string window_;
};

} // namespace emulators
