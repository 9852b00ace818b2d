// Bytes a terminal receives from the programs, measured in this process:
// island_areas and star_wave run on the virtual clock of a key script, and
// every present also goes through the terminal renderer, whose bytes are
// counted against the cells that changed, and against a renderer that
// redraws the whole screen on every present. A present with nothing changed
// and the graphics presents of the closing spiral are counted too. The
// figures are the counters; the times say what the renderer costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "surveys/island_survey.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/console/console.h"
#include "screen/model/cp437.h"
#include "screen/console/run.h"
#include "screen/terminal/renderer.h"
#include "text_drawings/star_wave.h"

namespace {

using screen::Backend;
using screen::Frame;
using screen::Framebuffer;
using screen::Nanos;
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
    long long single_cell_presents = 0, single_cell_bytes = 0; // presents of one changed cell
    long long single_cell_floor_bytes = 0; // the least those presents need (floor_of_step)
};

using Cells = std::array<screen::Cell, TextScreen::columns * TextScreen::rows>;

// The scripted backend, with the terminal renderers looking on at every present.
class CountingBackend final : public Backend {
public:
    CountingBackend(std::unique_ptr<Backend> inner, screen::TerminalFeatures features, int terminal_rows, Tally& tally)
        : inner_(std::move(inner)), renderer_(features, terminal_rows), full_(features, terminal_rows), tally_(tally) {
        shown_.fill(screen::Cell{0, 0xFF, 0xFF});
    }

    screen::StartScreen start_screen() override { return inner_->start_screen(); }
    void present(const Frame& frame) override {
        count(frame);
        inner_->present(frame);
    }
    std::string poll_keys(screen::Wait wait) override { return inner_->poll_keys(wait); }
    Nanos now() override { return inner_->now(); }
    void sleep_until(Nanos deadline) override { inner_->sleep_until(deadline); }
    common::TimeOfDay time_of_day() override { return inner_->time_of_day(); }
    bool take_break() override { return inner_->take_break(); }
    bool open_graphics() override { return inner_->open_graphics(); }
    std::optional<screen::OutputFailure> finish(const Frame& frame, int status) override {
        count(frame);
        return inner_->finish(frame, status);
    }

private:
    void count(const Frame& frame) {
        ++tally_.polls;
        if (frame.graphics) {
            if (!graphics_seen_ || frame.graphics->version() != graphics_version_) ++tally_.graphics_presents;
            graphics_seen_ = true;
            graphics_version_ = frame.graphics->version();
            return; // the text screen is not on show meanwhile
        }
        const TextScreen& text = frame.text;
        // The picture on show moved up by the scrolls, the rows scrolled in new.
        const auto scrolled = static_cast<long long>(text.scroll_count() - scrolls_seen_);
        scrolls_seen_ = text.scroll_count();
        tally_.scrolls += scrolled;
        const auto shift = static_cast<std::ptrdiff_t>(std::min<long long>(scrolled, TextScreen::rows) * TextScreen::columns);
        std::move(shown_.begin() + shift, shown_.end(), shown_.begin());
        std::fill(shown_.end() - shift, shown_.end(), screen::Cell{0, 0xFF, 0xFF});
        long long changed = 0;
        std::size_t last_changed = 0;
        for (std::size_t i = 0; i < shown_.size(); ++i)
            if (shown_[i] != text.cells()[i]) {
                ++changed;
                last_changed = i;
            }
        tally_.changed_cells += changed;
        shown_ = text.cells();
        const long long floor = changed == 1 ? floor_of_step(text, last_changed) : 0;
        cursor_ = static_cast<std::size_t>((text.cursor_y() - 1) * TextScreen::columns + text.cursor_x() - 1);
        const std::string bytes = renderer_.present(text);
        if (bytes.empty()) return;
        ++tally_.presents;
        tally_.bytes += static_cast<long long>(bytes.size());
        if (changed == 1 && scrolled == 0) {
            ++tally_.single_cell_presents;
            tally_.single_cell_bytes += static_cast<long long>(bytes.size());
            tally_.single_cell_floor_bytes += floor;
        }
        full_.redraw_all();
        tally_.full_bytes += static_cast<long long>(full_.present(text).size());
    }

