// What the page's canvas shows of a run: the picture of the last present
// (the text screen in the text font, or the framebuffer once graphics is
// open), in text mode the cursor, and the text screen's rows as text for
// reading and copying. Shared by the page's backends.
#pragma once

#include <cstdint>

#include "screen/seam/backend.h"

namespace screen::web {

class CanvasView {
public:
    // Notes a present's frame. The models must stay until the next note
    // (the Console keeps them for the whole run).
    void note(const Frame& frame);
    // Brings the canvas up to date with the last frame noted: the picture
    // and the text only when they changed since they were last shown, the
    // cursor always.
    void show();

private:
    const TextScreen* text_ = nullptr;
    const Framebuffer* graphics_ = nullptr;
    // What the canvas holds: the mode and the version of its picture.
    bool shown_ = false, shown_graphics_ = false;
    std::uint64_t shown_version_ = 0;
    bool text_shown_ = false;
    std::uint64_t shown_text_version_ = 0;
};

} // namespace screen::web
