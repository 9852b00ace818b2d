// What the page's canvas shows of a run: the picture of the last present
// (the text screen in the text font, or the framebuffer once graphics is
// open) and, in text mode, the cursor. Shared by the page's backends.
#pragma once

#include "screen/framebuffer.h"
#include "screen/text_screen.h"

namespace screen::web {

class CanvasView {
public:
    // Notes a present's frame and whether its picture changed; called before
    // the models are marked presented.
    void note(const TextScreen& text, const Framebuffer* graphics);
    // Brings the canvas up to date with the last frame noted: the picture
    // only when it changed, the cursor always.
    void show();

private:
    const TextScreen* text_ = nullptr;
    const Framebuffer* graphics_ = nullptr;
    bool stale_ = true;
};

} // namespace screen::web
