// The terminal matrix: island_areas (the reveal's report, the chart, the
// spiral, the spiral after the end) and star_shapes (its start screen, the
// menu, a clean end) run for real in every terminal emulator of
// terminal_launch.h at 80x25, with no display named to the program, so the
// graphics screen goes into the terminal. Each screenshot is held against
// the scripted pictures of the same keys, in the colours that terminal
// makes of ours (matrix_checks.h). The terminals run side by side, a
// process each, so the whole matrix takes about as long as its slowest
// terminal.
//
// A row is a terminal and a stage. A row with a known fault expects that
// fault and no other: it checks the fault is still there, exactly as
// described, so it turns red the day the fault is mended and must then be
// flipped. Beside the rows: an Enter typed ahead on a pseudo-terminal with
// a shell's settings, and the README's table, which the matrix writes.
//
// Every run's files stay in build/tests/terminal_matrix/ (screenshots, the
// terminal's answers to the probe, the table and its pictures), for a
// person to look at and for scripts/terminal-table to put into the README.
// DVANAST_MATRIX=id,id... runs only those terminals; DVANAST_MATRIX_AGAIN=1
// judges the last run's screenshots again without running any.
#include <poll.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "common/test_scratch_folder.h"
#include "screen/scripted/png.h"
#include "screen/testing/vterm_harness.h"
#include "tests/emulators/matrix_checks.h"
#include "tests/emulators/terminal_launch.h"

namespace {

namespace fs = std::filesystem;
using emulators::Calibration;
using emulators::Colours;
using emulators::Expectation;
using emulators::Findings;
using emulators::Pixels;
using emulators::Seen;
using emulators::Terminal;

enum class Program { island_areas, star_shapes };

enum class Stage { island_report, island_chart, island_spiral, island_end, star_start, star_menu, star_end };

struct StageInfo {
    Stage stage;
    Program program;
    const char* name;     // of the screenshot and the scripted snapshot
    bool graphics;
};

const StageInfo stages[] = {
    {Stage::island_report, Program::island_areas, "report", false},
    {Stage::island_chart, Program::island_areas, "chart", true},
    {Stage::island_spiral, Program::island_areas, "spiral", true},
    {Stage::island_end, Program::island_areas, "end", true},
    {Stage::star_start, Program::star_shapes, "start", false},
    {Stage::star_menu, Program::star_shapes, "menu", false},
    {Stage::star_end, Program::star_shapes, "end", false},
};

const char* program_name(Program p) { return p == Program::island_areas ? "island_areas" : "star_shapes"; }

// What each terminal shows once it is right: its colours and its graphics;
// and how it comes by exact colours where it is not by 24-bit colour.
struct TerminalExpectation {
    const char* id;
    Expectation expect;
    const char* exact_by = nullptr;
};

constexpr const char* by_palette = "16, its own set to VGA's for the run";

// Sixel registers go in DEC's percentages, which xterm and Konsole show
// 1/255 off VGA's; mlterm gets them in 8 bits and shows them exactly, its
// text within a few steps (it shows a colour near one of its 256 as that one).
const TerminalExpectation expectations[] = {
    {"xterm", {Colours::exact, 0, Pixels::half, 0}},
    {"xterm-vt340", {Colours::exact, 0, Pixels::sixel, 1}},
    {"kitty", {Colours::exact, 0, Pixels::kitty, 0}},
    {"alacritty", {Colours::exact, 0, Pixels::quadrants, 0}},
    {"konsole", {Colours::exact, 0, Pixels::sixel, 1}},
    {"urxvt", {Colours::exact, 0, Pixels::quadrants, 0}, by_palette},
    {"st", {Colours::exact, 0, Pixels::half, 0}, by_palette},
    {"xfce4-terminal", {Colours::exact, 0, Pixels::quadrants, 0}},
    // Zutty shows 24-bit colour but says so nowhere, and ignores a palette set.
    {"zutty", {Colours::nearest_256, 0, Pixels::quadrants, 0}},
    {"mlterm", {Colours::exact, 5, Pixels::sixel, 0}},
    {"foot", {Colours::exact, 0, Pixels::sixel, 1}},
    {"tmux", {Colours::nearest_256, 0, Pixels::quadrants, 0}},
    {"screen", {Colours::xterm_16, 0, Pixels::quadrants, 0}},
};

// A fault a row still shows, by how it looks: either wrong colours (the
// colours it shows instead, in which the row is then checked), or the kinds
// of difference it makes. A row expects each of its faults and nothing else.
struct KnownFault {
    const char* terminal;
    std::set<Stage> stages;
    std::optional<Colours> shows_instead;
    std::set<Seen> seen;
    const char* why;
};

// None today: every terminal of the matrix shows every stage right.
const std::vector<KnownFault> known_faults = {};

std::vector<const KnownFault*> known_faults_of(const std::string& terminal, Stage stage) {
    std::vector<const KnownFault*> faults;
    for (const KnownFault& f : known_faults)
        if (terminal == f.terminal && f.stages.count(stage)) faults.push_back(&f);
    return faults;
}

const Expectation* expectation_of(const std::string& terminal) {
    for (const TerminalExpectation& e : expectations)
        if (terminal == e.id) return &e.expect;
    return nullptr;
}

// ---- Where everything goes ----

fs::path matrix_folder() { return fs::path(DVANAST_TEST_DIR) / "terminal_matrix"; }
fs::path run_folder(const std::string& terminal, Program p) { return matrix_folder() / terminal / program_name(p); }
fs::path scripted_folder(Program p) { return matrix_folder() / "scripted" / program_name(p); }

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keys of each program's run, as a script for the scripted pictures:
// the same keys as the terminals get, at the points where they get them.
const char* key_script(Program p) {
    return p == Program::island_areas ? "wait 31000 snap report x\nwait 100 snap chart x\nwait 500 snap spiral x\n"
                                      : "wait 100 snap start \"7\" Enter\nwait 100 snap menu Esc\nwait 100 a\n";
}

bool make_scripted_pictures(Program p, std::string* why) {
    const fs::path out = scripted_folder(p);
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream(out / "keys") << key_script(p);
    const std::string command = "cd '" + out.string() + "' && DVANAST_KEYS=keys DVANAST_DUMP=. '" +
                                std::string(DVANAST_BIN_DIR) + "/" + program_name(p) + "' </dev/null >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        *why = std::string("the scripted run of ") + program_name(p) + " failed";
        return false;
    }
    return true;
}

