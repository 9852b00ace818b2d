// How long one present of a full, changed 640x480 frame takes: to a
// terminal of 80x25 cells of 9x19 pixels (as sixels, kitty's images and
// symbols, the bytes thrown away), and into a window (skipped when no
// display is named); the bytes of island_areas' chart in sixels, against
// the floor: the same scaled picture encoded with 16 registers, black left
// as the background; and in kitty's image.
#include "surveys/island_survey.h"
#include "screen/core/settings.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "screen/scripted/scripted_run.h"
#include "screen/pixels/terminal_pixels.h"
#include "screen/terminal/renderer.h"
#include "screen/terminal/terminal_traits.h"
#include "screen/window/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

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

// A terminal that takes the bytes and keeps only their count.
class NullTerminal final : public PixelTerminal {
public:
    NullTerminal() {
        traits_.cell_width = 9;
        traits_.cell_height = 19;
        traits_.symbols = SymbolSet::quadrants;
        traits_.erases_in_colour = true; // as xterm
    }
    void write(std::string_view bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        written += bytes.size();
    }
    const TerminalTraits& traits() const override { return traits_; }
    // As the terminal backend sets them, by the renderer's rules.
    void set_colours(std::string& out, Pen& pen, const Cell& cell) const override {
        const TerminalFeatures f = renderer_features(traits_);
        append_pen(out, pen, shown_cell(cell, f), f);
    }

    std::size_t written = 0;

private:
    TerminalTraits traits_;
};

void terminal_present(benchmark::State& state, const char* kind) {
    core::Settings settings = core::Settings::from_environment();
    settings.pixels = kind;
    NullTerminal terminal;
    auto view = open_terminal_pixels(settings, terminal);
    present_all(state, *view);
}

void BM_TerminalPresentSixel(benchmark::State& state) { terminal_present(state, "sixel"); }

// The island chart as island_areas draws it: the reveal, a key, the chart.
Framebuffer island_chart() {
    return run_scripted(island_areas::island_areas, "wait 31000 Enter wait 100 Break").graphics;
}

void BM_SixelBytesOfTheChart(benchmark::State& state) {
    const Framebuffer chart = island_chart();
    core::Settings settings = core::Settings::from_environment();
    settings.pixels = "sixel";
    std::size_t bytes = 0;
    for (auto _ : state) {
        NullTerminal terminal;
        auto view = open_terminal_pixels(settings, terminal);
        const std::size_t before = terminal.written;
        view->show(chart);
        bytes = terminal.written - before;
    }
    // 80x25 cells of 9x19 hold 608x456 (all rows but the cursor's).
    const std::size_t floor =
        pixels::encode_sixel(pixels::scale_picture(pixels::picture_of(chart), 608, 456), {}).size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["floor_bytes"] = static_cast<double>(floor);
    state.counters["over_floor"] = static_cast<double>(bytes) / static_cast<double>(floor);
}
void BM_TerminalPresentSymbols(benchmark::State& state) { terminal_present(state, "symbols"); }
void BM_TerminalPresentKitty(benchmark::State& state) { terminal_present(state, "kitty"); }

// The chart as kitty's image: its bytes, and the pixels they carry (RGB).
void BM_KittyBytesOfTheChart(benchmark::State& state) {
    const Framebuffer chart = island_chart();
    core::Settings settings = core::Settings::from_environment();
    settings.pixels = "kitty";
    std::size_t bytes = 0;
    for (auto _ : state) {
        NullTerminal terminal;
        auto view = open_terminal_pixels(settings, terminal);
        const std::size_t before = terminal.written;
        view->show(chart);
        bytes = terminal.written - before;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["rgb_bytes"] = 608.0 * 456.0 * 3.0;
}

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
BENCHMARK(BM_SixelBytesOfTheChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalPresentKitty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KittyBytesOfTheChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace screen

BENCHMARK_MAIN();
