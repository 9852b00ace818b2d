// The one seam between the screen services and the outside. A backend shows
// the models, delivers keys and keeps the time; it never changes a model
// (it reads a const Frame) and never decides what the screen holds. The
// Console is its only caller; screen/entry is the one place that chooses
// which backend a run gets.
//
// Every backend: terminal (screen/terminal), scripted (screen/scripted),
// pipe (screen/pipe), and the web page's (screen/web). A window is no
// backend: it is a graphics view the terminal backend hosts
// (graphics_view.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/time_of_day.h"
#include "screen/core/clock.h"
#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"

namespace screen {

// What a present shows: the text screen, and the graphics screen once it is
// open (null before).
struct Frame {
    const TextScreen& text;
    const Framebuffer* graphics;
};

// The colours and the cursor the program finds at its start. The cells stay
// spaces in those colours.
struct StartScreen {
    int fg = 7, bg = 0, column = 1, row = 1;
};

// How long poll_keys may wait for the first key.
struct Wait {
    enum class Kind {
        look,      // not at all
        until_key, // until a key or a Ctrl+Break comes
        idle,      // a busy loop's poll: no time passed since the last one
    };
    Kind kind = Kind::look;
    bool still = false; // idle: the loop's turn showed nothing new and read
                        // no clock, so nothing can change until a key comes

    // A busy loop's poll idles this long, so that the loop does not burn a
    // core (a poll that returns at once costs half a microsecond).
    static constexpr Nanos busy_idle = 1 * nanos_per_ms;

    static Wait look() { return {}; }
    static Wait until_key() { return {Kind::until_key, false}; }
    static Wait idle(bool still) { return {Kind::idle, still}; }

    // The latest time on a clock that reads `now` that the poll waits to:
    // now for a look, busy_idle on for a busy loop; none (until a key or a
    // Ctrl+Break) for until_key and for a still loop.
    std::optional<Nanos> deadline(Nanos now) const {
        if (kind == Kind::look) return now;
        if (kind == Kind::idle && !still) return now + busy_idle;
        return std::nullopt;
    }
};

// No key will ever come (the key script is used up, the terminal or the
// piped input ended) while the program waits for one: the run ends with 124.
struct InputExhausted {
    std::string message; // one line for standard error
};

// What a backend could not write: the screen it prints (the pipe's), a
// snapshot. The run then ends with `code` (the system's) unless the program
// ended with a status of its own, and `message` goes to standard error.
struct OutputFailure {
    int code = 0;
    std::string message; // one line, after "PROGRAM: "
};

class Backend {
public:
    virtual ~Backend() = default;

    // The screen as the program finds it, asked once before its code runs.
    virtual StartScreen start_screen() { return {}; }

    // Shows the frame: called before every wait and at the end. A backend
    // remembers what it showed and draws only what changed (the models'
    // version counters tell it cheaply when nothing did).
    virtual void present(const Frame& frame) = 0;

    // The codes of the keys that arrived, in order (a key without a
    // character is 0 and its scan code), waiting for the first as `wait`
    // says; returns at once when a Ctrl+Break arrived. Throws InputExhausted
    // when the program waits for a key that can never come.
    virtual std::string poll_keys(Wait wait) = 0;

    // True once a Ctrl+Break arrived that has not been taken yet: cheap
    // enough to ask before every output.
    virtual bool take_break() = 0;

    virtual Nanos now() = 0;
    // Sleeps until the clock reads `deadline`; keys arriving meanwhile wait
    // for the next poll_keys.
    virtual void sleep_until(Nanos deadline) = 0;
    virtual common::TimeOfDay time_of_day() = 0;

    // Can graphics be shown? Asked by open_graphics; false makes it fail.
    virtual bool open_graphics() = 0;

    // The program's end with `status`: a last present, whatever the backend
    // changed put back, the last picture left on show. What it could not
    // write during the run or now, if anything.
    virtual std::optional<OutputFailure> finish(const Frame& frame, int status) = 0;
};

} // namespace screen