// ---- A terminal's run: the screenshots of its stages ----

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Session {
    const Terminal& terminal;
    Program program;
    fs::path out;
    std::ofstream log;

    void note(const std::string& line) { log << line << std::endl; }
};

std::string write_calibration(const Calibration& c) {
    std::ostringstream s;
    s << c.left << ' ' << c.top << ' ' << c.cell_width << ' ' << c.cell_height << ' ' << c.background << ' '
      << c.erases_in_colour << '\n';
    return s.str();
}

std::optional<Calibration> read_calibration(const fs::path& file) {
    std::ifstream in(file);
    Calibration c;
    if (!(in >> c.left >> c.top >> c.cell_width >> c.cell_height >> c.background >> c.erases_in_colour))
        return std::nullopt;
    return c;
}

// A screenshot once it has stood still for `still_ms` and `ready` holds for
// it, or at once when `right` does; the last one when `seconds` pass first.
std::optional<screen::Image> wait_for(emulators::TerminalRun& run, int seconds, int still_ms,
                                      const std::function<bool(const screen::Image&)>& ready,
                                      const std::function<bool(const screen::Image&)>& right) {
    const auto start = std::chrono::steady_clock::now();
    const auto give_up = start + std::chrono::seconds(seconds);
    std::optional<screen::Image> last;
    auto since = start;
    while (std::chrono::steady_clock::now() < give_up) {
        std::optional<screen::Image> shot = run.screenshot();
        const auto now = std::chrono::steady_clock::now();
        if (shot) {
            if (right && right(*shot)) return shot;
            if (!last || shot->rgb != last->rgb) since = now;
            last = std::move(shot);
            if (now - since >= std::chrono::milliseconds(still_ms) && (!ready || ready(*last))) return last;
        }
        pause_ms(250);
    }
    return last;
}

bool uniform(const screen::Image& shot, const Calibration& c) {
    const unsigned first = emulators::colour_at(shot, c.left, c.top);
    for (int y = c.top; y < c.top + 25 * c.cell_height; y += 3)
        for (int x = c.left; x < c.left + 80 * c.cell_width; x += 3)
            if (emulators::colour_at(shot, x, y) != first) return false;
    return true;
}

