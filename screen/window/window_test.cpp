// The graphics screen in a window, on a real X server of its own (Xvfb):
// the picture read back from the server pixel for pixel, keys typed into
// the window as PC codes, Ctrl+Pause/Break as a break, and no window where
// no display is named. Skipped where Xvfb, xwd, xdotool or convert are missing.
#include "screen/window/window.h"

#include "screen/model/keyboard.h"
#include "screen/model/pictures.h"
#include "screen/scripted/png.h"
#include "screen/testing/x_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace screen {
namespace {

// Runs the real window against a private X server and checks it from outside: xwd and convert read
// its picture, xdotool types into it. The fixture starts one server for the whole suite and points
// DISPLAY at it, so open_window_here finds it through the environment. Both fixture tests lean on
// pump_until, since the window handles expose and key events only while take_keys is being called.
// The last test stands outside the fixture and needs none of the tools.
class WindowViewTest : public ::testing::Test {
protected:
    // When a tool is missing this returns with server_ still null, which SetUp takes as the sign
    // to skip.
    static void SetUpTestSuite() {
        for (const char* tool : {"Xvfb", "xwd", "convert", "xdotool"})
            if (!harness::have_tool(tool)) return;
        server_ = new harness::XServer("1024x768x24");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_ || server_->display().empty()) GTEST_SKIP() << "no Xvfb, xwd, convert or xdotool here";
        // The value is copied into a string because the setenv that follows may invalidate the
        // pointer getenv returned.
        saved_display_ = std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        if (saved_display_)
            ::setenv("DISPLAY", saved_display_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    // Must agree with the title that window_title() in window.cpp gives the window, as xwd and
    // xdotool find it by that name.
    static std::string window_name() { return program_invocation_short_name; }

    static harness::XServer* server_;
    std::optional<std::string> saved_display_;
};

harness::XServer* WindowViewTest::server_ = nullptr;

// Bars in colours 1 to 15, each 25 rows taller than the last: k = 1 spans x 0 to 37 from y 455, k
// = 15 spans x 518 to 555 from y 105. The lone pixel in the top right corner shows up a picture
// that is shifted or cut off.
Framebuffer chart() {
    Framebuffer fb;
    fb.draw_text_at(290, 20, "Rozlohy ostrovov");
    for (int k = 1; k <= 15; ++k) {
        fb.set_fill(1, k);
        fb.fill_bar((k - 1) * 37, 480 - k * 25, k * 37, 479);
    }
    fb.draw_arc(330, 240, 180, 360, 100);
    fb.set_pixel(639, 0, 14);
    return fb;
}

// The window's picture as the X server holds it, or nothing when it cannot be read.
std::optional<Image> read_window() {
    const std::string file = "/tmp/dvanast_window_" + std::to_string(::getpid()) + ".png";
    const std::string command = "xwd -silent -name '" + std::string(program_invocation_short_name) +
                                "' 2>/dev/null | convert xwd:- png:" + file + " 2>/dev/null";
    std::optional<Image> image;
    // The shell reports the status of convert, the last command of the pipe; when xwd finds no
    // window, convert gets no picture and fails too.
    if (std::system(command.c_str()) == 0) image = read_png(file);
    std::filesystem::remove(file);
    return image;
}

// Pumps the window until `done` or a few seconds pass (the server maps and
// delivers asynchronously).
template <typename Done>
bool pump_until(GraphicsView& view, Keyboard& keys, bool& break_noted, Done done) {
    // The limit only bounds a failing run; a passing one returns as soon as `done` holds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        const ViewKeys taken = view.take_keys(20);
        // Codes add up in `keys` over the rounds, and a break once noted stays noted, so `done`
        // may test either.
        keys.push_codes(taken.codes);
        if (taken.ctrl_break) break_noted = true;
        if (done()) return true;
    }
    return false;
}

std::unique_ptr<GraphicsView> open_window_here() { return open_window(core::Settings::from_environment()); }

TEST_F(WindowViewTest, ThePictureReachesTheServerPixelForPixel) {
    auto view = open_window_here();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->has_own_keys());
    Framebuffer fb = chart();
    view->show(fb);
    const Image expected = render_framebuffer(fb);
    Keyboard keys;
    bool break_noted = false;
    std::optional<Image> seen;
    const bool same = pump_until(*view, keys, break_noted, [&] {
        // `seen` lives outside the lambda so that the checks below can look at the last picture
        // read. The sizes match without scaling because on a 1024x768 screen a factor of 2 would
        // need 1280 columns, so the window opens at factor 1.
        seen = read_window();
        return seen && seen->width == 640 && seen->height == 480 && seen->rgb == expected.rgb;
    });
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->width, 640);
    EXPECT_EQ(seen->height, 480);
    EXPECT_TRUE(same) << "the window does not show the framebuffer exactly";

    // A change is shown too.
    fb.set_fill(1, 4);
    // This corner lies right of the last bar, so the fill changes visible pixels; show() skips a
    // framebuffer whose version it has already shown.
    fb.fill_bar(600, 400, 639, 479);
    view->show(fb);
    const Image changed = render_framebuffer(fb);
    EXPECT_TRUE(pump_until(*view, keys, break_noted, [&] {
        seen = read_window();
        return seen && seen->rgb == changed.rgb;
    }));
    EXPECT_FALSE(break_noted);
    view->finish();
}

