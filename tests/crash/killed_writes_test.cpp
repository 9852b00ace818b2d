// Runs killed while they write: end_masker copying a source of tens of
// megabytes, film_fees scrambling a film file of a million lines. Each is
// ended by kill -9, by Ctrl+Break (SIGINT), or by a burst of SIGTERMs or
// SIGHUPs sent back to back (as `timeout` sends two, and a hang-up often
// comes twice) at many points of its writing, picked by how far its new
// file has grown, and afterwards every file it writes is the previous one
// byte for byte or the complete new one, never anything else. Only kill -9
// may leave a new file behind (nothing can remove it), named so that a
// person sees whose it is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/test_scratch_folder.h"
#include "tests/crash/crash_run.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using crash::Outcome;

// A point of a run at which it is ended.
struct KillPoint {
    int signal;
    int times;       // sent that many times back to back
    double fraction; // of the new file's complete size, watched before the signal; 0: at the start
};

std::vector<KillPoint> kill_points() {
    std::vector<KillPoint> points;
    for (auto [signal, times] : {std::pair{SIGKILL, 1}, {SIGINT, 1}, {SIGTERM, 3}, {SIGHUP, 2}}) {
        points.push_back({signal, times, 0});
        for (int i = 1; i <= 9; ++i) points.push_back({signal, times, i / 10.0});
        points.push_back({signal, times, 1}); // written to its end: its sync and rename are under way
    }
    return points;
}

// Stops the program and waits until it is held (or gone); true when the
// new file of `name` is there then, unfinished.
bool held_while_unfinished(test_support::ChildProcess& run, const fs::path& folder, const std::string& name) {
    run.signal(SIGSTOP);
    const std::string stat = "/proc/" + std::to_string(run.pid()) + "/stat";
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        std::ifstream in(stat);
        std::string pid, command, state;
        in >> pid >> command >> state; // a program's name holds no blank
        if (state != "R" && state != "S" && state != "D") break;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(100us);
    }
    return !crash::new_files_of(folder, name).empty();
}

// Waits until the new file of `name` holds `bytes`, the program has ended,
// or a minute has gone by.
void wait_for_growth(test_support::ChildProcess& run, const fs::path& folder, const std::string& name, std::uintmax_t bytes) {
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!run.ended() && std::chrono::steady_clock::now() < deadline) {
        if (crash::written_size(folder, name) >= bytes) return;
        std::this_thread::sleep_for(100us);
    }
}

// Built with AddressSanitizer, the programs run ten times slower: a tenth
// of the data still takes them as long to write.
int scaled(int n) { return test_support::sanitized_build ? n / 10 : n; }

std::string signal_name(const KillPoint& point) {
    std::string name = point.signal == SIGKILL  ? "kill -9"
                       : point.signal == SIGINT ? "Ctrl+Break"
                                                : sigabbrev_np(point.signal);
    return point.times > 1 ? std::to_string(point.times) + " x " + name : name;
}

// How a run ended by `signal` ends: Ctrl+Break with 255; an ending signal
// after the new files are removed, as the signal itself (a text tool) or
// with 128 + the signal (a screen program, once its terminal is back).
enum class Ending { as_the_signal, with_128_plus };

int status_after(int signal, Ending ending) {
    if (signal == SIGKILL) return 1000 + SIGKILL;
    if (signal == SIGINT) return 255;
    return ending == Ending::as_the_signal ? 1000 + signal : 128 + signal;
}

// One output of a program: its name, what it held before the run (far
// smaller than the new one, whose growth is watched), and what the
// complete new one is.
struct Output {
    std::string name;
    std::string previous;
    std::function<bool(const std::string&)> is_complete;
    std::uintmax_t complete_size;
};

