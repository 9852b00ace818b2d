// Ctrl+Break in a real terminal: Ctrl+\ pressed while each of the ten
// programs runs or waits ends it with "^C" at the cursor and exit status
// 255, the picture left standing, the terminal's settings as before and the
// cursor visible. A terminate or hang-up signal puts the terminal back too.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

using Check = std::function<bool(const PaneScreen&)>;

bool any_row(const PaneScreen& s, const std::function<bool(const std::string&)>& holds) {
    for (int y = 1; y <= 25; ++y)
        if (holds(s.row(y))) return true;
    return false;
}

Check row_is(int row, std::string text) {
    return [=](const PaneScreen& s) { return s.row(row) == text; };
}

Check row_contains(std::string text) {
    return [=](const PaneScreen& s) {
        return any_row(s, [&](const std::string& r) { return r.find(text) != std::string::npos; });
    };
}

// The text on the screen's 25 rows read as one line, as the terminal wraps
// it: a "^C" whose "^" takes a row's last cell ends on the next row.
Check wrapped_contains(std::string text) {
    return [=](const PaneScreen& s) {
        std::string all;
        for (int y = 1; y <= 25; ++y) {
            std::string r = s.row(y);
            r.resize(80, ' ');
            all += r;
        }
        return all.find(text) != std::string::npos;
    };
}

struct BreakCase {
    const char* name;
    Start start;
    std::string typed; // typed at the size question of star_shapes, before `ready`
    Check ready;       // the moment to press Ctrl+Break
    Check after;       // the screen once the program ended, "^C" included
};

// The map's frame still shown: its sides, brown blanks on the second row.
bool frame_shown(const PaneScreen& s) {
    return s.at(1, 2).written && s.fill(1, 2) == 6 && s.at(42, 2).written && s.fill(42, 2) == 6;
}

TEST(CtrlBreakInTerminal, EndsEveryProgramWithCaretCAndStatus255) {
    const BreakCase cases[] = {
        {"island_areas while an island is revealed",
         {.program = "island_areas"},
         "",
         [](const PaneScreen& s) { return s.at(21, 2).glyph == "1" && s.fg(21, 2) == 2; },
         [](const PaneScreen& s) {
             return frame_shown(s) && row_contains("^C")(s) && s.row(22) == "";
         }},
        {"lake_areas while land is revealed",
         {.program = "lake_areas"},
         "",
         [](const PaneScreen& s) { return s.at(21, 2).glyph == "1" && s.fg(21, 2) == 1; },
         [](const PaneScreen& s) {
             return frame_shown(s) && row_contains("^C")(s) && s.row(22) == "";
         }},
        {"film_fees at its key wait",
         {.program = "film_fees", .files = {sample("filmy.txt"), sample("kodovanie.txt")}},
         "",
         row_is(19, "5725.8"),
         [](const PaneScreen& s) {
             return s.row(19) == "5725.8^C" && s.row(14) == "Honore Eda Vlkolinskeho za filmy:";
         }},
        {"film_counts at its key wait",
         {.program = "film_counts", .files = {sample("nfilmov.txt")}},
         "",
         row_is(17, "4"),
         [](const PaneScreen& s) {
             return s.row(17) == "4^C" && s.row(12) == "Filmy Eda Vlkolinskeho:";
         }},
        {"star_shapes at the size question",
         {.program = "star_shapes"},
         "12",
         row_is(1, "Zadaj pocet hviezdiciek: 12"),
         row_is(1, "Zadaj pocet hviezdiciek: 12^C")},
        {"star_shapes at the menu",
         {.program = "star_shapes"},
         "5\r",
         row_is(10, "ESC - koniec"),
         // The cursor stood below the highlighted first line.
         [](const PaneScreen& s) {
             return s.row(1) == "1 - stvorec" && s.row(2) == "^C- prazdny_stvorec";
         }},
        {"triple_dice during a throw",
         {.program = "triple_dice"},
         "",
         row_is(7, "    Vyhrana suma: 1000"),
         [](const PaneScreen& s) {
             return s.row(7) == "    Vyhrana suma: 1000^C" &&
                    s.text(28, 11, 5) == "\u250c\u2500\u2500\u2500\u2510";
         }},
        {"star_wave during a pause",
         {.program = "star_wave"},
         "",
         [](const PaneScreen& s) { return s.at(52, 4).glyph == "*"; },
         [](const PaneScreen& s) {
             return s.at(40, 1).glyph == "*" &&
                    any_row(s, [](const std::string& r) { return r == "^C"; });
         }},
        {"line_sketch at its key wait",
         {.program = "line_sketch"},
         "",
         [](const PaneScreen& s) { return s.at(30, 10).glyph == "\u263b"; },
         [](const PaneScreen& s) { return s.text(30, 10, 2) == "^C"; }},
        {"star_quadrants among its stars",
         {.program = "star_quadrants"},
         "",
         [](const PaneScreen& s) { return s.row(13) == std::string(80, '*'); },
         [](const PaneScreen& s) {
             // A position on the cross gets no star, but the cursor goes
             // there all the same, so "^C" may stand on the cross itself.
             // A star's place on row 25 leaves the cursor there, and the
             // line end after "^C" then scrolls the whole picture up (two
             // rows when the "^" takes the bottom-right cell). A star in
             // the last column of another row wraps the "C" to the next.
             for (int row : {13, 12, 11}) {
                 std::string cross = s.row(row);
                 if (const auto at = cross.find("^C"); at != std::string::npos) cross.replace(at, 2, "**");
                 if (cross == std::string(80, '*')) return wrapped_contains("^C")(s) && (row == 13 || s.row(25) == "");
             }
             return false;
         }},
        {"star_frame among its stars",
         {.program = "star_frame"},
         "",
         [](const PaneScreen& s) { return s.row(24) == " " + std::string(78, '*'); },
         [](const PaneScreen& s) {
             return row_contains("^C")(s) && s.row(2) == " " + std::string(78, '*');
         }},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(c.start);
        if (!c.typed.empty()) {
            ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
                return s.row(1) == "Zadaj pocet hviezdiciek:";
            })) << run.last().dump();
            run.type(c.typed);
        }
        ASSERT_TRUE(run.wait_for(c.ready)) << run.last().dump();
        run.keys({"C-\\"});
        expect_clean_end(run, 255);
        EXPECT_TRUE(c.after(run.screen())) << run.last().dump();
    }
}

TEST(SignalsInTerminal, TerminateAndHangUpPutTheTerminalBack) {
    // As a person's kill, or the hang-up that a closing terminal sends.
    const struct {
        int signal, status;
    } cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        TmuxRun run({.program = "star_wave"});
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(52, 4).glyph == "*"; }))
            << run.last().dump();
        int pid = run.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal), 0);
        expect_clean_end(run, c.status);
        EXPECT_EQ(run.screen().at(40, 1).glyph, "*") << "the wave stays on the screen";
    }
}

} // namespace
} // namespace terminal_test