void save(Session& s, const std::string& name, const std::optional<screen::Image>& shot) {
    if (!shot) {
        s.note(name + ": no screenshot");
        return;
    }
    if (!screen::write_png((s.out / (name + ".png")).string(), *shot)) s.note(name + ": cannot write its picture");
}

// The whole run of one program in one terminal; what it saw goes into s.out.
void run_session(Session& s) {
    const common::testing::ScratchFolder scratch("dvanast-matrix");
    const fs::path probe = fs::path(DVANAST_TEST_DIR) / "terminal_probe";
    const std::string program = std::string(DVANAST_BIN_DIR) + "/" + program_name(s.program);
    const std::string f = scratch.path().string();
    const std::string script = "cd '" + f + "'\n'" + probe.string() + "' '" + f + "/answers' '" + f +
                               "'\n"
                               "unset DISPLAY WAYLAND_DISPLAY\n'" +
                               program + "'\necho $? > '" + f + "/status'\nexec sleep 600\n";
    emulators::TerminalRun run(s.terminal, script, scratch.path());
    if (!run.failure().empty()) {
        s.note("failed: " + run.failure());
        return;
    }
    for (int i = 0; i < 1200 && !scratch.has("calibrated"); ++i) pause_ms(100);
    if (!scratch.has("calibrated")) {
        s.note("failed: the probe did not paint within 120 s");
        return;
    }
    std::optional<Calibration> calibration;
    std::string why;
    const std::optional<screen::Image> painted = wait_for(run, 30, 500, [&](const screen::Image& shot) {
        calibration = emulators::calibrate(shot, &why);
        return calibration.has_value();
    }, {});
    save(s, "calibration", painted);
    fs::copy_file(scratch.path() / "answers", s.out / "answers.txt", fs::copy_options::overwrite_existing);
    if (!calibration) {
        s.note("failed: " + why);
        return;
    }
    std::ofstream(s.out / "calibration.txt") << write_calibration(*calibration);
    scratch.put("go", "");
    const Calibration c = *calibration;
    const Expectation& e = *expectation_of(s.terminal.id);

    const auto status_file = scratch.path() / "status";
    auto wait_end = [&]() {
        for (int i = 0; i < 400 && !fs::exists(status_file); ++i) pause_ms(50);
        pause_ms(200);
        std::ofstream(s.out / "status.txt") << (fs::exists(status_file) ? read_whole(status_file) : "none\n");
    };

    if (s.program == Program::island_areas) {
        const fs::path scripted = scripted_folder(s.program);
        const auto report = emulators::read_text_snapshot(scripted.string(), "report");
        const auto chart = emulators::picture_of_png((scripted / "chart.png").string());
        const auto spiral = emulators::picture_of_png((scripted / "spiral.png").string());
        if (!report || !chart || !spiral) {
            s.note("failed: no scripted pictures");
            return;
        }
        // The reveal takes half a minute; once it has stood still for 3 s it is over.
        std::optional<screen::Image> shot = wait_for(
            run, 150, 3000, [&](const screen::Image& i) { return !uniform(i, c); },
            [&](const screen::Image& i) { return emulators::check_text(i, c, *report, e).empty(); });
        save(s, "report", shot);
        for (const auto& [name, picture] : {std::pair{"chart", &*chart}, std::pair{"spiral", &*spiral}}) {
            const screen::Image before = shot ? *shot : screen::Image{};
            if (!run.type({"x"})) s.note(std::string(name) + ": cannot type");
            shot = wait_for(
                run, 40, 3000, [&](const screen::Image& i) { return i.rgb != before.rgb; },
                [&](const screen::Image& i) { return emulators::check_picture(i, c, *picture, e).empty(); });
            save(s, name, shot);
        }
        if (!run.type({"x"})) s.note("end: cannot type");
        wait_end();
        save(s, "end", wait_for(run, 10, 1000, {}, {}));
        return;
    }
    const fs::path scripted = scripted_folder(s.program);
    const auto start = emulators::read_text_snapshot(scripted.string(), "start");
    const auto menu = emulators::read_text_snapshot(scripted.string(), "menu");
    if (!start || !menu) {
        s.note("failed: no scripted pictures");
        return;
    }
    std::optional<screen::Image> shot = wait_for(
        run, 60, 2000, [&](const screen::Image& i) { return !uniform(i, c); },
        [&](const screen::Image& i) { return emulators::check_text(i, c, *start, e).empty(); });
    save(s, "start", shot);
    const screen::Image before = shot ? *shot : screen::Image{};
    if (!run.type({"7", "Return"})) s.note("menu: cannot type");
    shot = wait_for(
        run, 30, 3000, [&](const screen::Image& i) { return i.rgb != before.rgb; },
        [&](const screen::Image& i) { return emulators::check_text(i, c, *menu, e).empty(); });
    save(s, "menu", shot);
    if (!run.type({"Escape"})) s.note("end: cannot type");
    pause_ms(500);
    if (!run.type({"a"})) s.note("end: cannot type");
    wait_end();
}