TEST_F(WindowViewTest, KeysTypedIntoTheWindowArePcCodes) {
    auto view = open_window_here();
    ASSERT_NE(view, nullptr);
    Framebuffer fb = chart();
    view->show(fb);
    Keyboard keys;
    bool break_noted = false;
    // xdotool can only find a window that the server has already mapped, so wait until it can be
    // read.
    ASSERT_TRUE(pump_until(*view, keys, break_noted, [] { return read_window().has_value(); }));

    struct KeyCase {
        const char* typed; // xdotool's key names
        std::vector<int> codes;
    };
    // A leading 0 tells a scan code from a character: F7 is 0 and 59 + 6 = 65, while a plain 65 is
    // "A"; likewise Ctrl+F4 ends in 97, the code of "a".
    const KeyCase cases[] = {
        {"a", {97}},         {"A", {65}},           {"5", {53}},          {"space", {32}},
        {"Return", {13}},    {"Escape", {27}},      {"BackSpace", {8}},   {"Tab", {9}},
        {"Up", {0, 72}},     {"Down", {0, 80}},     {"Left", {0, 75}},    {"Right", {0, 77}},
        {"Home", {0, 71}},   {"End", {0, 79}},      {"Prior", {0, 73}},   {"Next", {0, 81}},
        {"Insert", {0, 82}}, {"Delete", {0, 83}},   {"F1", {0, 59}},      {"F7", {0, 65}},
        {"F10", {0, 68}},    {"ctrl+F4", {0, 97}},  {"ctrl+c", {3}},      {"x", {120}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.typed);
        keys.discard_all();
        const std::string command = "xdotool search --name '^" + window_name() + "$' key --window %1 " + c.typed;
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(pump_until(*view, keys, break_noted, [&] { return keys.size() >= c.codes.size(); }));
        // The wait above stops at the expected count, so this extra round catches surplus codes,
        // such as a key reported both as a key press and as text.
        keys.push_codes(view->take_keys(50).codes); // nothing more comes of it
        std::vector<int> got;
        while (keys.waiting()) got.push_back(keys.pop());
        EXPECT_EQ(got, c.codes);
    }
    EXPECT_FALSE(break_noted);
    const std::string brk = "xdotool search --name '^" + window_name() + "$' key --window %1 ctrl+Pause";
    ASSERT_EQ(std::system(brk.c_str()), 0);
    EXPECT_TRUE(pump_until(*view, keys, break_noted, [&] { return break_noted; }));
    // Ctrl+Pause sets the break flag alone and leaves no code in the queue.
    EXPECT_FALSE(keys.waiting());
    view->finish();
}

TEST(WindowView, NoWindowWithoutADisplay) {
    const char* before = std::getenv("DISPLAY");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::unsetenv("WAYLAND_DISPLAY");
    // The null entry stands for an unset variable. ":4095" does name a display, so open_window
    // gets as far as starting SDL, which has to fail on each of its five tries before null comes
    // back.
    const char* displays[] = {nullptr, "", ":4095"};
    for (const char* display : displays) {
        if (display)
            ::setenv("DISPLAY", display, 1);
        else
            ::unsetenv("DISPLAY");
        EXPECT_EQ(open_window_here(), nullptr) << (display ? display : "no DISPLAY");
    }
    if (saved)
        ::setenv("DISPLAY", saved->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

} // namespace
} // namespace screen
