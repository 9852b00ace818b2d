// The graphics views: where the terminal backend shows the graphics screen
// of a run in a terminal, a window of its own (screen/window) or the
// terminal's pixels (screen/pixels). A view is no backend: the terminal
// backend hosts it, hands it the framebuffer to show and takes its keys.
// The views live in libraries of their own that only the programs with
// graphics link: the backend gets them as GraphicsViews from the entry,
// and a run without them cannot open graphics in a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "screen/core/settings.h"
#include "screen/model/framebuffer.h"
#include "screen/model/text_screen.h"
#include "screen/seam/terminal_traits.h"

namespace screen {

// The keys typed into a view since the last take, and whether a
// Ctrl+Break came with them (Ctrl+Pause/Break, or a window closed).
struct ViewKeys {
    std::string codes;
    bool ctrl_break = false;
};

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
    // The keys typed into the view since the last take, waiting at most
    // `wait_ms` for the first (0: look only).
    virtual ViewKeys take_keys(int wait_ms) = 0;
    // A descriptor that becomes readable when the view has events (a
    // window's display connection), so that a wait can sleep on it together
    // with the terminal; -1 when the view must be looked at now and then.
    virtual int event_fd() const { return -1; }
    // The program ended: leave the last picture as the README says.
    virtual void finish() = 0;
};

// The colours the terminal's next character takes, as the last SGR set
// them; none when unknown (nothing set yet, or something else wrote).
struct Pen {
    std::optional<std::uint8_t> fg, bg;
};

// The terminal a pixel view draws into, as the terminal backend gives it:
// its bytes go out through the backend (which alone reads the terminal, so
// every answer to a question comes through its one reader), the traits
// are what the backend found out, kept up to date (the size after a
// resize), and colours are set as the text screen's, so that a picture in
// symbols and the text screen always show a colour alike.
class PixelTerminal {
public:
    virtual ~PixelTerminal() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual const TerminalTraits& traits() const = 0;
    // Appends to `out` what gives the next character the colours `cell`
    // shows in on the text screen (on a monochrome terminal light on dark,
    // or reversed), where the pen stands at `pen`, which it updates;
    // nothing when the pen has them already.
    virtual void set_colours(std::string& out, Pen& pen, const Cell& cell) const = 0;
};

struct GraphicsViews {
    // A window when a display is there; null when none opens.
    std::function<std::unique_ptr<GraphicsView>(const core::Settings&)> window;
    // The terminal's own pixels (the terminal outlives the view).
    std::function<std::unique_ptr<GraphicsView>(const core::Settings&, PixelTerminal&)> terminal_pixels;
};

} // namespace screen
