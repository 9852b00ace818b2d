// Where the graphics screen is shown in a real session: a window (SDL2)
// when a display is there, else the terminal's own pixels (libchafa:
// sixel, kitty or Unicode blocks). The terminal backend opens one at
// open_graphics and presents the framebuffer through it.
#pragma once

#include <memory>

#include "screen/framebuffer.h"
#include "screen/keyboard.h"

namespace screen {

class PixelView {
public:
    virtual ~PixelView() = default;
    // Show the framebuffer if it changed since the last show.
    virtual void show(Framebuffer& fb) = 0;
    // Move keys typed into the view (a window's keys) into `keys`; waits at
    // most `wait_ms` (0: look only). Ctrl+Pause/Break in a window notes a break.
    virtual void pump(Keyboard& keys, int wait_ms) = 0;
    // True when the view has keys of its own (a window), so the backend must
    // pump it as well as read the terminal.
    virtual bool has_own_keys() const = 0;
    // The program ended: leave the last picture shown as the README says.
    virtual void finish() = 0;
};

// A 640x480 window scaled by whole factors, when DISPLAY or WAYLAND_DISPLAY
// is set and SDL opens an x11 or wayland window; null otherwise.
std::unique_ptr<PixelView> open_window_view();

// The terminal's pixels through libchafa, written to `out_fd` below the text
// screen's rows; `in_fd` is used to ask the terminal what it supports. Null
// when the terminal can show no pixels (this never happens for symbols).
std::unique_ptr<PixelView> open_terminal_view(int in_fd, int out_fd);

} // namespace screen
