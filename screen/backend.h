// The one seam between the screen services and the outside: a backend shows
// the models, delivers keys, and keeps the time. The terminal, scripted and
// pipe backends implement it; the Console is its only caller, and
// make_backend() in entry.cpp is the one place that chooses among them.
#pragma once

#include <cstdint>
#include <memory>

#include "common/random.h"
#include "screen/framebuffer.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace screen {

using Millis = std::int64_t; // milliseconds on the backend's clock
inline constexpr Millis wait_forever = -1;

// The screen as a present shows it: the text screen, and the framebuffer
// once graphics is open (null before).
struct Frame {
    const TextScreen& text;
    const Framebuffer* graphics;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The screen as the program finds it, set before its own code runs: a
    // backend may fill the model's cells, cursor and colours (the scripted
    // backend's `start` line). The default keeps the model's own start:
    // spaces in light grey on black, the cursor at column 1, row 1.
    virtual void start(TextScreen& text) { (void)text; }

    // Show the frame. Called before every wait and at the end; a backend
    // draws only what changed (the models track it) and then marks the
    // models presented.
    virtual void present(TextScreen& text, Framebuffer* graphics) = 0;

    // Move keys and Ctrl+Break that have arrived into `keys`. `wait` is 0
    // (look only), a number of ms to wait at most for the first key, or
    // wait_forever. Returns at once when a key or a break arrived.
    virtual void poll_input(Keyboard& keys, Millis wait) = 0;

    virtual Millis now() = 0;
    // Sleep until the clock reads `deadline` (an absolute time, so that
    // pauses do not add up their lateness). Keys arriving meanwhile stay
    // with the backend until the next poll_input.
    virtual void sleep_until(Millis deadline) = 0;

    virtual common::TimeOfDay time_of_day() = 0;

    // True once a Ctrl+Break (SIGINT, or the break key) arrived that has not
    // been taken yet; cheap enough to ask before every output. The Console
    // asks it at each of its check points.
    virtual bool take_break() = 0;

    // Can graphics be shown? Called once by open_graphics; false makes it fail.
    virtual bool open_graphics() = 0;

    // The program's end with `status`: a last present, then the terminal (or
    // whatever the backend changed) restored, the last picture left visible.
    virtual void finish(TextScreen& text, Framebuffer* graphics, int status) = 0;
};

} // namespace screen
