// The star figures in a real terminal: the size typed at the start, the
// menu with its highlight in black on light grey, each figure of size 5 by
// its digit key (the rectangle 6 wide), a figure by Enter on a highlighted
// line, the highlight's wrap, the exit question and its answers, and the
// keys as the terminal sends them: a, F7 and Ctrl+F4 end the menu at once,
// arrows left and right, function and editing keys only redraw it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "star_shapes/menu_texts.h"
#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

const std::vector<std::string> menu(star_shapes::testing::menu_texts.begin(), star_shapes::testing::menu_texts.end());

// The menu on rows 1 to 10 with line `sel` highlighted, nothing else above row 13.
bool menu_shown(const PaneScreen& s, int sel) {
    for (int line = 1; line <= 10; ++line) {
        if (s.row(line) != menu[line - 1]) return false;
        int fg = line == sel ? 0 : 15, bg = line == sel ? 7 : 0;
        for (int x = 1; x <= static_cast<int>(menu[line - 1].size()); ++x)
            if (s.fg(x, line) != fg || s.bg(x, line) != bg) return false;
    }
    return s.row(11) == "" && s.row(12) == "";
}

// The figure on the rows from the top, the rest of the screen empty.
bool figure_shown(const PaneScreen& s, const std::vector<std::string>& rows) {
    for (int y = 1; y <= 25; ++y)
        if (s.row(y) != (y <= static_cast<int>(rows.size()) ? rows[y - 1] : "")) return false;
    return true;
}

struct Figure {
    const char* key;
    std::vector<std::string> rows;
};

TEST(StarShapesInTerminal, EveryFigureOfSizeFiveByItsDigit) {
    const Figure figures[] = {
        {"1", {"*****", "*****", "*****", "*****", "*****"}},
        {"2", {"*****", "*   *", "*   *", "*   *", "*****"}},
        {"3", {"******", "******", "******", "******", "******"}},
        {"4", {"*****", "****", "***", "**", "*"}},
        {"5", {"    *", "   **", "  ***", " ****", "*****"}},
        {"6", {"  *", " ***", "*****"}},
        {"7", {" *****", "  *****", "   *****", "    *****", "     *****"}},
        {"8",
         {"*****", "    *****", "        *****", "            *****", "                *****"}},
        {"9", {"*****", " ***", "  *", " ***", "*****"}},
    };
    TmuxRun run({.program = "star_shapes"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return s.row(1) == "Zadaj pocet hviezdiciek:" && s.cursor() == std::make_pair(26, 1);
    })) << "typing goes behind the question\n"
        << run.last().dump();
    run.type("5");
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return s.row(1) == "Zadaj pocet hviezdiciek: 5" && s.cursor() == std::make_pair(27, 1);
    })) << "the cursor behind the echo\n"
        << run.last().dump();
    run.keys({"Enter"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 1); }))
        << run.last().dump();

    for (const Figure& f : figures) {
        run.keys({f.key});
        if (std::string(f.key) == "3") {
            // The width question stands over the menu's second line, which
            // is shorter; the first line keeps its highlight.
            ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
                return s.row(2) == "Zadaj sirku obdlznika:" && s.row(1) == menu[0] &&
                       s.bg(1, 1) == 7;
            })) << run.last().dump();
            run.type("6");
            run.keys({"Enter"});
        }
        ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) { return figure_shown(s, f.rows); }))
            << "figure " << f.key << "\n"
            << run.last().dump();
        EXPECT_EQ(run.last().fg(static_cast<int>(f.rows[0].find('*')) + 1, 1), 15)
            << "white stars, figure " << f.key;
        run.keys({"Enter"});
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 1); }))
            << "the menu after figure " << f.key << "\n"
            << run.last().dump();
    }
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) { return menu_shown(s, 1); }))
        << run.last().dump();
    const PaneScreen shown = run.last();
    run.keys({"A"}); // a capital A at the menu ends at once, without the question
    expect_clean_end(run, 0, &shown);
}

TEST(StarShapesInTerminal, HighlightMovesAndWrapsAndTheQuestionEndsTheProgram) {
    const std::string question = "Chces naozaj skoncit? Stlac a";
    TmuxRun run({.program = "star_shapes"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return s.row(1) == "Zadaj pocet hviezdiciek:";
    })) << run.last().dump();
    run.type("4");
    run.keys({"Enter"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 1); }))
        << run.last().dump();

    run.keys({"Down"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 2); }))
        << run.last().dump();
    run.keys({"Enter"}); // the hollow square of size 4
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return figure_shown(s, {"****", "*  *", "*  *", "****"});
    })) << run.last().dump();
    run.keys({"Enter"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 2); }))
        << run.last().dump();

    run.keys({"Up"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 1); }))
        << run.last().dump();
    run.keys({"Up"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 10); }))
        << "up on line 1 wraps\n"
        << run.last().dump();
    run.keys({"Enter"});
    ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) { return s.row(13) == question; }))
        << run.last().dump();
    run.keys({"x"}); // not a: back to the menu, still on line 10
    ASSERT_TRUE(run.wait_for([&](const PaneScreen& s) {
        return menu_shown(s, 10) && s.row(13) == "";
    })) << run.last().dump();
    run.keys({"Down"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return menu_shown(s, 1); }))
        << "down on line 10 wraps\n"
        << run.last().dump();

    run.keys({"Escape"});
    ASSERT_TRUE(run.wait_for_steady([&](const PaneScreen& s) { return s.row(13) == question; }))
        << run.last().dump();
    PaneScreen asked = run.last();
    EXPECT_EQ(asked.fg(1, 13), 15);
    EXPECT_EQ(asked.row(1), menu[0]);
    run.keys({"a"});
    expect_clean_end(run, 0, &asked);
}

// Started with size 5, at the menu.
void start_at_menu(TmuxRun& run) {
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return s.row(1) == "Zadaj pocet hviezdiciek:";
    })) << run.last().dump();
    run.type("5\r");
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) { return menu_shown(s, 1); }))
        << run.last().dump();
}

TEST(StarShapesInTerminal, KeysThatEndTheMenuAtOnce) {
    // a and A, and the keys whose second code is 97 or 65, as the terminal sends them.
    for (const char* key : {"a", "F7", "C-F4"}) {
        SCOPED_TRACE(key);
        TmuxRun run({.program = "star_shapes"});
        ASSERT_NO_FATAL_FAILURE(start_at_menu(run));
        const PaneScreen menu_screen = run.last();
        run.keys({key});
        expect_clean_end(run, 0, &menu_screen);
    }
}

TEST(StarShapesInTerminal, OtherKeysOnlyRedrawTheMenu) {
    TmuxRun run({.program = "star_shapes"});
    ASSERT_NO_FATAL_FAILURE(start_at_menu(run));
    run.keys({"Left", "Right", "0", "Tab", "b", "C-c", "F1", "Home", "PageDown", "DC", "Down"});
    ASSERT_TRUE(run.wait_for_steady([](const PaneScreen& s) { return menu_shown(s, 2); }))
        << run.last().dump();
    const PaneScreen menu_screen = run.last();
    run.keys({"a"});
    expect_clean_end(run, 0, &menu_screen);
}

} // namespace
} // namespace terminal_test