std::vector<std::string> chosen_terminals() {
    std::vector<std::string> ids;
    const char* only = std::getenv("DVANAST_MATRIX");
    std::set<std::string> wanted;
    if (only && *only) {
        std::stringstream list(only);
        for (std::string id; std::getline(list, id, ',');) wanted.insert(id);
    }
    for (const Terminal& t : emulators::terminals())
        if (wanted.empty() || wanted.count(t.id)) ids.push_back(t.id);
    return ids;
}

// Every chosen terminal that can start here, both programs, side by side.
void run_matrix() {
    std::string why;
    if (!make_scripted_pictures(Program::island_areas, &why) || !make_scripted_pictures(Program::star_shapes, &why)) {
        std::fprintf(stderr, "terminal matrix: %s\n", why.c_str());
        return;
    }
    std::vector<pid_t> children;
    for (const std::string& id : chosen_terminals()) {
        const Terminal& t = *emulators::find_terminal(id);
        for (Program p : {Program::island_areas, Program::star_shapes}) {
            const fs::path out = run_folder(id, p);
            fs::remove_all(out);
            fs::create_directories(out);
            if (!emulators::missing_for(t).empty()) continue;
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                Session s{t, p, out, std::ofstream(out / "log.txt")};
                run_session(s);
                s.log.close();
                ::_exit(0);
            }
            if (pid > 0) children.push_back(pid);
        }
    }
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
}

// ---- The rows ----

struct Row {
    std::string terminal;
    StageInfo stage;
};

std::vector<Row> all_rows() {
    std::vector<Row> rows;
    for (const std::string& id : chosen_terminals())
        for (const StageInfo& s : stages) rows.push_back({id, s});
    return rows;
}

// What the row's screenshot shows against what it should, as the terminal
// would be right (or, with `colours`, in those colours).
Findings look(const Row& row, const Calibration& c, const screen::Image& shot, Expectation e) {
    const fs::path scripted = scripted_folder(row.stage.program);
    if (row.stage.graphics) {
        const char* picture = row.stage.stage == Stage::island_chart ? "chart.png" : "spiral.png";
        return emulators::check_picture(shot, c, *emulators::picture_of_png((scripted / picture).string()), e,
                                        row.stage.stage == Stage::island_end);
    }
    return emulators::check_text(shot, c, *emulators::read_text_snapshot(scripted.string(), row.stage.name), e);
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.terminal << " " << program_name(row.stage.program) << " " << row.stage.name;
}

class Matrix : public testing::TestWithParam<Row> {};

