// The nine figures drawn straight onto a scripted console at chosen sizes:
// the worked figures, the smallest sizes, rows that fill or pass column 80,
// figures taller than the screen, the stairs that run out of columns,
// the typed rectangle width, and the largest size run to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "star_shapes/shape_test_screen.h"
#include "star_shapes/star_figures.h"

namespace star_shapes {
namespace {

using testing::gap;
using testing::stars;
using Figure = void (*)(screen::Console&, std::uint8_t);
using Rows = std::vector<std::string>;

struct FigureCase {
    const char* name;
    Figure figure;
    int n;
    const char* keys;   // the typed rectangle width, if any
    int status;
    Rows rows;          // screen rows from row 1; the rest blank
    int cursor_x = 0;   // where the cursor ends (0: not checked, after a run-time error)
    int cursor_y = 0;
};

// n rows of k stars.
Rows block(int n, int k) { return Rows(static_cast<std::size_t>(n), stars(k)); }

// The 255 stars of one row of a size-255 figure, wrapped over four screen rows.
Rows wrapped_255() { return {stars(80), stars(80), stars(80), stars(15)}; }

Rows stairs_10() {
    Rows r;
    for (int i = 1; i <= 8; ++i) r.push_back(gap(9 * (i - 1)) + stars(10));
    r.push_back(gap(72) + stars(8)); // row 9 starts at column 73 and wraps
    r.push_back(stars(2));
    r.push_back(stars(10));          // row 10: the move to column 82 is ignored
    return r;
}

Rows stairs_16() {
    Rows r;
    for (int i = 1; i <= 5; ++i) r.push_back(gap(15 * (i - 1)) + stars(16));
    r.push_back(gap(75) + stars(5)); // row 6 starts at column 76 and wraps
    r.push_back(stars(11));
    for (int i = 7; i <= 16; ++i) r.push_back(stars(16));
    return r;
}

Rows stairs_17() {
    Rows r;
    for (int i = 1; i <= 4; ++i) r.push_back(gap(16 * (i - 1)) + stars(17));
    r.push_back(gap(64) + stars(16)); // row 5 starts at column 65 and wraps
    r.push_back(stars(1));
    for (int i = 6; i <= 16; ++i) r.push_back(stars(17));
    return r; // then x would be 257
}

Rows stairs_255() {
    Rows r = wrapped_255();
    for (auto& row : wrapped_255()) r.push_back(row); // row 2: the move to column 255 is ignored
    return r; // then x would be 509
}

// Rows 24 down to 1 star: the last 24 of a long-side-on-top triangle of 30.
Rows last_of_triangle_30() {
    Rows r;
    for (int i = 24; i >= 1; --i) r.push_back(stars(i));
    return r;
}

// A slanted square of 40: rows 18 to 39, then row 40 of exactly 80
// characters and the empty screen row its line end leaves.
Rows last_of_rhombus_40() {
    Rows r;
    for (int i = 18; i <= 39; ++i) r.push_back(gap(i) + stars(40));
    r.push_back(gap(40) + stars(40));
    r.push_back("");
    return r;
}

Rows six_rows_of_255() {
    Rows r;
    for (int i = 0; i < 6; ++i)
        for (auto& row : wrapped_255()) r.push_back(row);
    return r;
}

const std::string width_question = "Zadaj sirku obdlznika: ";

const FigureCase figure_cases[] = {
    // The worked figures.
    {"stvorec_5", stvorec, 5, "", 0, block(5, 5), 1, 6},
    {"prazdny_stvorec_5", prazdny_stvorec, 5, "", 0, {"*****", "*   *", "*   *", "*   *", "*****"}, 1, 6},
    {"obdlznik_4_by_6", obdlznik, 4, "6 Enter", 0, block(4, 6), 1, 5},
    {"pravouhly_trojuholnik_5", pravouhly_trojuholnik, 5, "", 0, {"*****", "****", "***", "**", "*"}, 1, 6},
    {"pravouhly_trojuholnik_obrateny_5", pravouhly_trojuholnik_obrateny, 5, "", 0,
     {"    *", "   **", "  ***", " ****", "*****"}, 1, 6},
    {"rovnoramenny_trojuholnik_5", rovnoramenny_trojuholnik, 5, "", 0, {"  *", " ***", "*****"}, 1, 4},
    {"kosostvorec_5", kosostvorec, 5, "", 0,
     {" *****", "  *****", "   *****", "    *****", "     *****"}, 1, 6},
    {"schody_5", schody, 5, "", 0,
     {"*****", "    *****", "        *****", "            *****", "                *****"}, 1, 6},
    {"hodiny_5", hodiny, 5, "", 0, {"*****", " ***", "  *", " ***", "*****"}, 1, 6},
    {"prazdny_stvorec_4", prazdny_stvorec, 4, "", 0, {"****", "*  *", "*  *", "****"}, 1, 5},
    {"rovnoramenny_trojuholnik_4", rovnoramenny_trojuholnik, 4, "", 0, {" **", "****"}, 1, 3},
    {"hodiny_4", hodiny, 4, "", 0, {"****", " **", "****"}, 1, 4},
    {"hodiny_6", hodiny, 6, "", 0, {"******", " ****", "  **", " ****", "******"}, 1, 6},

    // Size 0: nothing drawn, except the hollow square whose m = -1 is out of range.
    {"stvorec_0", stvorec, 0, "", 0, {}, 1, 1},
    {"prazdny_stvorec_0", prazdny_stvorec, 0, "", 201, {""}},
    {"obdlznik_0", obdlznik, 0, "3 Enter", 0, {}, 1, 1},
    {"pravouhly_trojuholnik_0", pravouhly_trojuholnik, 0, "", 0, {}, 1, 1},
    {"pravouhly_trojuholnik_obrateny_0", pravouhly_trojuholnik_obrateny, 0, "", 0, {}, 1, 1},
    {"rovnoramenny_trojuholnik_0", rovnoramenny_trojuholnik, 0, "", 0, {}, 1, 1},
    {"kosostvorec_0", kosostvorec, 0, "", 0, {}, 1, 1},
    {"schody_0", schody, 0, "", 0, {}, 1, 1},
    {"hodiny_0", hodiny, 0, "", 0, {}, 1, 1},

    // Sizes 1 and 2.
    {"stvorec_1", stvorec, 1, "", 0, {"*"}, 1, 2},
    {"prazdny_stvorec_1", prazdny_stvorec, 1, "", 0, {"*", "*"}, 1, 3},
    {"obdlznik_1_by_3", obdlznik, 1, "3 Enter", 0, {"***"}, 1, 2},
    {"pravouhly_trojuholnik_1", pravouhly_trojuholnik, 1, "", 0, {"*"}, 1, 2},
    {"pravouhly_trojuholnik_obrateny_1", pravouhly_trojuholnik_obrateny, 1, "", 0, {"*"}, 1, 2},
    {"rovnoramenny_trojuholnik_1", rovnoramenny_trojuholnik, 1, "", 0, {"*"}, 1, 2},
    {"kosostvorec_1", kosostvorec, 1, "", 0, {" *"}, 1, 2},
    {"schody_1", schody, 1, "", 0, {"*"}, 1, 2},
    {"hodiny_1", hodiny, 1, "", 0, {"*"}, 1, 2},
    {"prazdny_stvorec_2", prazdny_stvorec, 2, "", 0, {"**", "**"}, 1, 3},
    {"pravouhly_trojuholnik_2", pravouhly_trojuholnik, 2, "", 0, {"**", "*"}, 1, 3},
    {"pravouhly_trojuholnik_obrateny_2", pravouhly_trojuholnik_obrateny, 2, "", 0, {" *", "**"}, 1, 3},
    {"rovnoramenny_trojuholnik_2", rovnoramenny_trojuholnik, 2, "", 0, {"**"}, 1, 2},
    {"kosostvorec_2", kosostvorec, 2, "", 0, {" **", "  **"}, 1, 3},
    {"schody_2", schody, 2, "", 0, {"**", " **"}, 1, 3},
    {"hodiny_2", hodiny, 2, "", 0, {"**"}, 1, 2},

    // The rectangle's width: 0, exactly 80 (an empty screen row follows), past 80.
    {"obdlznik_width_0", obdlznik, 3, "0 Enter", 0, {}, 1, 4},
    {"obdlznik_width_80", obdlznik, 2, "\"80\" Enter", 0, {stars(80), "", stars(80)}, 1, 5},
    {"obdlznik_width_81", obdlznik, 2, "\"81\" Enter", 0, {stars(80), "*", stars(80), "*"}, 1, 5},
    {"obdlznik_width_255", obdlznik, 1, "\"255\" Enter", 0, wrapped_255(), 1, 5},
    {"obdlznik_rest_of_line_dropped", obdlznik, 1, "\"2 9\" Enter", 0, {"**"}, 1, 2},
    {"obdlznik_width_256", obdlznik, 1, "\"256\" Enter", 201, {width_question + "256"}},
    {"obdlznik_width_negative", obdlznik, 1, "\"-1\" Enter", 201, {width_question + "-1"}},
    {"obdlznik_width_not_a_number", obdlznik, 1, "\"sest\" Enter", 106, {width_question + "sest"}},

    // Taller than the screen: the last 24 screen rows stay, the cursor on row 25.
    {"pravouhly_trojuholnik_30_scrolls", pravouhly_trojuholnik, 30, "", 0, last_of_triangle_30(), 1, 25},
    {"kosostvorec_40_scrolls", kosostvorec, 40, "", 0, last_of_rhombus_40(), 1, 25},
    {"stvorec_255_scrolls", stvorec, 255, "", 0, six_rows_of_255(), 1, 25},

    // The stairs past column 80, and past column 255.
    {"schody_10", schody, 10, "", 0, stairs_10(), 1, 12},
    {"schody_16", schody, 16, "", 0, stairs_16(), 1, 18},
    {"schody_17", schody, 17, "", 201, stairs_17()},
    {"schody_255", schody, 255, "", 201, stairs_255()},
};

class StarFigure : public ::testing::TestWithParam<FigureCase> {};

TEST_P(StarFigure, DrawsItsRowsInTheCurrentColours) {
    const FigureCase& c = GetParam();
    // Yellow on blue at start: the figure writes in whatever colours are current.
    const std::string script = std::string("start 14 1 1 1 ") + c.keys;
    auto run = screen::run_scripted(
        [&](screen::Console& con) { c.figure(con, static_cast<std::uint8_t>(c.n)); }, script);
    EXPECT_EQ(run.status, c.status);
    testing::expect_rows(run, c.rows);
    if (c.cursor_x != 0) {
        EXPECT_EQ(run.text.cursor_x(), c.cursor_x);
        EXPECT_EQ(run.text.cursor_y(), c.cursor_y);
    }
    for (int y = 1; y <= screen::TextScreen::rows; ++y)
        for (int x = 1; x <= screen::TextScreen::columns; ++x)
            if (run.text.at(x, y).ch == '*') {
                ASSERT_EQ(run.text.at(x, y).fg, 14) << x << "," << y;
                ASSERT_EQ(run.text.at(x, y).bg, 1) << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(Figures, StarFigure, ::testing::ValuesIn(figure_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The triangle does not clear: it starts where the cursor stands and leaves
// what is already on the screen.
TEST(StarFigureTriangle, StartsAtTheCursorWithoutClearing) {
    auto run = screen::run_scripted(
        [](screen::Console& con) {
            con.write("menu");
            con.move_cursor(5, 3);
            rovnoramenny_trojuholnik(con, 5);
        },
        "");
    EXPECT_EQ(run.status, 0);
    testing::expect_rows(run, {"menu", "", gap(6) + "*", " ***", "*****"});
    EXPECT_EQ(run.text.cursor_x(), 1);
    EXPECT_EQ(run.text.cursor_y(), 6);
}

// Every other figure clears first; the rectangle asks at the cursor before it clears.
TEST(StarFigureClearing, FiguresStartOnACleanScreen) {
    const Figure clearing[] = {stvorec, prazdny_stvorec, obdlznik, pravouhly_trojuholnik,
                               pravouhly_trojuholnik_obrateny, kosostvorec, schody, hodiny};
    for (std::size_t i = 0; i < std::size(clearing); ++i) {
        SCOPED_TRACE("figure " + std::to_string(i));
        Figure f = clearing[i];
        auto run = screen::run_scripted(
            [&](screen::Console& con) {
                con.write("menu");
                con.move_cursor(5, 3);
                f(con, 1);
            },
            "1 Enter");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(testing::trimmed_row(run.text, 3), "") << "row 3 after a figure";
        EXPECT_NE(testing::trimmed_row(run.text, 1).find('*'), std::string::npos);
        EXPECT_EQ(testing::trimmed_row(run.text, 1).find("menu"), std::string::npos);
    }
}

// Size 255, the largest: only the hollow square's m and the stairs' column
// can leave their range, so every other figure runs to its end. Its last
// rows stand on rows 17 to 24 (each figure row of 255 or more characters
// wrapped), the cursor on row 25.
struct LargestCase {
    const char* name;
    Figure figure;
    Rows bottom; // screen rows 17 to 24
};

TEST(StarFigureLargest, Size255RunsToTheEnd) {
    const Rows wrapped = wrapped_255();
    auto then = [](Rows a, const Rows& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const LargestCase cases[] = {
        // "*", 253 spaces, "*"; then the bottom row
        {"prazdny_stvorec", prazdny_stvorec, then({"*", "", "", gap(14) + "*"}, wrapped)},
        {"pravouhly_trojuholnik", pravouhly_trojuholnik,
         {stars(8), stars(7), stars(6), stars(5), stars(4), stars(3), stars(2), stars(1)}},
        // one space and 254 stars; then 255 stars
        {"pravouhly_trojuholnik_obrateny", pravouhly_trojuholnik_obrateny,
         then({" " + stars(79), stars(80), stars(80), stars(15)}, wrapped)},
        // one space and 253 stars; then 255 stars
        {"rovnoramenny_trojuholnik", rovnoramenny_trojuholnik,
         then({" " + stars(79), stars(80), stars(80), stars(14)}, wrapped)},
        {"hodiny", hodiny, then({" " + stars(79), stars(80), stars(80), stars(14)}, wrapped)},
        // the end of 254 spaces and 255 stars; then 255 spaces and 255 stars
        {"kosostvorec", kosostvorec,
         {stars(29), "", "", "", gap(15) + stars(65), stars(80), stars(80), stars(30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = screen::run_scripted([&](screen::Console& con) { c.figure(con, 255); }, "");
        EXPECT_EQ(run.status, 0) << run.message;
        for (int y = 17; y <= 24; ++y)
            EXPECT_EQ(testing::trimmed_row(run.text, y), c.bottom[static_cast<std::size_t>(y - 17)])
                << "row " << y;
        EXPECT_EQ(testing::trimmed_row(run.text, 25), "");
        EXPECT_EQ(run.text.cursor_x(), 1);
        EXPECT_EQ(run.text.cursor_y(), 25);
    }
}

TEST(StarFigureRectangle, AsksForTheWidthAtTheCursor) {
    auto run = screen::run_scripted(
        [](screen::Console& con) {
            con.move_cursor(3, 7);
            obdlznik(con, 2);
        },
        "\"1\"");
    EXPECT_EQ(run.status, 124); // still typing the width
    testing::expect_rows(run, {"", "", "", "", "", "", "  " + width_question + "1"});
}

} // namespace
} // namespace star_shapes
