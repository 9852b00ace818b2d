// Whole runs of star_shapes on a scripted keyboard: the size question, the
// highlight and its wrap, the digit keys and Enter, the exit question and
// its answers, and the wait for Enter after a figure. Each case is checked
// as a person sees the screen at the end: the text of every row, where the
// cursor stands, and the colours of every cell (the highlight black on light
// grey over the text of its line only, everything else white on black).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "star_shapes/shape_menu.h"
#include "star_shapes/menu_texts.h"
#include "star_shapes/shape_test_screen.h"

namespace star_shapes {
namespace {

using testing::gap;
using testing::stars;
using Rows = std::vector<std::string>;

using testing::menu_texts;

Rows menu() { return Rows(menu_texts.begin(), menu_texts.end()); }

Rows question() {
    Rows r = menu();
    r.insert(r.end(), {"", "", "Chces naozaj skoncit? Stlac a"});
    return r;
}

Rows menu_with_row(int y, const std::string& text) {
    Rows r = menu();
    r[static_cast<std::size_t>(y - 1)] = text;
    return r;
}

Rows block(int n, int k) { return Rows(static_cast<std::size_t>(n), stars(k)); }

Rows plus(Rows r, const std::string& row) {
    r.push_back(row);
    return r;
}

struct MenuCase {
    const char* name;
    std::string keys;  // the whole key script after the start colours
    int status;        // 124: the run stopped waiting for a key it never got
    Rows rows;         // screen rows from row 1; the rest blank
    int sel;           // the menu line shown highlighted, 0 for none
    int cursor_x = 0;  // 0: not checked
    int cursor_y = 0;
};

const std::string size5 = "\"5\" Enter ";
const std::string width_question = "Zadaj sirku obdlznika:";

const MenuCase menu_cases[] = {
    // The highlight and its wrap.
    {"starts_on_line_1", size5, 124, menu(), 1, 1, 2},
    {"up_on_line_1_wraps_to_10", size5 + "Up", 124, menu(), 10, 1, 11},
    {"up_twice", size5 + "Up Up", 124, menu(), 9, 1, 10},
    {"down", size5 + "Down", 124, menu(), 2, 1, 3},
    {"down_on_line_10_wraps_to_1", size5 + "Up Down", 124, menu(), 1, 1, 2},
    {"nine_downs", size5 + "Down Down Down Down Down Down Down Down Down", 124, menu(), 10, 1, 11},
    {"other_keys_only_redraw", size5 + "Down Left Right 0 Tab x Home F1 Space", 124, menu(), 2, 1, 3},

    // The exit question and its answers.
    {"esc_asks_on_line_1", size5 + "Esc", 124, question(), 1, 1, 14},
    {"esc_asks_on_line_3", size5 + "Down Down Esc", 124, question(), 3, 1, 14},
    {"other_answer_returns", size5 + "Down Down Esc x", 124, menu(), 3, 1, 4},
    {"digit_answer_draws_nothing", size5 + "Down Down Esc 5", 124, menu(), 3, 1, 4},
    {"enter_on_line_10_asks", size5 + "Up Enter", 124, question(), 10, 1, 14},
    {"enter_answer_returns", size5 + "Up Enter Enter", 124, menu(), 10, 1, 11},
    {"down_answer_leaves_p_unmoved", size5 + "Up Enter Down", 124, menu(), 10, 1, 11},
    {"up_answer_leaves_h_unmoved", size5 + "Esc Up", 124, menu(), 1, 1, 2},

    // The ends: a or A as the last code read in a pass.
    {"a_at_the_menu", size5 + "a", 0, menu(), 1, 1, 2},
    {"A_at_the_menu_on_line_4", size5 + "Down Down Down A", 0, menu(), 4, 1, 5},
    {"f7_at_the_menu", size5 + "F7", 0, menu(), 1, 1, 2},
    {"ctrl_f4_at_the_menu", size5 + "Ctrl+F4", 0, menu(), 1, 1, 2},
    {"esc_then_a", size5 + "Esc a", 0, question(), 1, 1, 14},
    {"esc_then_A", size5 + "Down Esc A", 0, question(), 2, 1, 14},
    {"enter_on_line_10_then_a", size5 + "Up Enter a", 0, question(), 10, 1, 14},
    {"f7_answer_ends_on_the_next_pass", size5 + "Up Enter F7", 0, menu(), 10, 1, 11},
    {"ctrl_f4_answer_ends_on_the_next_pass", size5 + "Esc Ctrl+F4", 0, menu(), 1, 1, 2},

    // Each digit draws its figure of size 5 on a cleared screen, white on black.
    {"digit_1", size5 + "1", 124, block(5, 5), 0, 1, 6},
    {"digit_2", size5 + "2", 124, {"*****", "*   *", "*   *", "*   *", "*****"}, 0, 1, 6},
    {"digit_3", size5 + "3 6 Enter", 124, block(5, 6), 0, 1, 6},
    {"digit_4", size5 + "4", 124, {"*****", "****", "***", "**", "*"}, 0, 1, 6},
    {"digit_5", size5 + "5", 124, {"    *", "   **", "  ***", " ****", "*****"}, 0, 1, 6},
    {"digit_6", size5 + "6", 124, {"  *", " ***", "*****"}, 0, 1, 4},
    {"digit_7", size5 + "7", 124, {" *****", "  *****", "   *****", "    *****", "     *****"}, 0, 1, 6},
    {"digit_8", size5 + "8", 124,
     {"*****", gap(4) + "*****", gap(8) + "*****", gap(12) + "*****", gap(16) + "*****"}, 0, 1, 6},
    {"digit_9", size5 + "9", 124, {"*****", " ***", "  *", " ***", "*****"}, 0, 1, 6},
    {"enter_on_line_1", size5 + "Enter", 124, block(5, 5), 0, 1, 6},
    {"enter_on_line_6_clears_first", size5 + "Down Down Down Down Down Enter", 124,
     {"  *", " ***", "*****"}, 0, 1, 4},
    {"enter_on_line_9", size5 + "Up Up Enter", 124, {"*****", " ***", "  *", " ***", "*****"}, 0, 1, 6},

    // The wait for Enter after a figure.
    {"typed_characters_echo_below", size5 + "1 \"ok\"", 124, plus(block(5, 5), "ok"), 0, 3, 6},
    {"esc_erases_and_keeps_waiting", size5 + "1 \"ok\" Esc", 124, block(5, 5), 0, 1, 6},
    {"typing_again_after_esc", size5 + "1 \"ok\" Esc q", 124, plus(block(5, 5), "q"), 0, 2, 6},
    {"enter_returns_to_the_menu", size5 + "1 \"ok\" Esc Enter", 124, menu(), 1, 1, 2},
    {"digit_keeps_the_highlight", size5 + "Down Down 1 Enter", 124, menu(), 3, 1, 4},

    // The rectangle asks where the menu left the cursor: below the highlighted line.
    {"digit_3_asks_on_row_2", "\"4\" Enter 3", 124, menu_with_row(2, width_question), 1, 24, 2},
    {"enter_on_line_3_asks_on_row_4", "\"4\" Enter Down Down Enter", 124,
     menu_with_row(4, width_question + " ik"), 3, 24, 4},
    {"rectangle_4_by_6", "\"4\" Enter 3 6 Enter", 124, block(4, 6), 0, 1, 5},
    {"rectangle_then_menu", "\"4\" Enter 3 6 Enter Enter", 124, menu(), 1, 1, 2},
    {"hollow_square_0_fails", "0 Enter 2", 201, {""}, 0},

    // The size question.
    {"size_question", "\"5\"", 124, {"Zadaj pocet hviezdiciek: 5"}, 0, 27, 1},
    {"size_rest_of_line_dropped", "\"12 34\" Enter 1", 124, block(12, 12), 0, 1, 13},
    {"size_after_empty_lines", "Enter Enter \"  7\" Enter 1", 124, block(7, 7), 0, 1, 8},
    // A typed number is taken whole, where a file's would be cut after 32 characters.
    {"size_of_33_characters", "\"" + std::string(32, '0') + "7\" Enter 1", 124, block(7, 7), 0, 1, 8},
    {"size_in_hexadecimal", "\"$0A\" Enter 1", 124, block(10, 10), 0, 1, 11},
    {"size_of_all_ones_in_hexadecimal", "\"$FFFFFFFF\" Enter", 201, {"Zadaj pocet hviezdiciek: $FFFFFFFF"}, 0},
    {"size_255", "\"255\" Enter", 124, menu(), 1, 1, 2},
    {"size_0_draws_nothing", "0 Enter 1", 124, {}, 0, 1, 1},
    {"size_256", "\"256\" Enter", 201, {"Zadaj pocet hviezdiciek: 256"}, 0},
    {"size_negative", "\"-1\" Enter", 201, {"Zadaj pocet hviezdiciek: -1"}, 0},
    {"size_not_a_number", "\"pat\" Enter", 106, {"Zadaj pocet hviezdiciek: pat"}, 0},
};

class ShapeMenuRun : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ShapeMenuRun, LeavesTheScreenAPersonExpects) {
    const MenuCase& c = GetParam();
    // Yellow on blue at start: the program sets its own colours.
    auto run = screen::run_scripted(star_shapes, "start 14 1 1 1 " + c.keys);
    EXPECT_EQ(run.status, c.status) << run.message;
    testing::expect_rows(run, c.rows);
    if (c.cursor_x != 0) {
        EXPECT_EQ(run.text.cursor_x(), c.cursor_x);
        EXPECT_EQ(run.text.cursor_y(), c.cursor_y);
    }
    const int lit = c.sel == 0 ? 0 : static_cast<int>(menu_texts[static_cast<std::size_t>(c.sel - 1)].size());
    for (int y = 1; y <= screen::TextScreen::rows; ++y)
        for (int x = 1; x <= screen::TextScreen::columns; ++x) {
            const bool highlighted = y == c.sel && x <= lit;
            const auto& cell = run.text.at(x, y);
            ASSERT_EQ(cell.fg, highlighted ? 0 : 15) << "column " << x << ", row " << y;
            ASSERT_EQ(cell.bg, highlighted ? 7 : 0) << "column " << x << ", row " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Keys, ShapeMenuRun, ::testing::ValuesIn(menu_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ShapeMenuBreak, CtrlBreakAtTheMenuEndsWith255) {
    // The break comes while the menu waits for a key, highlight on line 2.
    auto run = screen::run_scripted(star_shapes, size5 + "Down wait 100 Break");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(testing::trimmed_row(run.text, 1), menu_texts[0]);
    EXPECT_EQ(testing::trimmed_row(run.text, 2), menu_texts[1]);
    EXPECT_EQ(testing::trimmed_row(run.text, 3).substr(0, 2), "^C");
}

TEST(ShapeMenuLines, WriteMenuLineIgnoresLinesOutsideTheMenu) {
    auto run = screen::run_scripted(
        [](screen::Console& con) {
            ShapeMenu m{con};
            for (int k : {0, 11, 255, -1}) m.write_menu_line(k);
            m.write_menu_line(10);
            m.draw_figure(0);  // nothing, and no wait
            m.draw_figure(10);
        },
        "");
    EXPECT_EQ(run.status, 0);
    testing::expect_rows(run, {"ESC - koniec"});
}

} // namespace
} // namespace star_shapes
