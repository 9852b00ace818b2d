// The canvas brought up to date: the picture drawn the same way as the
// scripted mode's snapshots (render_text_screen, render_framebuffer), so
// the page shows the very pixels of a snapshot.
#include "screen/web/canvas_view.h"

#include "screen/image.h"
#include "screen/web/page.h"

namespace screen::web {

void CanvasView::note(const TextScreen& text, const Framebuffer* graphics) {
    if (graphics != graphics_ || (graphics ? graphics->changed() : text.any_changed())) stale_ = true;
    text_ = &text;
    graphics_ = graphics;
}

void CanvasView::show() {
    if (!text_) return;
    if (stale_) show_picture(graphics_ ? render_framebuffer(*graphics_) : render_text_screen(*text_));
    stale_ = false;
    if (graphics_)
        show_cursor(0, 0, 0); // the graphics screen has no cursor
    else
        show_cursor(text_->cursor_x(), text_->cursor_y(), text_->at(text_->cursor_x(), text_->cursor_y()).fg);
}

} // namespace screen::web
