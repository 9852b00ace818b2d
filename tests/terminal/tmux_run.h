// One of our programs started in a real terminal, as a person starts it: a
// private tmux server (its own socket, no configuration, a clean
// environment without DISPLAY, WAYLAND_DISPLAY or DVANAST_KEYS), one pane
// of a fixed size, a shell with job control that runs `stty -a` before and
// after the program and notes its exit status, and a scratch working folder
// with the program's data files. Keys go in with send-keys; the screen comes
// back with capture-pane. Everything is paced on what the pane shows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/terminal/pane_screen.h"

namespace terminal_test {

struct Start {
    std::string program;                           // a name in the folder of built programs
    std::vector<std::filesystem::path> files = {}; // copied into the working folder
    int rows = 30;                                 // the pane's size
    int columns = 80;
    std::vector<std::string> environment = {}; // NAME=value for the pane, besides the clean ones
};

// A file of the sample data.
std::filesystem::path sample(std::string_view name);

class TmuxRun {
  public:
    explicit TmuxRun(const Start& start);
    ~TmuxRun();
    TmuxRun(const TmuxRun&) = delete;
    TmuxRun& operator=(const TmuxRun&) = delete;

    // tmux key names, each one key: "Up", "Enter", "Escape", "C-\\", "x".
    void keys(const std::vector<std::string>& names);
    // Each character of the text as typed.
    void type(std::string_view text);
    // The terminal made this size, as a person drags its window.
    void resize(int columns, int rows);

    PaneScreen screen();
    // Polls the pane until `holds` is true of it or `seconds` pass; true when
    // it held. The screen seen last stays in last().
    bool wait_for(const std::function<bool(const PaneScreen&)>& holds, double seconds = 60);
    // As wait_for, and the pane also unchanged over three looks 50 ms apart,
    // so that a picture still being written is not taken for the whole.
    bool wait_for_steady(const std::function<bool(const PaneScreen&)>& holds, double seconds = 60);
    const PaneScreen& last() const { return last_; }

    // The program's exit status once it ended, or nothing after `seconds`.
    std::optional<int> wait_for_end(double seconds = 60);
    // `stty -a` in the pane before and after the program (empty before the end).
    std::string stty_before() const;
    std::string stty_after() const;
    bool cursor_visible();
    // Where the terminal's cursor stands: column and row, from 1.
    std::pair<int, int> cursor();
    // The process id of the running program, 0 when none runs.
    int program_pid();
    // The pane's scrollback, the lines above its visible rows.
    std::string history();
    const std::string& program() const { return program_; }

    const std::filesystem::path& folder() const { return work_; }

  private:
    std::string tmux(std::vector<std::string> args);

    std::string program_;
    std::filesystem::path scratch_, work_;
    std::string socket_;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment_; // the pane's, whole
    int columns_, rows_;
    PaneScreen last_;
};

// The checks after every program: it ended with `status`, the terminal's
// settings are those from before, the cursor is visible, what the terminal
// showed before the program is in its scrollback, the cursor stands below
// the picture's 25 rows for the shell's prompt, and, when `picture` is
// given (the program's last picture, seen before the key that ended it),
// the screen still shows it. Adds failures.
void expect_clean_end(TmuxRun& run, int status, const PaneScreen* picture = nullptr);

} // namespace terminal_test
