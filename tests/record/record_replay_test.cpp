// A live run recorded and replayed: each built program runs on a
// pseudo-terminal (or in a pipe) with DVANAST_RECORD, is typed at as a
// person would, Ctrl+Break included, and ends; its script then replays in
// a folder of the same files with DVANAST_KEYS, and the replay must end
// with the same status, on the same screen (every cell, its glyph and
// colours, as the terminal showed it) and with the same files written
// (film_fees' scrambled letters come from the clock). An ending signal
// leaves the recording whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/test_scratch_folder.h"
#include "screen/scripted/script.h"
#include "screen/testing/snapshot_screen.h"
#include "screen/testing/vterm_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using common::testing::ScratchFolder;
using screen::harness::ChildEnd;
using screen::harness::PtyChild;
using screen::harness::VirtualTerminal;
using test_support::files_in;

using Seen = std::function<bool(const VirtualTerminal&)>;

// The text is copied into the closure, because the predicate is kept in a table of steps and
// called long after this argument is gone.
Seen shows(std::string text) {
    return [text](const VirtualTerminal& t) { return t.shows(text); };
}
Seen cell_is(int x, int y, char32_t ch) {
    return [=](const VirtualTerminal& t) { return t.cell(x, y).ch == ch; };
}
// At least n of star_frame's stars inside its frame.
Seen stars_inside(int n) {
    // Counted anew at each look, over columns 3 to 78 and rows 3 to 23. The test is "at least",
    // since more stars may have landed between two looks.
    return [n](const VirtualTerminal& t) {
        int stars = 0;
        for (int y = 3; y <= 23; ++y)
            for (int x = 3; x <= 78; ++x) stars += t.cell(x, y).ch == U'*';
        return stars >= n;
    };
}

// Once the terminal shows `ready`, these keys are typed.
struct Step {
    Seen ready;
    std::string typed;
};

const std::string ctrl_break = "\x1c"; // Ctrl+\, the terminal's Ctrl+Break
// What a terminal sends for the arrows. In a recording each becomes two codes, a zero and a
// letter: up is 0 then H, right is 0 then M.
const std::string up = "\x1b[A", down = "\x1b[B", left = "\x1b[D", right = "\x1b[C";

// A folder holding the sample files that `program` reads.
void put_samples(const ScratchFolder& folder, const std::vector<std::string>& files) {
    // copy_file throws when the target exists or the sample is missing, so the folder must not
    // hold these names yet.
    for (const std::string& name : files) fs::copy_file(fs::path(DVANAST_SOURCE_DIR) / "sample" / name, folder.path() / name);
}

// The folder's entries but the script and the replay's snapshots.
std::map<std::string, std::string> written(const fs::path& folder) {
    // Erasing a name that is not there does nothing, so the same function serves the live folder,
    // which gets no snapshots, and the replay's.
    auto files = files_in(folder);
    files.erase("run.keys");
    files.erase("dump");
    return files;
}

// What the replay left, held as values, so a caller can compare it after the replay's folder
// object is gone. The screen is none when there was no final snapshot.
struct Replay {
    ChildEnd end;
    std::optional<screen::TextScreen> screen;
    std::map<std::string, std::string> files;
};

// The recording in `live` replayed in a fresh folder of the same files.
Replay replay(const std::string& program, const ScratchFolder& live, const std::vector<std::string>& files) {
    ScratchFolder again("dvanast-replay");
    // The files come from the samples again and not from the live folder, where the first run may
    // have rewritten them; the replay has to start from what the live run started from.
    put_samples(again, files);
    fs::copy_file(live.path() / "run.keys", again.path() / "run.keys");
    test_support::Spawn spawn = test_support::program_in(program, again.path());
    // These must come after the entries of program_in, which remove the same two variables: the
    // child applies the list in order, so the last entry for a name wins.
    spawn.environment.insert(spawn.environment.end(), {{"DVANAST_KEYS", "run.keys"}, {"DVANAST_DUMP", "dump"}});
    // The input stays at Spawn's default, /dev/null, so the keys can come only from the script.
    // run_to_end returns only once the end is known, which is why end() can be dereferenced below.
    test_support::ChildProcess run = test_support::run_to_end(spawn);
    return {*run.end(), screen::testing::snapshot_screen(again.path() / "dump", "final"), written(again.path())};
}

