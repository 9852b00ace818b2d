// island_areas run whole, as a person with a display runs it: the built
// program on a pseudo-terminal for its text phase, its chart and spiral in
// a window on an X server of its own (Xvfb, one screen size per run, so the
// window's whole-factor scale differs). Keys go into the terminal or into
// the window (xdotool); screenshots of the window (xwd, convert) are read
// back and their pixels compared with the chart's bars at the window's
// scale. At the end the window is gone and the terminal keeps the text
// screen. Skipped where Xvfb, xdotool, xwd or convert is missing.
#include "common/test_scratch_folder.h"
#include "screen/model/pictures.h"
#include "screen/scripted/png.h"
#include "screen/testing/vterm_harness.h"
#include "screen/testing/x_server.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using screen::Image;
using screen::harness::ChildEnd;
using screen::harness::PtyChild;
using screen::harness::VirtualTerminal;
using screen::harness::XServer;

const std::string report = "Rozloha mora je:   537 Patri mu stvorcek [2,2]";

// The colours as a person sees them, 24-bit.
const char* const black = "000000";
const char* const blue = "0000aa";
const char* const green = "00aa00";
const char* const cyan = "00aaaa";
const char* const magenta = "aa00aa";
const char* const brown = "aa5500";
const char* const white = "ffffff";

struct Ran {
    int status = -1;
    std::string out;
};

// A shell command run against the X server.
Ran run_on(const XServer& x, const std::string& command) {
    const auto ran = test_support::run_to_end({.command = {"sh", "-c", command},
                                               .environment = {{"DISPLAY", x.display()}},
                                               .error = test_support::Stream::null()});
    return {ran.end()->exited ? ran.end()->status : -1, ran.out()};
}

// The program's window: its id, "" while there is none.
std::string window_of(const XServer& x) {
    const Ran ran = run_on(x, "xdotool search --name '^island_areas$' 2>/dev/null");
    if (ran.status != 0) return "";
    return ran.out.substr(0, ran.out.find('\n'));
}

// The window's size as the server has it, "WIDTHxHEIGHT".
std::string size_of(const XServer& x, const std::string& window) {
    const Ran ran = run_on(x, "xdotool getwindowgeometry " + window + " 2>/dev/null");
    const std::string label = "Geometry: ";
    const auto at = ran.out.find(label);
    if (at == std::string::npos) return "";
    const auto from = at + label.size();
    return ran.out.substr(from, ran.out.find('\n', from) - from);
}

std::optional<Image> screenshot(const XServer& x, const std::string& window, const std::filesystem::path& file) {
    const Ran ran =
        run_on(x, "xwd -silent -id " + window + " 2>/dev/null | convert xwd:- png:'" + file.string() + "' 2>/dev/null");
    if (ran.status != 0) return std::nullopt;
    return screen::read_png(file.string());
}

std::string hex(const std::uint8_t* rgb) {
    char text[7];
    std::snprintf(text, sizeof text, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// The colour of the picture's pixel (x, y) in a window showing it at
// `scale`: the colour when all its scale x scale screen pixels have it,
// else "mixed".
std::string colour(const Image& shot, int scale, int x, int y) {
    std::string seen;
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) {
            const int sx = x * scale + dx, sy = y * scale + dy;
            if (sx >= shot.width || sy >= shot.height) return "outside";
            const std::string c = hex(&shot.rgb[(static_cast<std::size_t>(sy) * shot.width + sx) * 3]);
            if (seen.empty()) seen = c;
            if (c != seen) return "mixed";
        }
    return seen;
}

// How many pixels of the picture's box [x1, x2] x [y1, y2] have each colour.
std::vector<std::pair<std::string, int>> colours_in(const Image& shot, int scale, int x1, int y1, int x2, int y2) {
    std::vector<std::pair<std::string, int>> counts;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const std::string c = colour(shot, scale, x, y);
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
            if (it == counts.end())
                counts.emplace_back(c, 1);
            else
                ++it->second;
        }
    std::sort(counts.begin(), counts.end());
    return counts;
}

// Reads the program's terminal while waiting until `done` holds; false when
// `seconds` passed first.
bool poll_until(PtyChild& child, const std::function<bool()>& done, int seconds) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        child.wait_until([](const VirtualTerminal&) { return false; }, 100);
    }
}

int row_showing(const VirtualTerminal& t, const std::string& text) {
    for (int y = 1; y <= t.rows(); ++y)
        if (t.row_text(y).starts_with(text)) return y;
    return 0;
}

