// Where the terminal backend shows the graphics screen: a window of its own
// (screen/window) or the terminal's pixels (screen/pixels). Both live in
// libraries of their own that only the programs with graphics link: the
// backend gets them as GraphicsViews from the entry, and a run without them
// cannot open graphics in a terminal.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "screen/core/settings.h"
#include "screen/model/framebuffer.h"
#include "screen/terminal/terminal_traits.h"

namespace screen {

class GraphicsView {
public:
    virtual ~GraphicsView() = default;
    // Shows the framebuffer when its version differs from the one last
    // shown, or whole when the terminal changed since (below).
    virtual void show(const Framebuffer& fb) = 0;
    // A view in the terminal: the terminal lost what it showed (a resize,
    // a clear, the return from a stop) or its traits changed; the next show
    // lays the picture out anew and draws it whole.
    virtual void terminal_changed() {}
    // True while the picture stands over the text screen's rows (the
    // terminal has no room for both): the text screen is then not drawn.
    virtual bool covers_text() const { return false; }
    // True when the view has keys of its own (a window): the backend then
    // takes them as well as the terminal's.
    virtual bool has_own_keys() const = 0;
    // The codes of keys typed into the view since the last take, waiting at
    // most `wait_ms` for the first (0: look only). Ctrl+Pause/Break, or
    // closing a window, sets `break_noted`.
    virtual std::string take_keys(int wait_ms, bool& break_noted) = 0;
    // A descriptor that becomes readable when the view has events (a
    // window's display connection), so that a wait can sleep on it together
    // with the terminal; -1 when the view must be looked at now and then.
    virtual int event_fd() const { return -1; }
    // The program ended: leave the last picture as the README says.
    virtual void finish() = 0;
};

// The terminal a pixel view draws into, as the terminal backend gives it:
// its bytes go out through the backend (which alone reads the terminal, so
// every answer to a question comes through its one reader), and the traits
// are what the backend found out, kept up to date (the size after a resize).
class PixelTerminal {
public:
    virtual ~PixelTerminal() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual const TerminalTraits& traits() const = 0;
};

struct GraphicsViews {
    // A window when a display is there; null when none opens.
    std::function<std::unique_ptr<GraphicsView>(const core::Settings&)> window;
    // The terminal's own pixels (the terminal outlives the view).
    std::function<std::unique_ptr<GraphicsView>(const core::Settings&, PixelTerminal&)> terminal_pixels;
};

} // namespace screen