TEST_P(Matrix, ShowsWhatTheScriptedRunShows) {
    const Row& row = GetParam();
    const Terminal& t = *emulators::find_terminal(row.terminal);
    const std::string missing = emulators::missing_for(t);
    if (!missing.empty()) GTEST_SKIP() << t.label << " cannot start here: " << missing;
    const fs::path out = run_folder(row.terminal, row.stage.program);
    const std::string log = read_whole(out / "log.txt");
    const std::vector<const KnownFault*> faults = known_faults_of(row.terminal, row.stage.stage);
    const std::optional<Calibration> c = read_calibration(out / "calibration.txt");
    const std::optional<screen::Image> shot = screen::read_png((out / (std::string(row.stage.name) + ".png")).string());
    // What the row shows against what it should once right, and against
    // the colours its known faults show instead.
    const Expectation& right = *expectation_of(row.terminal);
    Expectation today = right;
    for (const KnownFault* f : faults)
        if (f->shows_instead) today.colours = *f->shows_instead;
    auto look_at = [&](const Expectation& e) {
        Findings found;
        if (row.stage.stage == Stage::island_end || row.stage.stage == Stage::star_end) {
            const std::string status = read_whole(out / "status.txt");
            if (status != "0\n") found.add(Seen::missing, "the program ended with " + (status.empty() ? "nothing\n" : status));
        }
        if (row.stage.stage == Stage::star_end) return found;
        if (!c || !shot) {
            found.add(Seen::missing, "no screenshot or calibration");
            return found;
        }
        const Findings seen = look(row, *c, *shot, e);
        for (const auto& [kind, n] : seen.counts) {
            found.counts[kind] += n;
            found.first[kind] += seen.first.at(kind);
        }
        return found;
    };
    const Findings found = look_at(right);
    const std::string context = std::string(t.label) + ", " + program_name(row.stage.program) + " " + row.stage.name +
                                " (files in " + out.string() + ")\n" + log;
    if (faults.empty()) {
        EXPECT_TRUE(found.empty()) << context << found.summary();
        return;
    }
    // Each known fault still there, and nothing else.
    const Findings found_today = look_at(today);
    std::set<Seen> allowed;
    for (const KnownFault* f : faults) {
        allowed.insert(f->seen.begin(), f->seen.end());
        bool still = false;
        if (f->shows_instead) {
            long wrong = 0, wrong_today = 0;
            for (Seen k : {Seen::colour, Seen::ink, Seen::picture, Seen::around}) {
                wrong += found.counts.count(k) ? found.counts.at(k) : 0;
                wrong_today += found_today.counts.count(k) ? found_today.counts.at(k) : 0;
            }
            still = wrong > wrong_today;
        }
        for (Seen k : f->seen) still = still || found_today.counts.count(k);
        EXPECT_TRUE(still) << context << "This known fault is mended: " << f->why
                           << ".\nFlip the row to expect it right. What it shows now:\n"
                           << found.summary();
    }
    for (const auto& [kind, n] : found_today.counts)
        EXPECT_TRUE(allowed.count(kind)) << context << "Besides its known faults:\n" << found_today.summary();
}

std::string row_name(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.terminal + "_" + program_name(info.param.stage.program) + "_" + info.param.stage.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, Matrix, testing::ValuesIn(all_rows()), row_name);

// ---- The README's table of the terminals ----

constexpr const char* table_start = "<!-- the terminal matrix's table: scripts/terminal-table makes it -->";
constexpr const char* table_end = "<!-- end of the terminal matrix's table -->";

const char* colours_name(Colours c, int tolerance) {
    switch (c) {
    case Colours::exact: return tolerance > 0 ? "24-bit, within a few steps" : "24-bit, exact";
    case Colours::nearest_256: return "256, the nearest";
    case Colours::xterm_16: return "16, the terminal's own";
    }
    return "?";
}