// Prepares a recorded run but does not start it: the caller still chooses a terminal or an input
// stream.
test_support::Spawn live_run(const std::string& program, const ScratchFolder& folder) {
    test_support::Spawn spawn = test_support::program_in(program, folder.path());
    // The name run.keys is relative and lands in the folder, because the child changes into it
    // before it runs. The terminal variables are set or removed here so that the result does not
    // depend on where the suite was started.
    spawn.environment.insert(spawn.environment.end(), {{"DVANAST_RECORD", "run.keys"},
                                                       {"TERM", "xterm-256color"},
                                                       {"COLORTERM", "truecolor"},
                                                       {"TMUX", std::nullopt},
                                                       {"DISPLAY", std::nullopt},
                                                       {"WAYLAND_DISPLAY", std::nullopt}});
    return spawn;
}

TEST(RecordAndReplay, ALiveRunInATerminalReplaysToTheSameScreenStatusAndFiles) {
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> files;
        std::vector<Step> steps;
        // Expected of the live run and of its replay alike.
        ChildEnd end;
    };
    // The awaited screens follow from the keys. In triple_dice the count falls from 3 to 1 after
    // the arrow, one key press of two codes. In line_sketch two up and three right lead from (30,
    // 10) to (33, 8); three down and one left give (32, 11), and the typed H, the arrow's second
    // code, goes one up to (32, 10).
    const std::vector<Case> cases = {
        {"triple_dice: a key in five throws, then Enter",
         "triple_dice", {},
         {{shows("Pocet pokusov: 5"), "a"}, {shows("Pocet pokusov: 4"), "b"}, {shows("Pocet pokusov: 3"), up},
          {shows("Pocet pokusov: 1"), "c"}, {shows("Pocet pokusov: 0"), "ok\r"}},
         {true, 0}},
        {"line_sketch: a walk with the arrows, then Esc",
         "line_sketch", {},
         {{cell_is(30, 10, U'\u263B'), up + up + right + right + right},
          {cell_is(33, 8, U'\u263B'), down + down + down + left + "H"}, {cell_is(32, 10, U'\u263B'), "\x1b"}},
         {true, 0}},
        {"star_frame: stars landing, then Ctrl+Break",
         "star_frame", {},
         {{stars_inside(4), ctrl_break}},
         {true, 255}},
        {"star_shapes: a size, the menu, a rectangle, its width, then a to end",
         "star_shapes", {},
         {{shows("Zadaj pocet hviezdiciek: "), "7\r"}, {shows("ESC - koniec"), down + down + "\r"},
          {shows("Zadaj sirku obdlznika: "), "12\r"}, {shows("************"), "more\r"}, {shows("ESC - koniec"), "a"}},
         {true, 0}},
        {"star_shapes: Ctrl+Break in the typed size",
         "star_shapes", {}, {{shows("Zadaj pocet hviezdiciek: "), "12"}, {shows("Zadaj pocet hviezdiciek: 12"), ctrl_break}},
         {true, 255}},
        {"film_fees: the table, a key, the files scrambled by the clock",
         "film_fees", {"filmy.txt", "kodovanie.txt"}, {{shows("5725.8"), "x"}}, {true, 0}},
    };
    for (const Case& c : cases) {
        ScratchFolder live("dvanast-record");
        put_samples(live, c.files);
        test_support::Spawn spawn = live_run(c.program, live);
        spawn.terminal = test_support::TerminalSize{30, 80};
        PtyChild child(spawn);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Typing waits for the screen, so each key meets the state it is meant for. A failed
            // ASSERT leaves the whole test, the remaining cases included.
            ASSERT_TRUE(child.wait_until(c.steps[i].ready, 30000)) << c.what << ": step " << i;
            child.type(c.steps[i].typed);
        }
        const std::optional<ChildEnd> end = child.wait_end(30000);
        ASSERT_TRUE(end) << c.what;
        EXPECT_EQ(*end, c.end) << c.what;

        // Only after the live run has ended, since the replay copies the script and needs all of
        // it.
        const Replay again = replay(c.program, live, c.files);
        EXPECT_EQ(again.end, c.end) << c.what << "\n" << test_support::read_file(live.path() / "run.keys");
        ASSERT_TRUE(again.screen) << c.what << ": no final snapshot";
        EXPECT_EQ(child.terminal().differences(*again.screen), "") << c.what << "\n"
                                                                  << test_support::read_file(live.path() / "run.keys");
        // Both names and contents are compared, so a leftover temporary file on either side fails
        // here too.
        EXPECT_EQ(written(live.path()), again.files) << c.what << ": the files, and no new file left beside the script";
    }
}

