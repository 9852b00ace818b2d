// The graphics screen in a window of its own (SDL2), for a session with a
// display. The window shows the 640x480 picture scaled by a whole factor
// (the largest that fits the display, and again whenever the window is
// resized), so every pixel stays a crisp square of the VGA colour.
//
// Keys typed into the window become PC codes: characters come from the text
// SDL composes (so a keyboard layout and dead keys work), mapped to code
// page 437; keys without a character give 0 and their scan code. Ctrl with a
// letter gives its control code (Ctrl+C is 3). Ctrl+Pause/Break notes a
// break, and so does closing the window: the program stops as after
// Ctrl+Break. The window closes when the program ends; the text screen stays
// in the terminal.
//
// Only the x11 and wayland drivers are used, x11 when DISPLAY is set and
// wayland when WAYLAND_DISPLAY is; SDL's own signal handlers and messages
// are off, so the terminal's handling of signals and its picture are left alone.
#include "screen/window/window.h"

#include "screen/codec/utf8.h"
#include "screen/core/c_owner.h"
#include "screen/model/cp437.h"
#include "screen/model/keyboard.h"
#include "screen/model/palette.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace screen {
namespace {

void quiet_log(void*, int, SDL_LogPriority, const char*) {}

// The drivers to try: x11 and wayland, each only where its display is
// named (a wayland client with nothing to talk to prints to the terminal).
std::string drivers(const core::Settings& settings) {
    std::string list;
    if (settings.x11_display) list = "x11";
    if (settings.wayland_display) list += list.empty() ? "wayland" : ",wayland";
    return list;
}

// The code page 437 codes of the characters of UTF-8 `text`: printable
// ASCII and the page's characters above 127. The glyph of a control code
// (a face, an arrow) does not become that control; characters the page
// lacks, and bytes that are no character, give nothing.
std::string cp437_codes(std::string_view text) {
    std::string codes;
    while (!text.empty()) {
        const codec::Utf8Char c = codec::decode_utf8(text);
        if (c.valid) {
            const auto code = unicode_to_cp437(c.code);
            if (code && ((*code >= 32 && *code < 127) || *code >= 128)) codes += static_cast<char>(*code);
        }
        text.remove_prefix(c.length == 0 ? text.size() : c.length);
    }
    return codes;
}

// Keys that SDL gives no text for.
bool key_without_text(const SDL_Keysym& key, Keyboard& keys, bool& break_noted) {
    const bool ctrl = key.mod & KMOD_CTRL;
    const bool alt = key.mod & KMOD_ALT;
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keys.push(Key::plain(13)); return true;
    case SDLK_ESCAPE: keys.push(Key::plain(27)); return true;
    case SDLK_BACKSPACE: keys.push(Key::plain(8)); return true;
    case SDLK_TAB: keys.push(Key::plain(9)); return true;
    case SDLK_UP: keys.push(Key::extended(scan::up)); return true;
    case SDLK_DOWN: keys.push(Key::extended(scan::down)); return true;
    case SDLK_LEFT: keys.push(Key::extended(scan::left)); return true;
    case SDLK_RIGHT: keys.push(Key::extended(scan::right)); return true;
    case SDLK_HOME: keys.push(Key::extended(scan::home)); return true;
    case SDLK_END: keys.push(Key::extended(scan::end)); return true;
    case SDLK_PAGEUP: keys.push(Key::extended(scan::page_up)); return true;
    case SDLK_PAGEDOWN: keys.push(Key::extended(scan::page_down)); return true;
    case SDLK_INSERT: keys.push(Key::extended(scan::insert)); return true;
    case SDLK_DELETE: keys.push(Key::extended(scan::del)); return true;
    case SDLK_PAUSE:
    case SDLK_CANCEL: // some keyboards call Ctrl+Pause "Break"
        if (ctrl) break_noted = true;
        return true;
    default: break;
    }
    // The keypad without Num Lock moves, as on the PC.
    if (!(key.mod & KMOD_NUM)) {
        struct Pad {
            SDL_Keycode sym;
            std::uint8_t scan_code;
        };
        static constexpr Pad pad[] = {
            {SDLK_KP_8, scan::up},   {SDLK_KP_2, scan::down},    {SDLK_KP_4, scan::left},      {SDLK_KP_6, scan::right},
            {SDLK_KP_7, scan::home}, {SDLK_KP_1, scan::end},     {SDLK_KP_9, scan::page_up},   {SDLK_KP_3, scan::page_down},
            {SDLK_KP_0, scan::insert}, {SDLK_KP_PERIOD, scan::del},
        };
        for (const Pad& p : pad)
            if (key.sym == p.sym) {
                keys.push(Key::extended(p.scan_code));
                return true;
            }
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) {
        const int n = static_cast<int>(key.sym - SDLK_F1);
        if (ctrl && key.sym == SDLK_F4)
            keys.push(Key::extended(scan::ctrl_f4));
        else if (!ctrl && !alt)
            keys.push(Key::extended(static_cast<std::uint8_t>(scan::f1 + n)));
        return true;
    }
    // Ctrl with a letter is a control code; SDL gives no text for it.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        keys.push(Key::plain(static_cast<std::uint8_t>(key.sym - SDLK_a + 1)));
        return true;
    }
    return false;
}

