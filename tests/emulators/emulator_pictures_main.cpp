// emulator_pictures: the README's pictures of the surveys in real terminal
// emulators, as a person sees them there. Each scene runs island_areas or
// lake_areas for real (the half-minute reveal included) in xterm -ti vt340
// or mlterm at 80x25 on an X server of its own, with the layer's settings
// of the scene, and takes a screenshot of the window at the report, at the
// chart and at the closing figure; the scenes run side by side, a
// process each. Run by
// hand, not by a test; the pictures go into OUT_DIR (the README shows
// those of docs/pictures/terminal/).
//
//   emulator_pictures OUT_DIR
#include "common/test_scratch_folder.h"
#include "tests/emulators/emulator_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using emulators::Emulator;

struct Scene {
    const char* program;
    Emulator emulator;
    int cell_width, cell_height;
    std::string settings;             // the layer's variables, NAME=value ...
    std::vector<std::string> shots;   // at the report, the chart, the figure ("": none)
};

// Whether some pixel of text row 22 (the report's) is white.
bool report_shown(const screen::Image& shot, const Scene& s) {
    const int top = emulators::text_origin + 21 * s.cell_height;
    for (int y = top; y < top + s.cell_height; ++y)
        for (int x = emulators::text_origin; x < emulators::text_origin + 50 * s.cell_width; ++x)
            if (emulators::colour_at(shot, x, y) == 0xFFFFFF) return true;
    return false;
}

// Runs the scene; "" or what went wrong.
std::string take(const Scene& s, const std::filesystem::path& out) {
    const screen::harness::XServer x("1280x1024x24");
    const std::string missing = emulators::missing_for(s.emulator, x);
    if (!missing.empty()) return missing;
    const common::testing::ScratchFolder scratch("dvanast-pictures");
    const std::string script = "unset DISPLAY WAYLAND_DISPLAY COLORTERM DVANAST_KEYS; " + s.settings + " '" +
                               std::string(DVANAST_BIN_DIR) + "/" + s.program + "'; exec sleep 600";
    emulators::EmulatorRun run(x, s.emulator, {"sh", "-c", script}, scratch.path());
    if (run.window().empty()) return "no window: " + run.why_no_window();
    std::optional<screen::Image> shot =
        run.steady_screenshot(120, [&](const screen::Image& i) { return report_shown(i, s); });
    for (std::size_t stage = 0; stage < s.shots.size(); ++stage) {
        if (!shot) return "nothing steady at stage " + std::to_string(stage);
        if (!s.shots[stage].empty() && !screen::write_png((out / (s.shots[stage] + ".png")).string(), *shot))
            return "cannot write " + s.shots[stage];
        if (!run.type("x")) return "cannot type";
        const screen::Image before = *shot;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        shot = run.steady_screenshot(30, [&](const screen::Image& i) { return i.rgb != before.rgb; });
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emulator_pictures OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::vector<Scene> scenes = {
        {"island_areas", Emulator::xterm_bitmap, 11, 19, "",
         {"terminal-xterm-map", "terminal-xterm-sixel-chart", "terminal-xterm-sixel-spiral"}},
        {"lake_areas", Emulator::mlterm, 10, 19, "", {"", "terminal-mlterm-sixel-pie", ""}},
        {"island_areas", Emulator::xterm_bitmap, 11, 19, "DVANAST_PIXELS=symbols",
         {"", "terminal-xterm-half-chart", "terminal-xterm-half-spiral"}},
        {"lake_areas", Emulator::xterm_truetype, 9, 19, "DVANAST_PIXELS=symbols DVANAST_SYMBOLS=quadrants",
         {"", "", "terminal-xterm-quadrants-arches"}},
        {"island_areas", Emulator::xterm_truetype, 9, 19, "DVANAST_PIXELS=symbols DVANAST_SYMBOLS=sextants",
         {"", "", "terminal-xterm-sextants-spiral"}},
    };
    // A process a scene, so that they run side by side.
    std::vector<pid_t> children;
    for (const Scene& scene : scenes) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string result = take(scene, out);
            if (!result.empty())
                std::fprintf(stderr, "emulator_pictures: %s in %s: %s\n", scene.program,
                             emulators::name_of(scene.emulator), result.c_str());
            std::fflush(nullptr);
            ::_exit(result.empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    int status = 0;
    for (const pid_t pid : children) {
        int s = 0;
        if (pid < 0 || ::waitpid(pid, &s, 0) != pid || !WIFEXITED(s) || WEXITSTATUS(s) != 0) status = 1;
    }
    return status;
}