// Half the size, each pixel the mean of four.
screen::Image halved(const screen::Image& in) {
    screen::Image out;
    out.width = in.width / 2;
    out.height = in.height / 2;
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += in.rgb[(static_cast<std::size_t>(2 * y + dy) * static_cast<std::size_t>(in.width) +
                                       static_cast<std::size_t>(2 * x + dx)) * 3 + static_cast<std::size_t>(k)];
                out.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 3 +
                        static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

// The terminal's picture for the README: the report and the chart side by
// side, as the text area shows them, at half their size.
bool write_terminal_picture(const std::string& id, const fs::path& file) {
    const fs::path out = run_folder(id, Program::island_areas);
    const std::optional<Calibration> c = read_calibration(out / "calibration.txt");
    const std::optional<screen::Image> report = screen::read_png((out / "report.png").string());
    const std::optional<screen::Image> chart = screen::read_png((out / "chart.png").string());
    if (!c || !report || !chart) return false;
    const screen::Image a = emulators::text_area(*report, *c), b = emulators::text_area(*chart, *c);
    screen::Image both;
    const int gap = 8;
    both.width = a.width * 2 + gap;
    both.height = a.height;
    both.rgb.assign(static_cast<std::size_t>(both.width) * static_cast<std::size_t>(both.height) * 3, 0x80);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int k = 0; k < 3; ++k) {
                const std::size_t from = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 3 +
                                         static_cast<std::size_t>(k);
                const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(both.width);
                both.rgb[(row + static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(k)] = a.rgb[from];
                both.rgb[(row + static_cast<std::size_t>(a.width + gap + x)) * 3 + static_cast<std::size_t>(k)] = b.rgb[from];
            }
    return screen::write_png(file.string(), halved(both));
}

// The table, and a picture a terminal, into build/tests/terminal_matrix/readme.
std::string terminal_table() {
    std::string t = std::string(table_start) + "\n\n| terminal | graphics screen | text colours | known faults | the report and the chart |\n|---|---|---|---|---|\n";
    for (const Terminal& term : emulators::terminals()) {
        const Expectation& e = *expectation_of(term.id);
        const char* exact_by = nullptr;
        for (const TerminalExpectation& x : expectations)
            if (term.id == std::string(x.id)) exact_by = x.exact_by;
        Colours today = e.colours;
        std::string faults;
        std::set<std::string> said;
        for (const KnownFault& f : known_faults) {
            if (term.id != std::string(f.terminal)) continue;
            if (f.shows_instead) today = *f.shows_instead;
            if (said.insert(f.why).second) faults += std::string(faults.empty() ? "" : "; ") + f.why;
        }
        t += std::string("| ") + term.label + " | " + emulators::name_of(e.pixels) + " | " +
             (today == Colours::exact && exact_by ? exact_by : colours_name(today, e.tolerance)) +
             " | " + (faults.empty() ? "none" : faults) + " | ![" + term.label + "](docs/pictures/terminal/matrix-" + term.id +
             ".png) |\n";
    }
    return t + "\n" + table_end + "\n";
}

void write_readme_part() {
    const fs::path out = matrix_folder() / "readme";
    fs::create_directories(out);
    std::ofstream(out / "terminals.md") << terminal_table();
    for (const Terminal& term : emulators::terminals())
        if (!write_terminal_picture(term.id, out / ("matrix-" + std::string(term.id) + ".png")))
            std::fprintf(stderr, "terminal matrix: no picture of %s for the README\n", term.id);
}

TEST(TerminalTable, TheReadmeHoldsTheMatrixTable) {
    const std::string readme = read_whole(fs::path(DVANAST_SOURCE_DIR) / "README.md");
    const std::size_t from = readme.find(table_start), to = readme.find(table_end);
    ASSERT_NE(from, std::string::npos) << "the README has no table of the terminals";
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(readme.substr(from, to + std::string(table_end).size() + 1 - from), terminal_table())
        << "the README's table is not the matrix's: run scripts/terminal-table";
}

// ---- An Enter typed before the program takes the keyboard ----

// A shell leaves the terminal in its own settings while a program starts:
// ICRNL turns the Enter typed then into a line feed before the program
// switches to raw mode. star_shapes is started on such a terminal with
// "7" and Enter already typed; they must answer its question, and the menu
// come.
TEST(TypedAhead, AnEnterTypedBeforeTheStartIsTheEnterItWas) {
    screen::harness::PtyChild child([] {
        termios t{};
        ::tcgetattr(0, &t);
        t.c_iflag |= ICRNL;
        t.c_lflag |= ICANON | ECHO | ISIG;
        ::tcsetattr(0, TCSANOW, &t);
        // The keys are in before the program runs: a whole line is waiting.
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 10'000) != 1) return 3;
        const std::string program = std::string(DVANAST_BIN_DIR) + "/star_shapes";
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    child.type("7\r");
    const bool menu = child.wait_until([](const screen::harness::VirtualTerminal& t) { return t.shows("ESC - koniec"); }, 5000);
    EXPECT_TRUE(menu) << "no menu after the size typed ahead; the screen's first row: " << child.terminal().row_text(1);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const auto start = std::chrono::steady_clock::now();
    // DVANAST_MATRIX_AGAIN=1 judges the screenshots of the last run again, without running the terminals.
    const char* again = std::getenv("DVANAST_MATRIX_AGAIN");
    if (!again || std::string(again) != "1") run_matrix();
    write_readme_part();
    std::printf("terminal matrix: the terminals ran in %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return RUN_ALL_TESTS();
}
