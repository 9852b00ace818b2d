// The picture in the terminal: the 80x25 text screen, drawn by the
// renderer at the terminal's top-left, and the graphics screen in the view
// the backend opened for it, a window of its own or the terminal's pixels.
// Everything the terminal backend writes goes out here, and a pixel view
// draws through it (it is the view's PixelTerminal).
//
// A picture in the terminal's pixels shares the terminal with the text:
// below its 25 rows where the room allows, else over them, and then the
// text screen is first lifted into the scrollback, where it can still be
// read, and is not drawn while covered; at the end what the program wrote
// behind the picture (a "^C", a run-time error) comes below it. The
// cursor is hidden while a picture is on show. The picture is drawn whole
// again once the terminal lost it (a resize, a clear of the text, the
// return from a stop) or what the terminal has changed.
//
// The picture keeps what it needs to draw again itself: the text screen
// and the framebuffer as the last show had them, and the text screen as
// it was when a picture lifted it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "screen/seam/backend.h"
#include "screen/seam/graphics_view.h"
#include "screen/terminal/renderer.h"

namespace screen {

class TerminalPicture final : public PixelTerminal {
public:
    // Writes to out_fd, for a terminal of `traits`.
    TerminalPicture(int out_fd, const TerminalTraits& traits);

    // The start: every visible line of the terminal goes up into its
    // scrollback, the cursor is the PC's (a blinking underline), then
    // `questions` go out; the notice, when there is no room.
    void begin(std::string_view questions);

    // What the terminal has, learnt anew (its size among it): new colours
    // or a new codeset draw every cell at the next show, and a picture in
    // the terminal is laid out anew.
    void set_traits(const TerminalTraits& traits);
    // 80x25 fits the terminal.
    bool room() const;

    // The graphics screen is shown in `view` from now on.
    void open(std::unique_ptr<GraphicsView> view);
    // ... and in none any more (no memory was left for its picture): the
    // text screen has the terminal again, drawn whole at the next show.
    void close();
    bool has_view() const { return view_ != nullptr; }
    // The view, when it is a window (with keys of its own); else null.
    GraphicsView* window() const;

    // Shows what changed of the frame: the text screen, unless a picture
    // covers it, and the graphics screen. Nothing while there is no room.
    void show(const Frame& frame);
    // The terminal lost what it showed (after a stop, `continued`, its
    // cursor's shape too): all of it drawn again as the last show had it,
    // the cursor shown unless a picture is on show.
    void redraw(bool continued = false);
    // Drawn again as the last show had it, where the text must be drawn
    // anew (what the terminal has changed since).
    void refresh();
    // In place of a picture that would be cut and garbled while the
    // terminal is too small: what is needed, centred.
    void show_notice();
    // The end: the frame shown, the last picture left on show with the
    // cursor below it, or, without room, the text screen line by line as
    // the terminal wraps it, so that it is at least in the scrollback; the
    // cursor shown in the terminal's own shape.
    void finish(const Frame& frame);

    // The terminal a pixel view draws into.
    void write(std::string_view bytes) override;
    const TerminalTraits& traits() const override { return traits_; }
    void set_colours(std::string& out, Pen& pen, const Cell& cell) const override;

private:
    bool in_terminal() const { return view_ && !view_->has_own_keys(); }
    bool covered() const { return in_terminal() && view_->covers_text(); }
    bool on_show() const { return in_terminal() && shown_once_; }
    void lost();
    void draw_text(const TextScreen& text);
    void show_graphics(const Framebuffer& graphics);
    std::string rows_written_behind(const TextScreen& text) const;
    std::string_view pc_cursor() const;

    int out_fd_;
    TerminalTraits traits_;
    TerminalRenderer renderer_;
    std::unique_ptr<GraphicsView> view_;
    std::optional<TextScreen> text_;        // as the last show had it
    std::optional<Framebuffer> graphics_;   // the same, for a view in the terminal
    std::uint64_t shown_version_ = 0;       // the framebuffer version the view shows
    bool shown_once_ = false;
    bool stale_ = false;                    // the terminal lost the picture
    bool lifted_ = false;                   // the text screen went up into the scrollback
    std::array<Cell, TextScreen::columns * TextScreen::rows> lifted_cells_{}; // as it went
};

} // namespace screen