// Runs the program once for every kill point, watching the new file of
// `watched`; after each run, checks every output and the new files left.
// With `break_at_once`, a Ctrl+Break ends the run on the spot, as the
// other signals do; else the program acts on it later, and its files may
// be complete.
void kill_at_every_point(const std::string& program, const std::string& input, const fs::path& folder,
                         const std::vector<Output>& outputs, const Output& watched, bool break_at_once,
                         Ending ending) {
    int signalled_midway = 0;
    for (const KillPoint& point : kill_points()) {
        std::string what = signal_name(point) + " at " +
                           std::to_string(static_cast<int>(point.fraction * 100)) + "% of " + watched.name;
        for (const Output& o : outputs) {
            for (const auto& left : crash::new_files_of(folder, o.name)) fs::remove(left);
            fs::remove(folder / o.name);
            std::ofstream(folder / o.name, std::ios::binary) << o.previous;
        }
        test_support::ChildProcess run(crash::piped(program, folder, input));
        if (point.fraction > 0)
            wait_for_growth(run, folder, watched.name,
                            static_cast<std::uintmax_t>(point.fraction * static_cast<double>(watched.complete_size)));
        // Held still while it is looked at, the program shows whether its new
        // file was still unfinished when the signals came: they follow the
        // continue at once, the burst back to back.
        bool unfinished = !run.ended() && held_while_unfinished(run, folder, watched.name);
        run.signal(SIGCONT);
        for (int i = 0; i < point.times; ++i) run.signal(point.signal);
        int status = run.wait().code();
        bool midway = unfinished && point.fraction > 0 && point.fraction < 1;
        if (midway) ++signalled_midway;

        int expected = status_after(point.signal, ending);
        // At the start, before the program handles its signals, and at its
        // very end, once it has put the handling back, the signal ends it as
        // it ends any process.
        bool unhandled = (point.fraction == 0 || point.fraction == 1) && status == 1000 + point.signal;
        EXPECT_TRUE(status == expected || status == 0 || unhandled) << what << ": status " << status;
        for (const Output& o : outputs) {
            Outcome outcome = crash::outcome_of(folder / o.name, o.previous, o.is_complete);
            EXPECT_NE(outcome, Outcome::other) << what << ": " << o.name << " is neither the previous file nor the new one";
            // Ended midway through its writing, the file is still the previous one.
            if (midway && &o == &watched && (point.signal != SIGINT || break_at_once)) {
                EXPECT_EQ(outcome, Outcome::previous) << what << ": " << o.name;
            }
            auto left = crash::new_files_of(folder, o.name);
            if (point.signal == SIGKILL) EXPECT_LE(left.size(), 1u) << what << ": " << o.name;
            else EXPECT_TRUE(left.empty()) << what << ": a new file of " << o.name << " is left";
        }
    }
    // The points fall inside the writing, or the test shows nothing.
    EXPECT_GE(signalled_midway, 10) << "too few runs were ended while they wrote " << watched.name;
}

TEST(KilledWrites, EndMaskerCopyingTensOfMegabytes) {
    common::testing::ScratchFolder folder("dvanast-crash");
    std::string source, copy, previous;
    for (int i = 0; i < scaled(500000); ++i) {
        std::string n = std::to_string(i);
        source += "line " + n + ": the end, a friend sends the legend\r\n";
        copy += "line " + n + ": the ***, a fri*** s***s the leg***\r\n";
    }
    for (int i = 0; i < scaled(20000); ++i) previous += "stara kopia " + std::to_string(i) + "\r\n";
    folder.put("pr6.txt", source);
    std::vector<Output> outputs = {
        {"kopia.txt", previous, [&](const std::string& bytes) { return bytes == copy; }, copy.size()}};
    kill_at_every_point("end_masker", "", folder.path(), outputs, outputs[0], true, Ending::as_the_signal);
    EXPECT_EQ(test_support::read_file(folder.path() / "pr6.txt"), source);
}

// film_fees runs in its pipe mode (standard input a file): Enter answers its
// key wait, and the scrambling begins. The film file holds one record and
// half a million lines after it; the key puts one letter in front of each
// line. A Ctrl+Break during the scrambling is acted on at the program's next
// screen output or its end, so such a run may write both files whole.
TEST(KilledWrites, FilmFeesScramblingHalfAMillionLines) {
    common::testing::ScratchFolder folder("dvanast-crash");
    const int lines = scaled(500000);
    std::string films = "Film;Edo;1 2 3\r\n", key, scrambled, descrambled;
    for (int i = 1; i <= lines; ++i) films += "riadok " + std::to_string(i) + "\r\n";
    // One group of one entry for each line, the marks taking turns; a last
    // entry of a new mark ends the last group.
    for (int i = 0; i <= lines; ++i) key += i % 2 == 0 ? "1 1\r\n" : "1 2\r\n";
    {
        // The complete new files: each of the first `lines` lines, with any letter in front.
        std::string line = "Film;Edo;1 2 3";
        descrambled = line + "\r\n";
        scrambled = "@" + line + "\r\n";
        for (int i = 1; i < lines; ++i) {
            line = "riadok " + std::to_string(i);
            descrambled += line + "\r\n";
            scrambled += "@" + line + "\r\n";
        }
    }
    folder.put("filmy.txt", films);
    folder.put("kodovanie.txt", key);
    Output kfilmy{"kfilmy.txt", "xstare\r\n",
                  [&](const std::string& bytes) { return test_support::matches_with_letters(scrambled, bytes); },
                  scrambled.size()};
    Output filmy1{"filmy1.txt", "stare\r\n", [&](const std::string& bytes) { return bytes == descrambled; },
                  descrambled.size()};
    std::vector<Output> outputs = {kfilmy, filmy1};
    kill_at_every_point("film_fees", "\n", folder.path(), outputs, outputs[0], false, Ending::with_128_plus);
    kill_at_every_point("film_fees", "\n", folder.path(), outputs, outputs[1], false, Ending::with_128_plus);
}

} // namespace
