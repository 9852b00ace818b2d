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
#include "screen/pixel_view.h"

#include "screen/cp437.h"
#include "screen/palette.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace screen {
namespace {

void quiet_log(void*, int, SDL_LogPriority, const char*) {}

bool named(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

// The drivers to try: x11 and wayland, each only where its display is
// named (a wayland client with nothing to talk to prints to the terminal).
std::string drivers() {
    std::string list;
    if (named("DISPLAY")) list = "x11";
    if (named("WAYLAND_DISPLAY")) list += list.empty() ? "wayland" : ",wayland";
    return list;
}

// The code page 437 code of a Unicode character, or -1 when it has none.
int cp437_code_of(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    for (int code = 128; code < 256; ++code)
        if (cp437_to_unicode(static_cast<std::uint8_t>(code)) == ch) return code;
    return -1;
}

// Decodes UTF-8 text one character at a time; malformed bytes are skipped.
std::vector<char32_t> utf8_chars(const char* text) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int extra = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        char32_t ch = extra == 0 ? *p : (*p & (0x3F >> extra));
        int k = 1;
        for (; k <= extra && (p[k] & 0xC0) == 0x80; ++k) ch = (ch << 6) | (p[k] & 0x3F);
        if (k == extra + 1) out.push_back(ch);
        p += k;
    }
    return out;
}

// Keys that SDL gives no text for.
bool key_without_text(const SDL_Keysym& key, Keyboard& keys) {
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
        if (ctrl) keys.note_break();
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

class WindowView final : public PixelView {
public:
    WindowView(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
        : window_(window), renderer_(renderer), texture_(texture),
          argb_(static_cast<std::size_t>(Framebuffer::width * Framebuffer::height)) {}

    ~WindowView() override { close(); }

    void show(Framebuffer& fb) override {
        if (!window_ || (shown_once_ && !fb.changed())) return;
        const auto& pixels = fb.pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgb c = vga_palette[pixels[i] & 0x0F];
            argb_[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), Framebuffer::width * 4);
        redraw();
        fb.mark_presented();
        shown_once_ = true;
    }

    void pump(Keyboard& keys, int wait_ms) override {
        if (!window_) return;
        SDL_Event e;
        bool got = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) : SDL_PollEvent(&e);
        while (got) {
            handle(e, keys);
            got = SDL_PollEvent(&e);
        }
    }

    bool has_own_keys() const override { return window_ != nullptr; }

    void finish() override { close(); }

private:
    void handle(const SDL_Event& e, Keyboard& keys) {
        switch (e.type) {
        case SDL_QUIT: keys.note_break(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) keys.note_break();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) redraw();
            break;
        case SDL_TEXTINPUT:
            for (char32_t ch : utf8_chars(e.text.text)) {
                const int code = cp437_code_of(ch);
                if (code >= 0) keys.push(Key::plain(static_cast<std::uint8_t>(code)));
            }
            break;
        case SDL_KEYDOWN: key_without_text(e.key.keysym, keys); break;
        default: break;
        }
    }

    void redraw() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void close() {
        if (!window_) return;
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        window_ = nullptr;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::vector<std::uint32_t> argb_;
    bool shown_once_ = false;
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

} // namespace

std::unique_ptr<PixelView> open_window_view() {
    const std::string allowed = drivers();
    if (allowed.empty()) return nullptr;
    const int saved_errno = errno;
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        errno = saved_errno;
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        errno = saved_errno;
        return nullptr;
    }
    const int factor = scale_for_display();
    SDL_Window* window = SDL_CreateWindow(window_title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          Framebuffer::width * factor, Framebuffer::height * factor,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                        Framebuffer::width, Framebuffer::height)
                                    : nullptr;
    if (!texture || SDL_RenderSetLogicalSize(renderer, Framebuffer::width, Framebuffer::height) != 0 ||
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE) != 0) {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        errno = saved_errno;
        return nullptr;
    }
    SDL_StartTextInput();
    errno = saved_errno;
    return std::make_unique<WindowView>(window, renderer, texture);
}

} // namespace screen
