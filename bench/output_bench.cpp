// Bytes a terminal receives from the programs, measured in this process:
// island_areas and star_wave run on the virtual clock of a key script, and
// every present also goes through the terminal renderer, whose bytes are
// counted against the cells that changed, and against a renderer that
// redraws the whole screen on every present. A present with nothing changed
// and the graphics presents of the closing spiral are counted too. The
// figures are the counters; the times say what the renderer costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "island_areas/island_survey.h"
#include "screen/backends.h"
#include "screen/console.h"
#include "screen/run_block.h"
#include "screen/terminal_renderer.h"
#include "text_drawings/star_wave.h"

namespace {

using screen::Backend;
using screen::Framebuffer;
using screen::Millis;
using screen::TextScreen;

// What the presents of one run added up to.
struct Tally {
    long long presents = 0;      // presents that wrote anything
    long long bytes = 0;         // written by the renderer that draws what changed
    long long full_bytes = 0;    // written by one that redraws every cell each time
    long long changed_cells = 0; // cells that differed from the picture on show
    long long scrolls = 0;
    long long graphics_presents = 0; // presents that found the framebuffer changed
    long long polls = 0;             // presents of any kind (each wait presents)
};

// The scripted backend, with the terminal renderers looking on at every present.
class CountingBackend final : public Backend {
public:
    CountingBackend(std::unique_ptr<Backend> inner, screen::TerminalFeatures features, Tally& tally)
        : inner_(std::move(inner)), renderer_(features), full_(features), tally_(tally) {}

    void start(TextScreen& text) override { inner_->start(text); }
    void present(TextScreen& text, Framebuffer* graphics) override {
        count(text, graphics);
        inner_->present(text, graphics);
    }
    void poll_input(screen::Keyboard& keys, Millis wait) override { inner_->poll_input(keys, wait); }
    Millis now() override { return inner_->now(); }
    void sleep_until(Millis deadline) override { inner_->sleep_until(deadline); }
    common::TimeOfDay time_of_day() override { return inner_->time_of_day(); }
    bool take_break() override { return inner_->take_break(); }
    bool open_graphics() override { return inner_->open_graphics(); }
    void finish(TextScreen& text, Framebuffer* graphics, int status) override {
        count(text, graphics);
        inner_->finish(text, graphics, status);
    }

private:
    void count(const TextScreen& text, const Framebuffer* graphics) {
        ++tally_.polls;
        if (graphics && graphics->changed()) ++tally_.graphics_presents;
        if (graphics) return; // the text screen is not on show meanwhile
        for (int y = 1; y <= TextScreen::rows; ++y)
            for (int x = 1; x <= TextScreen::columns; ++x)
                if (text.changed(x, y)) ++tally_.changed_cells;
        tally_.scrolls += text.scrolls_since_present();
        const std::string bytes = renderer_.present(text);
        if (bytes.empty()) return;
        ++tally_.presents;
        tally_.bytes += static_cast<long long>(bytes.size());
        full_.redraw_all();
        tally_.full_bytes += static_cast<long long>(full_.present(text).size());
    }

    std::unique_ptr<Backend> inner_;
    screen::TerminalRenderer renderer_, full_;
    Tally& tally_;
};

Tally run(const screen::MainBlock& block, std::string_view script, screen::TerminalFeatures features) {
    Tally tally;
    screen::Console con(
        std::make_unique<CountingBackend>(screen::make_scripted_backend(script, ""), features, tally));
    std::string message;
    screen::run_block(con, block, message);
    return tally;
}

// The terminals the renderer meets: xterm and tmux alike (16 colours, erase
// in colour), and one with 24-bit colour.
screen::TerminalFeatures features_of(const benchmark::State& state) {
    return state.range(0) ? screen::TerminalFeatures{true, true} : screen::TerminalFeatures{false, true};
}

void set_label(benchmark::State& state) { state.SetLabel(state.range(0) ? "24-bit colour" : "16 colours"); }

// The map, the 153 cells revealed one a pause, and the report: up to the
// key read after the report, where the script ends.
void BM_IslandReveal(benchmark::State& state) {
    Tally t;
    for (auto _ : state) t = run(island_areas::island_areas, "", features_of(state));
    state.counters["presents"] = static_cast<double>(t.presents);
    state.counters["changed_cells"] = static_cast<double>(t.changed_cells);
    state.counters["bytes"] = static_cast<double>(t.bytes);
    state.counters["bytes_per_changed_cell"] = static_cast<double>(t.bytes) / static_cast<double>(t.changed_cells);
    state.counters["full_redraw_bytes"] = static_cast<double>(t.full_bytes);
    state.counters["full_over_changed"] = static_cast<double>(t.full_bytes) / static_cast<double>(t.bytes);
    set_label(state);
}

// 200 lines of the wave, from the cleared screen: the key comes during the
// pause after line 200.
void BM_StarWave200Lines(benchmark::State& state) {
    Tally t;
    for (auto _ : state) t = run(star_wave::star_wave, "wait 19950 x", features_of(state));
    state.counters["lines"] = static_cast<double>(t.presents);
    state.counters["scrolls"] = static_cast<double>(t.scrolls);
    state.counters["bytes_per_line"] = static_cast<double>(t.bytes) / static_cast<double>(t.presents);
    state.counters["full_redraw_bytes_per_line"] =
        static_cast<double>(t.full_bytes) / static_cast<double>(t.presents);
    set_label(state);
}

// After the reveal (30.6 s of virtual time) a key for the report and one
// for the chart, then five seconds of the closing spiral (one redraw of
// the same arcs a millisecond of virtual time) and the key that ends it:
// the spiral's first picture is the one graphics present it causes.
void BM_IslandSpiral(benchmark::State& state) {
    Tally before, all;
    for (auto _ : state) {
        before = run(island_areas::island_areas, "wait 31000 Enter wait 100 x", features_of(state));
        all = run(island_areas::island_areas, "wait 31000 Enter wait 100 x wait 5000 x", features_of(state));
    }
    state.counters["spiral_redraws"] = static_cast<double>(all.polls - before.polls);
    state.counters["graphics_presents_after_first"] =
        static_cast<double>(all.graphics_presents - before.graphics_presents);
    set_label(state);
}

// A present of a screen whose cells were all written again with the values
// they hold.
void BM_UnchangedPresent(benchmark::State& state) {
    TextScreen text;
    text.set_text_colour(14);
    text.set_background_colour(1);
    for (int y = 1; y <= TextScreen::rows; ++y) {
        text.move_cursor(1, y);
        text.write(std::string(79, '\xdb'));
    }
    screen::TerminalRenderer renderer(features_of(state));
    benchmark::DoNotOptimize(renderer.present(text));
    text.mark_presented();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int y = 1; y <= TextScreen::rows; ++y) {
            text.move_cursor(1, y);
            text.write(std::string(79, '\xdb'));
        }
        const std::string out = renderer.present(text);
        bytes += out.size();
        text.mark_presented();
    }
    state.counters["bytes_per_present"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    set_label(state);
}

BENCHMARK(BM_IslandReveal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarWave200Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IslandSpiral)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
