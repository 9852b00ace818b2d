// A terminal smaller than 80x25 in real use: the program shows a notice of
// the size it needs in place of a cut picture, goes on when the terminal is
// made large enough, and shows the notice again when it is made too small.
#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

bool notice_shown(const PaneScreen& s, const std::string& size) {
    const std::string slovak = "Terminal je prilis maly: treba 80x25, teraz " + size + ".";
    const std::string english = "The terminal is too small: 80x25 needed, now " + size + ".";
    for (int y = 1; y < s.rows(); ++y) {
        std::string row = s.row(y);
        if (row.find_first_not_of(' ') == std::string::npos) continue;
        std::string next = s.row(y + 1);
        return row.substr(row.find_first_not_of(' ')) == slovak &&
               next.substr(next.find_first_not_of(' ')) == english;
    }
    return false;
}

TEST(SmallTerminal, NoticeUntilTheTerminalIsLargeEnough) {
    TmuxRun run({.program = "star_shapes", .rows = 20, .columns = 60});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return notice_shown(s, "60x20"); }))
        << run.last().dump();

    run.resize(80, 30);
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return s.row(1) == "Zadaj pocet hviezdiciek:";
    })) << run.last().dump();
    run.type("3\r");
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.row(10) == "ESC - koniec"; }))
        << run.last().dump();

    // Too small again while the menu waits, then large enough: the menu is
    // back whole, the highlight on its first line.
    run.resize(79, 30);
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return notice_shown(s, "79x30"); }))
        << run.last().dump();
    run.resize(80, 30);
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) {
        return s.row(1) == "1 - stvorec" && s.bg(1, 1) == 7 && s.row(10) == "ESC - koniec" &&
               s.row(11) == "";
    })) << run.last().dump();
    const PaneScreen menu = run.last();
    run.keys({"a"});
    expect_clean_end(run, 0, &menu);
}

} // namespace
} // namespace terminal_test
