// How long one present of a full, changed 640x480 frame takes: through
// libchafa to a terminal (as sixels and as symbols, written to /dev/null),
// and into a window (skipped when no display is named).
#include "screen/core/settings.h"
#include "screen/pixels/terminal_pixels.h"
#include "screen/window/window.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace screen {
namespace {

// Two full pictures to alternate, so that every present has work to do.
Framebuffer frame(int variant) {
    Framebuffer fb;
    for (int k = 0; k < 16; ++k) {
        fb.set_fill(1, k + variant);
        fb.fill_pie_slice(320, 240, k * 22, k * 22 + 22, 230);
        fb.fill_bar(k * 40, 0, k * 40 + 39, 9);
    }
    fb.draw_text_at(290, 20, variant ? "Rozlohy ostrovov" : "Rozloha jazier");
    return fb;
}

void present_all(benchmark::State& state, GraphicsView& view) {
    Framebuffer frames[2] = {frame(0), frame(1)};
    unsigned n = 0;
    for (auto _ : state) {
        Framebuffer& fb = frames[n & 1];
        // A corner pixel that differs every time, so that no present is skipped.
        fb.set_pixel(0, 479, static_cast<std::uint8_t>((n >> 1) & 15));
        view.show(fb);
        ++n;
    }
}

void terminal_present(benchmark::State& state, const char* kind) {
    core::Settings settings = core::Settings::from_environment();
    settings.pixels = kind;
    const int out = ::open("/dev/null", O_WRONLY);
    auto view = open_terminal_pixels(settings, {-1, out});
    present_all(state, *view);
    view.reset();
    ::close(out);
}

void BM_TerminalPresentSixel(benchmark::State& state) { terminal_present(state, "sixel"); }
void BM_TerminalPresentSymbols(benchmark::State& state) { terminal_present(state, "symbols"); }

void BM_WindowPresent(benchmark::State& state) {
    auto view = open_window(core::Settings::from_environment());
    if (!view) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    present_all(state, *view);
    view->finish();
}

BENCHMARK(BM_TerminalPresentSixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalPresentSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace screen

BENCHMARK_MAIN();