// The pipe prints the screen at its end: each row without its trailing
// blanks, the empty rows below the last one left out.
std::string printed(const screen::TextScreen& text) {
    std::vector<std::string> rows;
    for (int y = 1; y <= screen::TextScreen::rows; ++y) {
        std::string row;
        // A cell with code 0 counts as a blank, so it is trimmed at the end of a row like a space.
        for (char c : text.row_codes(y)) row += c == 0 ? ' ' : c;
        // For a row of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased. For "ab  " it gives 1, and erasing starts at 2.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // Empty rows between others stay: "a", "", "b", "" becomes "a\n\nb\n", and an empty screen
    // prints nothing.
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}

TEST(RecordAndReplay, APipedRunReplaysToTheScreenItPrinted) {
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> files;
        std::string input;
        ChildEnd end;
    };
    // Status 124 marks a run whose keys ran out: in the last case the live run meets the end of
    // its input, and the replay the end of its script.
    const std::vector<Case> cases = {
        {"star_shapes: a size, the hourglass, back to the menu, a", "star_shapes", {}, "5\r9\ra", {true, 0}},
        {"film_fees: the table and a key", "film_fees", {"filmy.txt", "kodovanie.txt"}, "x", {true, 0}},
        {"star_shapes: the input ends while a figure waits", "star_shapes", {}, "6\r\r", {true, 124}},
    };
    for (const Case& c : cases) {
        ScratchFolder live("dvanast-record");
        put_samples(live, c.files);
        test_support::Spawn spawn = live_run(c.program, live);
        // All keys lie ready before the start, followed by the end of the file, so no step has to
        // wait for a screen as on the terminal.
        spawn.input = test_support::Stream::bytes(c.input);
        spawn.environment.emplace_back("LANG", "C");
        const test_support::ChildProcess run = test_support::run_to_end(spawn);
        EXPECT_EQ(*run.end(), c.end) << c.what << ": " << run.err();

        const Replay again = replay(c.program, live, c.files);
        EXPECT_EQ(again.end, c.end) << c.what << "\n" << test_support::read_file(live.path() / "run.keys");
        ASSERT_TRUE(again.screen) << c.what << ": no final snapshot";
        EXPECT_EQ(run.out(), printed(*again.screen)) << c.what;
        EXPECT_EQ(written(live.path()), again.files) << c.what;
    }
}