// The video subsystem held for as long as a window is open.
struct VideoSubsystem {
    VideoSubsystem() = default;
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    ~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// Owners of SDL's objects: destroyed in the reverse order of their making.
using Window = core::COwner<SDL_Window, SDL_DestroyWindow>;
using Renderer = core::COwner<SDL_Renderer, SDL_DestroyRenderer>;
using Texture = core::COwner<SDL_Texture, SDL_DestroyTexture>;

class WindowView final : public GraphicsView {
public:
    WindowView(std::unique_ptr<VideoSubsystem> video, Window window, Renderer renderer, Texture texture)
        : video_(std::move(video)), window_(std::move(window)), renderer_(std::move(renderer)),
          texture_(std::move(texture)), argb_(static_cast<std::size_t>(Framebuffer::width * Framebuffer::height)) {}

    void show(const Framebuffer& fb) override {
        if (!window_ || (shown_once_ && fb.version() == shown_version_)) return;
        const auto& pixels = fb.pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgb c = vga_palette[pixels[i] & 0x0F];
            argb_[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
        SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(), Framebuffer::width * 4);
        redraw();
        shown_version_ = fb.version();
        shown_once_ = true;
    }

    ViewKeys take_keys(int wait_ms) override {
        ViewKeys taken;
        if (!window_) return taken;
        Keyboard keys;
        SDL_Event e;
        bool got = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) : SDL_PollEvent(&e);
        while (got) {
            handle(e, keys, taken.ctrl_break);
            got = SDL_PollEvent(&e);
        }
        taken.codes = keys.take_all();
        return taken;
    }

    bool has_own_keys() const override { return window_ != nullptr; }

    // The X connection, which the X server writes to whenever there is an
    // event; on wayland none (the window is then looked at every few ms).
    int event_fd() const override {
        if (!window_) return -1;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_.get(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
        return ConnectionNumber(info.info.x11.display);
    }

    void finish() override { close(); }

private:
    void handle(const SDL_Event& e, Keyboard& keys, bool& break_noted) {
        switch (e.type) {
        case SDL_QUIT: break_noted = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) break_noted = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) redraw();
            break;
        case SDL_TEXTINPUT: keys.push_codes(cp437_codes(e.text.text)); break;
        case SDL_KEYDOWN: key_without_text(e.key.keysym, keys, break_noted); break;
        default: break;
        }
    }

    void redraw() {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer_.get());
    }

    // The window goes when the program ends; the subsystem after it.
    void close() {
        texture_.reset();
        renderer_.reset();
        window_.reset();
        video_.reset();
    }

    std::unique_ptr<VideoSubsystem> video_;
    Window window_;
    Renderer renderer_;
    Texture texture_;
    std::vector<std::uint32_t> argb_;
    bool shown_once_ = false;
    std::uint64_t shown_version_ = 0;
};

// The largest whole factor at which the picture fits the display's usable
// area, at least 1.
int scale_for_display() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int factor = 1;
    while (Framebuffer::width * (factor + 1) <= usable.w && Framebuffer::height * (factor + 1) <= usable.h - 40) ++factor;
    return factor;
}

std::string window_title() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "dvanast";
}

// Opens the window; null, with nothing left open, when any step fails.
std::unique_ptr<GraphicsView> make_window(const std::string& allowed) {
    SDL_LogSetOutputFunction(quiet_log, nullptr);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, allowed.c_str());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A 640x480 picture of 16 colours scales by a whole factor in software
    // at no cost worth a GPU: no GL driver is loaded, start-up stays short,
    // and a machine without graphics acceleration shows the same window.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A display that is there may refuse a connection now and then (a busy
    // server): a few more tries before the graphics goes to the terminal.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) SDL_Delay(20);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) return nullptr;
    auto video = std::make_unique<VideoSubsystem>();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) return nullptr;
    const int factor = scale_for_display();
    Window window{SDL_CreateWindow(window_title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   Framebuffer::width * factor, Framebuffer::height * factor,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI)};
    if (!window) return nullptr;
    Renderer renderer{SDL_CreateRenderer(window.get(), -1, 0)};
    if (!renderer) return nullptr;
    Texture texture{SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      Framebuffer::width, Framebuffer::height)};
    if (!texture || SDL_RenderSetLogicalSize(renderer.get(), Framebuffer::width, Framebuffer::height) != 0 ||
        SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE) != 0)
        return nullptr;
    SDL_StartTextInput();
    return std::make_unique<WindowView>(std::move(video), std::move(window), std::move(renderer), std::move(texture));
}

} // namespace

std::unique_ptr<GraphicsView> open_window(const core::Settings& settings) {
    const std::string allowed = drivers(settings);
    if (allowed.empty()) return nullptr;
    // SDL leaves errno set by its probing; the program's own errors must not see it.
    const int saved_errno = errno;
    std::unique_ptr<GraphicsView> view = make_window(allowed);
    errno = saved_errno;
    return view;
}

} // namespace screen
