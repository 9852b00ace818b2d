// For tests: a command run inside a real terminal emulator (xterm in VT340
// mode with a bitmap or a TrueType font, or mlterm) on a test X server of
// its own, at 80x25, with screenshots of its window read back as images,
// keys typed into it as a person types them, and a wait until what it
// shows stands still. Test code only.
//
// Emulators and their cells (measured under Xvfb):
//   xterm_bitmap    xterm -ti vt340, B&H Lucida Typewriter 18 (xfonts-75dpi): 11x19
//   xterm_truetype  xterm -ti vt340, DejaVu Sans Mono 11 (fonts-dejavu-core): 9x19
//   mlterm          mlterm, its default cairo font (DejaVu Sans Mono 16 px): 10x19
// Each has an inner border of 2 pixels: the text area's top left is at (2, 2)
// of the window's screenshot.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/model/pictures.h"
#include "screen/pixels/picture.h"
#include "screen/pixels/sixel.h"
#include "screen/scripted/png.h"
#include "screen/testing/x_server.h"

namespace emulators {

enum class Emulator { xterm_bitmap, xterm_truetype, mlterm };

const char* name_of(Emulator emulator);

// The text area's top left in a screenshot of the window.
constexpr int text_origin = 2;

// What is missing to run `emulator` on `x` ("" when nothing is): a program,
// the X server, or the font.
std::string missing_for(Emulator emulator, const screen::harness::XServer& x);

class EmulatorRun {
public:
    // Starts the emulator at 80x25 running `command`, with HOME and the
    // working directory in `folder` (mlterm keeps its files under HOME).
    EmulatorRun(const screen::harness::XServer& x, Emulator emulator, const std::vector<std::string>& command,
                const std::filesystem::path& folder);
    ~EmulatorRun(); // the emulator is stopped if still running
    EmulatorRun(const EmulatorRun&) = delete;
    EmulatorRun& operator=(const EmulatorRun&) = delete;

    // The emulator's window id, waiting up to 60 s for it to map; "" when
    // none came, and then why_no_window() says what was seen.
    const std::string& window();
    const std::string& why_no_window() const { return why_no_window_; }
    // The window as it is now; null when it cannot be taken.
    std::optional<screen::Image> screenshot();
    // A screenshot once two taken 150 ms apart are the same and `ready`
    // holds for it; null when `seconds` pass first.
    std::optional<screen::Image> steady_screenshot(int seconds, const std::function<bool(const screen::Image&)>& ready = {});
    // Keys as xdotool names them ("n", "q", "Return"), typed as presses of
    // the X server's keyboard into the focused window.
    bool type(const std::string& keys);
    // The window made this size, as a person drags it; the emulator then
    // takes as many cells as fit (and tells its program so).
    bool resize(int width, int height);
    // True once the emulator has ended, waiting up to `seconds`.
    bool wait_end(int seconds);

private:
    std::string run_on_display(const std::string& command, int* status = nullptr) const;

    std::string display_;
    std::string title_;
    std::filesystem::path folder_;
    std::string window_;
    std::string why_no_window_;
    pid_t pid_ = -1;
    int shots_ = 0;
};

// The colour a pixel of the screenshot has, 0xRRGGBB; 0 outside it.
unsigned colour_at(const screen::Image& shot, int x, int y);

// The colour `emulator` shows for VGA colour `vga` from a sixel register
// in `form` as encode_sixel writes it: xterm rounds DEC's percentages
// through 16 bits (67 % is 0xAB, 33 % 0x54), mlterm truncates them (0xAA,
// 0x54) and takes 8-bit registers exactly.
unsigned shown_colour(Emulator emulator, screen::pixels::SixelRegisters form, std::uint8_t vga);
// The same for the text's 24-bit colours, which both show exactly.
unsigned vga_rgb(std::uint8_t vga);
std::string hex(unsigned rgb);

// The pixels where the screenshot differs from `picture` placed with its
// top left at the text area's, `left` pixels to the right: how many, and
// the first few.
struct Differences {
    long count = 0;
    std::string first;
};
Differences differences(const screen::Image& shot, const screen::pixels::Picture& picture, Emulator emulator,
                        screen::pixels::SixelRegisters form, int left = 0);

} // namespace emulators
