// The canvas brought up to date: the picture drawn the same way as the
// scripted mode's snapshots (render_text_screen, render_framebuffer), so
// the page shows the very pixels of a snapshot, and the text the very rows
// of its .txt (snapshot_text).
#include "screen/web/canvas_view.h"

#include "screen/model/pictures.h"
#include "screen/scripted/snapshot.h"
#include "screen/web/page.h"

namespace screen::web {

void CanvasView::note(const Frame& frame) {
    text_ = &frame.text;
    graphics_ = frame.graphics;
}

void CanvasView::show() {
    if (!text_) return;
    const std::uint64_t version = graphics_ ? graphics_->version() : text_->version();
    if (!shown_ || shown_graphics_ != (graphics_ != nullptr) || shown_version_ != version) {
        show_picture(graphics_ ? render_framebuffer(*graphics_) : render_text_screen(*text_));
        shown_ = true;
        shown_graphics_ = graphics_ != nullptr;
        shown_version_ = version;
    }
    // Behind the graphics screen too, the text screen is the text (as in a snapshot).
    if (!text_shown_ || shown_text_version_ != text_->version()) {
        show_text(snapshot_text(*text_));
        text_shown_ = true;
        shown_text_version_ = text_->version();
    }
    if (graphics_)
        show_cursor(0, 0, 0); // the graphics screen has no cursor
    else
        show_cursor(text_->cursor_x(), text_->cursor_y(), text_->at(text_->cursor_x(), text_->cursor_y()).fg);
}

} // namespace screen::web