    // The least bytes any terminal output needs for a step that changes the
    // one cell at `index`: its glyph; a colour change where the pen's
    // colours are not the cell's (ESC [ n m, 5 bytes, 8 for both colours, in
    // the 16 colours); and the cheapest move there from where the last step
    // left the cursor: nothing, a backspace a column to the left, a carriage
    // return (and line feeds) to column 1, else a control sequence (at least
    // ESC, [ and its final: 3 bytes).
    long long floor_of_step(const TextScreen& text, std::size_t index) {
        const screen::Cell& c = text.cells()[index];
        long long bytes = static_cast<long long>(screen::cp437_utf8(c.ch).size());
        const bool fg = c.ch != ' ' && c.fg != pen_fg_, bg = c.bg != pen_bg_;
        bytes += fg && bg ? 8 : fg || bg ? 5 : 0;
        const auto columns = static_cast<std::size_t>(TextScreen::columns);
        const long long x = static_cast<long long>(index % columns), y = static_cast<long long>(index / columns);
        const long long cx = static_cast<long long>(cursor_ % columns), cy = static_cast<long long>(cursor_ / columns);
        long long move = 3;
        if (x == cx && y == cy) move = 0;
        else if (y == cy && x < cx && cx - x < 3) move = cx - x;
        else if (x == 0 && y >= cy && y - cy < 2) move = (cx != 0) + (y - cy);
        bytes += move;
        pen_fg_ = c.fg;
        pen_bg_ = c.bg;
        return bytes;
    }

    std::unique_ptr<Backend> inner_;
    screen::TerminalRenderer renderer_, full_;
    Tally& tally_;
    std::size_t cursor_ = 0;
    int pen_fg_ = -1, pen_bg_ = -1;
    Cells shown_;
    std::uint64_t scrolls_seen_ = 0;
    bool graphics_seen_ = false;
    std::uint64_t graphics_version_ = 0;
};

Tally run(const screen::MainBlock& block, std::string_view script, screen::TerminalFeatures features,
          int terminal_rows = TextScreen::rows) {
    Tally tally;
    screen::Console con(std::make_unique<CountingBackend>(screen::make_scripted_backend(script, ""), features,
                                                          terminal_rows, tally));
    std::string message;
    screen::run_block(con, block, message);
    return tally;
}

// The terminals the renderer meets: xterm and tmux alike (16 colours, erase
// in colour), and one with 24-bit colour.
screen::TerminalFeatures features_of(const benchmark::State& state) {
    return state.range(0) ? screen::TerminalFeatures{screen::ColourDepth::direct, true} : screen::TerminalFeatures{screen::ColourDepth::ansi16, true};
}

void set_label(benchmark::State& state, int terminal_rows = TextScreen::rows) {
    state.SetLabel(std::string(state.range(0) ? "24-bit colour" : "16 colours") + ", " + std::to_string(terminal_rows) +
                   " rows");
}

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
    state.counters["single_cell_steps"] = static_cast<double>(t.single_cell_presents);
    state.counters["bytes_per_single_cell_step"] =
        static_cast<double>(t.single_cell_bytes) / static_cast<double>(t.single_cell_presents);
    state.counters["floor_bytes_per_single_cell_step"] =
        static_cast<double>(t.single_cell_floor_bytes) / static_cast<double>(t.single_cell_presents);
    set_label(state);
}

// 200 lines of the wave, from the cleared screen: the key comes during the
// pause after line 200. The second argument is the terminal's height: on a
// taller terminal only the picture's 25 rows scroll.
void BM_StarWave200Lines(benchmark::State& state) {
    Tally t;
    for (auto _ : state) t = run(star_wave::star_wave, "wait 19950 x", features_of(state), static_cast<int>(state.range(1)));
    state.counters["lines"] = static_cast<double>(t.presents);
    state.counters["scrolls"] = static_cast<double>(t.scrolls);
    state.counters["bytes_per_line"] = static_cast<double>(t.bytes) / static_cast<double>(t.presents);
    state.counters["full_redraw_bytes_per_line"] =
        static_cast<double>(t.full_bytes) / static_cast<double>(t.presents);
    set_label(state, static_cast<int>(state.range(1)));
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
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int y = 1; y <= TextScreen::rows; ++y) {
            text.move_cursor(1, y);
            text.write(std::string(79, '\xdb'));
        }
        const std::string out = renderer.present(text);
        bytes += out.size();
    }
    state.counters["bytes_per_present"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    set_label(state);
}

BENCHMARK(BM_IslandReveal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarWave200Lines)->Args({0, 25})->Args({1, 25})->Args({0, 50})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IslandSpiral)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