std::string everything_on(const VirtualTerminal& t) {
    std::string all;
    for (const std::string& line : t.scrollback()) all += line + "\n";
    for (int y = 1; y <= t.rows(); ++y) all += t.row_text(y) + "\n";
    return all;
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A picture's pixel and the colour a person sees there.
struct Seen {
    const char* what;
    int x, y;
    const char* colour;
};

// The bar chart of the fixed map: 17 bars of width 37 standing on row 479,
// the largest (island 4, area 37) up to row 80; each bar's right edge is the
// next bar's left edge, so the later bar covers it where both reach.
const Seen chart[] = {
    {"bar 1 (area 12), foot of its left edge", 0, 479, green},
    {"bar 1, top left corner", 0, 350, green},
    {"above bar 1", 0, 349, black},
    {"bar 1, right edge above bar 2", 37, 350, green},
    {"bar 2 (area 1), its left edge over bar 1's", 37, 469, cyan},
    {"above bar 2", 38, 468, black},
    {"bar 4 (area 37, the largest), top left corner", 111, 80, magenta},
    {"above bar 4", 111, 79, black},
    {"bar 4, right edge above bar 5", 148, 80, magenta},
    {"bar 5 (area 24), its left edge over bar 4's", 148, 220, brown},
    {"bar 15 (area 7), colour 1 again", 518, 404, blue},
    {"above bar 15", 518, 403, black},
    {"bar 17 (area 1), right edge", 629, 469, cyan},
    {"right of the bars", 630, 479, black},
    {"bottom right corner", 639, 479, black},
};

// The spiral of half circles: lower halves about (330, 240), upper halves
// about (320, 240), radii 100 down to 10; the chart is cleared away.
const Seen spiral[] = {
    {"lowest point of the outer lower half (radius 100)", 330, 340, white},
    {"its left end, where the upper half of radius 90 begins", 230, 240, white},
    {"its right end", 430, 240, white},
    {"top of the upper half of radius 90", 320, 150, white},
    {"lowest point of the inner lower half (radius 20)", 330, 260, white},
    {"where bar 4 stood", 120, 100, black},
    {"where bar 1 stood", 0, 479, black},
    {"outside the spiral", 500, 100, black},
};

// A key for the program: xdotool key names when typed into the window,
// else the bytes typed into the terminal.
struct Key {
    bool into_window;
    std::string keys;
};

struct WindowRun {
    const char* screen_size; // Xvfb's screen
    int scale;               // the largest whole factor at which 640x480 fits it
    Key at_chart;
    std::optional<Key> at_spiral; // none: the run ends without one
    ChildEnd end;
    const char* under_report; // the terminal's row under the report at the end
};

void press(const XServer& x, PtyChild& child, const std::string& window, const Key& key, bool ends_program) {
    if (!key.into_window) {
        child.type(key.keys);
        return;
    }
    // A key that ends the program closes the window between the key's press
    // and its release, and xdotool then fails to send the release.
    const Ran ran = run_on(x, "xdotool key --window " + window + " " + key.keys + " 2>/dev/null");
    if (!ends_program) {
        EXPECT_EQ(ran.status, 0) << "xdotool key " << key.keys;
    }
}

// The run up to the chart, the chart's pixels, the keys, the spiral when the
// run reaches it, and the end.
void survey_in_window(const WindowRun& run) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"}) {
        if (!screen::harness::have_tool(tool)) GTEST_SKIP() << tool << " is missing";
    }
    const XServer x(run.screen_size);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // A folder of its own for the run and its screenshots.
    const common::testing::ScratchFolder scratch("dvanast-island-window");
    test_support::Spawn spawn = test_support::program_in("island_areas", scratch.path());
    spawn.environment.insert(spawn.environment.end(),
                             {{"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", ""}, {"TERM", "xterm-256color"},
                              {"COLORTERM", ""}, {"DVANAST_KEYS", ""}, {"DVANAST_DUMP", ""}, {"TMUX", ""},
                              // The reveal's pauses at ten times the speed: its pace is scripts/measure's.
                              {"DVANAST_CLOCK_RATE", "10"}});
    spawn.terminal = test_support::TerminalSize{25, 80};
    PtyChild child(spawn);

    // The text phase: 153 cells revealed 200 ms apart (20 ms here), then the report.
    ASSERT_TRUE(child.wait_until([](const VirtualTerminal& t) { return t.row_text(22).starts_with(report); }, 180'000))
        << "row 22: " << child.terminal().row_text(22);
    EXPECT_EQ(window_of(x), "") << "a window before the graphics screen";
    child.type("x");

    std::string window;
    ASSERT_TRUE(poll_until(child, [&] { return !(window = window_of(x)).empty(); }, 60)) << "no window came; the terminal shows:\n" << everything_on(child.terminal());
    const std::filesystem::path file = scratch.path() / "window.png";
    std::optional<Image> shot;
    const bool chart_shown = poll_until(
        child,
        [&] {
            shot = screenshot(x, window, file);
            return shot && colour(*shot, run.scale, 111, 80) == magenta && colour(*shot, run.scale, 629, 469) == cyan;
        },
        60);
    ASSERT_TRUE(shot.has_value()) << "no screenshot of the window";
    const std::string size = std::to_string(640 * run.scale) + "x" + std::to_string(480 * run.scale);
    EXPECT_EQ(size_of(x, window), size) << "on a screen of " << run.screen_size;
    EXPECT_EQ(std::to_string(shot->width) + "x" + std::to_string(shot->height), size);
    ASSERT_TRUE(chart_shown) << "the chart did not show at the scale " << run.scale;
    for (const Seen& s : chart) EXPECT_EQ(colour(*shot, run.scale, s.x, s.y), s.colour) << s.what;
    // The title, white on black in its 16 cells of 8 x 8.
    const auto title = colours_in(*shot, run.scale, 290, 20, 290 + 16 * 8 - 1, 27);
    ASSERT_EQ(title.size(), 2u) << "the title's box holds other colours than black and white";
    EXPECT_EQ(title[0].first, black);
    EXPECT_EQ(title[1].first, white);

    press(x, child, window, run.at_chart, !run.at_spiral);
    if (run.at_spiral) {
        ASSERT_TRUE(poll_until(
            child,
            [&] {
                shot = screenshot(x, window, file);
                return shot && colour(*shot, run.scale, 330, 340) == white && colour(*shot, run.scale, 0, 479) == black;
            },
            60))
            << "the spiral did not show";
        for (const Seen& s : spiral) EXPECT_EQ(colour(*shot, run.scale, s.x, s.y), s.colour) << s.what;
        EXPECT_FALSE(child.wait_end(300).has_value()) << "the spiral did not wait for a key";
        press(x, child, window, *run.at_spiral, true);
    }

    const std::optional<ChildEnd> end = child.wait_end(60'000);
    ASSERT_TRUE(end.has_value()) << "the program did not end";
    EXPECT_EQ(*end, run.end) << (end->exited ? "exit status " : "signal ") << end->status << "\n"
                             << everything_on(child.terminal());
    EXPECT_TRUE(poll_until(child, [&] { return window_of(x).empty(); }, 30)) << "the window stayed after the end";

    // The terminal keeps the text screen as it was last drawn.
    const VirtualTerminal& t = child.terminal();
    const int row = row_showing(t, report);
    ASSERT_NE(row, 0) << "the report is gone from the terminal";
    EXPECT_EQ(trimmed(t.row_text(row + 1)), run.under_report);
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_EQ(screen::harness::settings_differences(child.settings_before(), child.settings_now()), "");
}

TEST(IslandWindow, KeysIntoTheWindow) {
    survey_in_window({"1280x1024x24", 2, {true, "space"}, Key{true, "q"}, {true, 0}, ""});
}

TEST(IslandWindow, KeysIntoTheTerminal) {
    survey_in_window({"1024x768x24", 1, {false, "\r"}, Key{false, "q"}, {true, 0}, ""});
}

// The arrow's second code is still waiting when the spiral's first pass
// ends, so the program ends at once.
TEST(IslandWindow, ArrowAtTheChartEndsAfterOneSpiral) {
    survey_in_window({"2000x1500x24", 3, {true, "Up"}, std::nullopt, {true, 0}, ""});
}

// Ctrl+Break typed into the window ends the program at the chart's wait, as
// it does from the terminal: the wait for input returns on the break the
// window notes, not only at the next key.
TEST(IslandWindow, CtrlBreakIntoTheWindow) {
    survey_in_window({"1280x1024x24", 2, {true, "ctrl+Pause"}, std::nullopt, {true, 255}, "^C"});
}

} // namespace
