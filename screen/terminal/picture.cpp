// The picture in the terminal: the text screen and the graphics screen
// sharing it, through every show, redraw and the end.
#include "screen/terminal/picture.h"

#include <algorithm>
#include <string>

#include "screen/core/sequences.h"
#include "screen/core/write_all.h"
#include "screen/terminal/judge.h"

namespace screen {

namespace seq = sequences;

TerminalPicture::TerminalPicture(int out_fd, const TerminalTraits& traits)
    : out_fd_(out_fd), traits_(traits), renderer_(renderer_features(traits), traits.rows) {}

void TerminalPicture::begin(std::string_view questions) {
    std::string start(static_cast<std::size_t>(traits_.rows), '\n');
    start += seq::show_cursor;
    start += pc_cursor();
    start += questions;
    write(start);
    if (!room()) show_notice();
}

void TerminalPicture::set_traits(const TerminalTraits& traits) {
    renderer_.set_terminal_rows(traits.rows);
    if (traits == traits_) return;
    const bool text_changed = traits.colours != traits_.colours || traits.utf8 != traits_.utf8;
    const bool erasing_changed = traits.erases_in_colour != traits_.erases_in_colour;
    traits_ = traits;
    if (text_changed || erasing_changed) renderer_.set_features(renderer_features(traits_));
    if (in_terminal()) lost();
}

bool TerminalPicture::room() const { return traits_.columns >= TextScreen::columns && traits_.rows >= TextScreen::rows; }

void TerminalPicture::open(std::unique_ptr<GraphicsView> view) {
    view_ = std::move(view);
    stale_ = true;
}

void TerminalPicture::close() {
    view_.reset();
    graphics_.reset();
    shown_once_ = stale_ = false;
    renderer_.redraw_all();
}

GraphicsView* TerminalPicture::window() const { return view_ && view_->has_own_keys() ? view_.get() : nullptr; }

void TerminalPicture::show(const Frame& frame) {
    // Kept whether or not there is room now: a resize may bring it.
    if (!text_ || text_->version() != frame.text.version()) text_ = frame.text;
    const Framebuffer* fb = frame.graphics;
    if (fb && in_terminal() && (!graphics_ || graphics_->version() != fb->version())) graphics_ = *fb;
    draw_text(frame.text);
    if (frame.graphics) show_graphics(*frame.graphics);
}

void TerminalPicture::redraw(bool continued) {
    renderer_.redraw_all();
    if (in_terminal()) lost();
    std::string out(continued ? pc_cursor() : ""); // the stop gave the terminal its own
    if (!on_show()) out += seq::show_cursor;
    write(out);
    if (covered() || !text_) write(renderer_.release() + std::string(seq::clear_screen));
    else draw_text(*text_);
    if (graphics_) show_graphics(*graphics_);
}

void TerminalPicture::refresh() {
    if (!text_ || !renderer_.clears_next() || !room()) return;
    draw_text(*text_);
    if (graphics_) show_graphics(*graphics_);
}

void TerminalPicture::show_notice() {
    const std::string size = std::to_string(traits_.columns) + "x" + std::to_string(traits_.rows);
    const std::array<std::string, 2> lines{
        "Terminal je prilis maly: treba 80x25, teraz " + size + ".",
        "The terminal is too small: 80x25 needed, now " + size + ".",
    };
    std::string out = renderer_.release();
    out += seq::sync_begin;
    out += seq::hide_cursor;
    out += seq::clear_screen;
    const int top = std::max(1, traits_.rows / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].substr(0, static_cast<std::size_t>(std::max(traits_.columns, 0)));
        const int x = 1 + (traits_.columns - static_cast<int>(line.size())) / 2;
        out += seq::cursor_to(top + static_cast<int>(i), x) + line;
    }
    out += seq::sync_end;
    write(out);
    renderer_.redraw_all();
    stale_ = true;
}

void TerminalPicture::finish(const Frame& frame) {
    std::string out;
    if (room()) {
        show(frame);
        out = renderer_.release() + std::string(seq::sgr_reset);
        if (in_terminal()) {
            write(out);
            view_->finish(); // the cursor below the picture
            out = covered() && lifted_ ? rows_written_behind(frame.text) : "";
        } else {
            out += seq::cursor_to_row(TextScreen::rows) + "\r\n"; // below the 25 rows
        }
    } else {
        out = renderer_.release() + std::string(seq::clear_screen) + plain_rows(frame.text, renderer_.features());
    }
    out += seq::sgr_reset;
    out += seq::show_cursor;
    out += traits_.linux_console ? seq::linux_own_cursor : seq::own_cursor;
    write(out);
    if (window()) view_->finish(); // the window closes
}

// A terminal that can no longer be written to is gone: there is no one to tell.
void TerminalPicture::write(std::string_view bytes) {
    if (!bytes.empty()) (void)core::write_all(out_fd_, bytes);
}

void TerminalPicture::set_colours(std::string& out, Pen& pen, const Cell& cell) const {
    append_pen(out, pen, shown_cell(cell, renderer_.features()), renderer_.features());
}

// The terminal lost the picture in its pixels, or the picture must be laid
// out anew: the next show draws it whole.
void TerminalPicture::lost() {
    view_->terminal_changed();
    stale_ = true;
}

void TerminalPicture::draw_text(const TextScreen& text) {
    if (!room() || covered()) return;
    if (in_terminal() && renderer_.clears_next()) lost(); // the clear takes a picture below the text with it
    write(renderer_.present(text));
}

void TerminalPicture::show_graphics(const Framebuffer& graphics) {
    if (!view_) return;
    if (!in_terminal()) { // a window: it looks after itself
        view_->show(graphics);
        return;
    }
    if (!room()) return;
    if (!stale_ && shown_once_ && graphics.version() == shown_version_) return;
    std::string out = renderer_.release();
    if (!shown_once_) out += seq::hide_cursor;
    if (view_->covers_text() && !lifted_) {
        // No room for both: the text screen goes up into the scrollback,
        // where it can still be read, and the picture takes the terminal.
        out += seq::sgr_reset;
        out += seq::cursor_to_row(traits_.rows) + std::string(static_cast<std::size_t>(traits_.rows), '\n');
        lifted_ = true;
        if (text_) lifted_cells_ = text_->cells();
        renderer_.redraw_all();
    }
    write(out);
    view_->show(graphics);
    shown_version_ = graphics.version();
    shown_once_ = true;
    stale_ = false;
    renderer_.forget_pen();
}

// The PC's cursor is a blinking underline; the Linux console sets its
// cursor's size with a sequence of its own.
std::string_view TerminalPicture::pc_cursor() const {
    return traits_.linux_console ? seq::linux_underline_cursor : seq::underline_cursor;
}

std::string TerminalPicture::rows_written_behind(const TextScreen& text) const {
    std::string rows;
    for (int y = 1; y <= TextScreen::rows; ++y) {
        bool changed = false;
        for (int x = 1; x <= TextScreen::columns && !changed; ++x)
            changed = !(text.at(x, y) == lifted_cells_[static_cast<std::size_t>((y - 1) * TextScreen::columns + x - 1)]);
        if (changed) rows += plain_row(text, y, renderer_.features());
    }
    return rows;
}

} // namespace screen
