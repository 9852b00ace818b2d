// How long one present of a full, changed 640x480 frame takes: to a
// terminal of 80x25 cells of 9x19 pixels (as sixels, kitty's images and
// symbols, the bytes thrown away), and into a window (skipped when no
// display is named); the bytes of island_areas' chart in sixels, against
// the floor: the same scaled picture encoded with 16 registers, black left
// as the background; and in kitty's image.
//
// The chart's sixels job by job at the sizes the layout gives it: our
// encoder beside the plain one of floor_sixel.h on the same scaled pixels
// (and on lake_areas' pie chart, whose bands have many colours),
// the scaling alone, and a whole present, first and again after the
// terminal changed. `graphics_bench --once JOB ...` does one job once, for
// instruction counts under callgrind (the job is the function `measured`;
// docs/performance.md has the command).
#include "bench/floor_sixel.h"
#include "surveys/island_survey.h"
#include "surveys/lake_survey.h"
#include "screen/core/settings.h"
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "screen/scripted/scripted_run.h"
#include "screen/pixels/terminal_pixels.h"
#include "screen/terminal/renderer.h"
#include "screen/terminal/judge.h"
#include "screen/window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// Colours as the terminal backend sets them, by the renderer's rules.
void renderer_colours(const TerminalTraits& traits, std::string& out, Pen& pen, const Cell& cell) {
    const TerminalFeatures f = renderer_features(traits);
    append_pen(out, pen, shown_cell(cell, f), f);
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
    void set_colours(std::string& out, Pen& pen, const Cell& cell) const override {
        renderer_colours(traits_, out, pen, cell);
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

// lake_areas' pie chart, drawn the same way: slices of many colours side by side.
Framebuffer lake_pie() { return run_scripted(lake_areas::lake_areas, "wait 31000 Enter wait 100 Break").graphics; }

// The bytes of the chart's first present in `kind` of output.
std::size_t chart_bytes(benchmark::State& state, const Framebuffer& chart, const char* kind) {
    core::Settings settings = core::Settings::from_environment();
    settings.pixels = kind;
    std::size_t bytes = 0;
    for (auto _ : state) {
        NullTerminal terminal;
        auto view = open_terminal_pixels(settings, terminal);
        const std::size_t before = terminal.written;
        view->show(chart);
        bytes = terminal.written - before;
    }
    return bytes;
}

void BM_SixelBytesOfTheChart(benchmark::State& state) {
    const Framebuffer chart = island_chart();
    const std::size_t bytes = chart_bytes(state, chart, "sixel");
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
    state.counters["bytes"] = static_cast<double>(chart_bytes(state, island_chart(), "kitty"));
    state.counters["rgb_bytes"] = 608.0 * 456.0 * 3.0;
}

// The sizes the layout gives the chart: 80x25 cells of 9x19 (above), the
// screen itself, and twice the screen.
constexpr pixels::Size chart_sizes[] = {{608, 456}, {640, 480}, {1280, 960}};

// Picture 0 the island chart, 1 the lake pie, at chart_sizes[size].
pixels::Picture scaled(int picture, int size) {
    const pixels::Size s = chart_sizes[size];
    return pixels::scale_picture(pixels::picture_of(picture == 0 ? island_chart() : lake_pie()), s.width, s.height);
}

// As the terminal's pixels encode for xterm: black drawn, percentages.
pixels::SixelOptions as_shown() {
    pixels::SixelOptions options;
    options.black = pixels::SixelBlack::drawn;
    return options;
}

// Arguments: the picture, the size.
void BM_SixelEncode(benchmark::State& state) {
    const pixels::Picture picture = scaled(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = pixels::encode_sixel(picture, as_shown()).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FloorSixelEncode(benchmark::State& state) {
    const pixels::Picture picture = scaled(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = bench::floor_sixel(picture).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ScaleChart(benchmark::State& state) {
    const pixels::Picture screen = pixels::picture_of(island_chart());
    const pixels::Size size = chart_sizes[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(pixels::scale_picture(screen, size.width, size.height));
}

// Terminals of 8x16 cells: 160x61 and 170x65 give the chart 1280x960,
// 150x55 gives it 640x480.
struct Cells {
    int columns, rows;
};
constexpr Cells terminal_sizes[] = {{160, 61}, {170, 65}, {150, 55}};

class SizedTerminal final : public PixelTerminal {
public:
    explicit SizedTerminal(Cells size) {
        traits_.cell_width = 8;
        traits_.cell_height = 16;
        traits_.erases_in_colour = true; // as xterm
        resize(size);
    }
    void resize(Cells size) {
        traits_.columns = size.columns;
        traits_.rows = size.rows;
    }
    void write(std::string_view bytes) override { written = bytes.size(); }
    const TerminalTraits& traits() const override { return traits_; }
    void set_colours(std::string& out, Pen& pen, const Cell& cell) const override {
        renderer_colours(traits_, out, pen, cell);
    }

    std::size_t written = 0; // by the last write

private:
    TerminalTraits traits_;
};

std::unique_ptr<GraphicsView> sixel_view(SizedTerminal& terminal) {
    core::Settings settings = core::Settings::from_environment();
    settings.pixels = "sixel";
    return open_terminal_pixels(settings, terminal);
}

// The chart's first present on a terminal of terminal_sizes[N], as when a
// program's graphics opens.
void BM_SixelFirstDraw(benchmark::State& state) {
    const Framebuffer chart = island_chart();
    SizedTerminal terminal(terminal_sizes[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = sixel_view(terminal);
        state.ResumeTiming();
        view->show(chart);
    }
    state.counters["bytes"] = static_cast<double>(terminal.written);
}

// The chart drawn on 160x61, the terminal changed to terminal_sizes[N] (0:
// the same size, as after a stop or a clear) and the chart drawn again.
void BM_SixelRedraw(benchmark::State& state) {
    const Framebuffer chart = island_chart();
    SizedTerminal terminal(terminal_sizes[0]);
    for (auto _ : state) {
        state.PauseTiming();
        terminal.resize(terminal_sizes[0]);
        auto view = sixel_view(terminal);
        view->show(chart);
        terminal.resize(terminal_sizes[state.range(0)]);
        state.ResumeTiming();
        view->terminal_changed();
        view->show(chart);
    }
    state.counters["bytes"] = static_cast<double>(terminal.written);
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
BENCHMARK(BM_SixelEncode)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSixelEncode)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleChart)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixelFirstDraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// A set count: each redraw needs a first draw untimed before it, and a
// redraw of the same size takes microseconds.
BENCHMARK(BM_SixelRedraw)->DenseRange(0, 2)->Iterations(100)->Unit(benchmark::kMillisecond);

// One job done once: its work is all inside `measured`, which callgrind's
// --toggle-collect counts alone. Returns the bytes it made.
[[gnu::noinline]] std::size_t measured(std::string_view job, const Framebuffer& chart, const pixels::Picture& scaled,
                                       GraphicsView& view, SizedTerminal& terminal) {
    if (job == "encode") return pixels::encode_sixel(scaled, as_shown()).size();
    if (job == "floor") return bench::floor_sixel(scaled).size();
    if (job == "scale") return pixels::scale_picture(pixels::picture_of(chart), scaled.width, scaled.height).pixels.size();
    if (job == "redraw") view.terminal_changed();
    view.show(chart);
    return terminal.written;
}

// graphics_bench --once encode|floor|scale WxH [pie] (the chart, or the
// lake pie, scaled to WxH first), --once first CxR (a first present of the
// chart on C x R cells of 8x16), --once redraw CxR (after one on 160x61,
// the terminal changed to CxR): the job, once; prints the bytes it made.
int once(int argc, char** argv) {
    const std::string_view job = argc > 2 ? argv[2] : "";
    const bool present = job == "first" || job == "redraw";
    const bool pie = argc == 5 && std::string_view(argv[4]) == "pie";
    int a = 0, b = 0;
    if (argc < 4 || argc > (present ? 4 : 5) || (argc == 5 && !pie) || std::sscanf(argv[3], "%dx%d", &a, &b) != 2 ||
        a <= 0 || b <= 0 || (job != "encode" && job != "floor" && job != "scale" && !present)) {
        std::fprintf(stderr, "usage: graphics_bench --once encode|floor|scale WxH [pie] | first|redraw CxR\n");
        return 2;
    }
    const Framebuffer picture = pie ? lake_pie() : island_chart();
    const pixels::Picture scaled = present || job == "scale" ? pixels::Picture(a, b)
                                                              : pixels::scale_picture(pixels::picture_of(picture), a, b);
    SizedTerminal terminal(job == "redraw" ? terminal_sizes[0] : Cells{a, b});
    auto view = sixel_view(terminal);
    if (job == "redraw") {
        view->show(picture);
        terminal.resize({a, b});
    }
    std::printf("%zu bytes\n", measured(job, picture, scaled, *view, terminal));
    return 0;
}

} // namespace
} // namespace screen

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return screen::once(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