TEST(RecordAndReplay, ARecordingThatCannotBeMadeOrWrittenIsTold) {
    struct Case {
        const char* what;
        bool folder_there;    // a folder in the script's place
        rlim_t file_size;     // the largest file the run may write
        ChildEnd end;
        const char* message;
    };
    // The first case fails before the run, the second when the script is written. There the
    // program must exit by itself with the error's number; the default action of the signal that a
    // file-size limit raises would give an end with exited false.
    const std::vector<Case> cases = {
        {"a folder at the name: the program does not start", true, RLIM_INFINITY, {true, 2},
         "star_shapes: cannot record the run into run.keys: Is a directory\n"},
        {"a file too large for the run: its system's code", false, 100, {true, EFBIG},
         "star_shapes: the recording run.keys not written: File too large\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder live("dvanast-record");
        if (c.folder_there) fs::create_directory(live.path() / "run.keys");
        else live.put("run.keys", "old");
        test_support::Spawn spawn = live_run("star_shapes", live);
        spawn.input = test_support::Stream::bytes("5\r9\ra");
        spawn.limits.file_size = c.file_size;
        const test_support::ChildProcess run = test_support::run_to_end(spawn);
        EXPECT_EQ(*run.end(), c.end) << c.what;
        EXPECT_EQ(run.err(), c.message) << c.what;
        // files_in is used directly, because written() would leave out run.keys, the very entry in
        // question.
        EXPECT_EQ(files_in(live.path()), (std::map<std::string, std::string>{{"run.keys", c.folder_there ? "<folder>" : "old"}}))
            << c.what << ": the previous file stays, and no new one";
    }
}

TEST(RecordAndReplay, ADeviceAtTheNameGetsTheScriptAtTheEnd) {
    ScratchFolder live("dvanast-record");
    test_support::Spawn spawn = live_run("star_shapes", live);
    // Added after the run.keys entry of live_run, so this value wins. The child's standard error
    // is a captured pipe, and the script is read back from err().
    spawn.environment.emplace_back("DVANAST_RECORD", "/dev/stderr");
    spawn.input = test_support::Stream::bytes("5\r9\ra");
    const test_support::ChildProcess run = test_support::run_to_end(spawn);
    EXPECT_EQ(*run.end(), (ChildEnd{true, 0}));
    const std::string script = run.err();
    EXPECT_TRUE(script.starts_with("# star_shapes, a live run recorded") && script.ends_with("ended with status 0\n")) << script;
    // The codes are joined before comparing, so it does not matter how the script divides the keys
    // into events.
    std::string keys;
    for (const screen::ScriptEvent& e : screen::parse_script(script).events) keys += e.codes;
    EXPECT_EQ(keys, "5\r9\ra");
    EXPECT_EQ(files_in(live.path()).size(), 0u) << "nothing made in the folder";
}

TEST(RecordAndReplay, ARunEndedByASignalLeavesItsRecordingWhole) {
    for (int signal : {SIGTERM, SIGHUP}) {
        ScratchFolder live("dvanast-record");
        test_support::Spawn spawn = live_run("line_sketch", live);
        spawn.terminal = test_support::TerminalSize{30, 80};
        PtyChild child(spawn);
        ASSERT_TRUE(child.wait_until(cell_is(30, 10, U'\u263B')));
        child.type(up + right);
        // The signal may go only when both keys have taken effect, from (30, 10) to (31, 9); sent
        // earlier, it could end the run before they are recorded.
        ASSERT_TRUE(child.wait_until(cell_is(31, 9, U'\u263B')));
        child.send_signal(signal);
        // The program has to catch the signal and exit with a status, 143 for SIGTERM (15) and 129
        // for SIGHUP (1), not be ended by it.
        EXPECT_EQ(child.wait_end(), (ChildEnd{true, 128 + signal}));
        // The keys up to the end, in a script that reads whole; the replay
        // runs out of them where the run was ended.
        EXPECT_EQ(written(live.path()).size(), 0u) << "no new file left beside the script";
        const std::string script = test_support::read_file(live.path() / "run.keys");
        std::string keys;
        for (const screen::ScriptEvent& e : screen::parse_script(script).events) keys += e.codes;
        // The length is given because the text starts with a zero, where a plain C string would
        // end.
        EXPECT_EQ(keys, std::string("\0H\0M", 4)) << script;
        const Replay again = replay("line_sketch", live, {});
        // The script gives the replay keys but no signal, so its status differs from the live
        // run's while the screen must still be the same.
        EXPECT_EQ(again.end, (ChildEnd{true, 124}));
        ASSERT_TRUE(again.screen);
        EXPECT_EQ(child.terminal().differences(*again.screen), "") << script;
    }
}

} // namespace
