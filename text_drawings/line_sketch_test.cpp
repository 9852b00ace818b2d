// line_sketch as a person sees it: the piece left for every pair of
// previous and new direction, the mark's colour, the edges, the
// bottom-right cell that scrolls the drawing, the letter keys, the keys
// that only redraw the mark, Esc and Ctrl+Break.
#include "text_drawings/line_sketch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/scripted/scripted_run.h"
#include "text_drawings/drawings_test_support.h"

namespace {

using drawings_test::cell;
using drawings_test::Picture;
using drawings_test::same_screen;

constexpr int blue = 1, red = 4;
constexpr std::uint8_t mark = 2;

struct Direction {
    const char* arrow;
    const char* letter;
    int dx, dy;
};
const Direction up{"Up", "H", 0, -1}, down{"Down", "P", 0, 1}, left{"Left", "K", -1, 0},
    right{"Right", "M", 1, 0};

std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key + " ";
    return s;
}

// The screen of a sketch on black with the start foreground 7: blank
// everywhere but the cells given.
struct Placed {
    int x, y;
    std::uint8_t ch;
    int fg;
};
Picture sketch(const std::vector<Placed>& cells) {
    Picture p(cell(' ', 7, 0));
    for (const auto& c : cells) p.at(c.x, c.y) = cell(c.ch, c.fg, 0);
    return p;
}
void add_run(std::vector<Placed>& cells, int x1, int y1, int x2, int y2, std::uint8_t ch, int fg) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) cells.push_back({x, y, ch, fg});
}

// Blank cells left by the erasing space may carry the colour of the time;
// a person sees a blank. Compare characters and backgrounds there.
Picture with_blanks_as_shown(const screen::TextScreen& s) {
    Picture p(s);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (p.at(x, y).ch == ' ') p.at(x, y).fg = 7;
    return p;
}

TEST(LineSketch, StartsWithTheMarkInTheStartColoursOnABlackScreen) {
    auto run = screen::run_scripted(line_sketch::line_sketch, "start 14 5 1 1 Esc");
    EXPECT_EQ(run.status, 0) << run.message;
    Picture expected(cell(' ', 14, 0));
    expected.at(30, 10) = cell(mark, 14, 0);
    EXPECT_TRUE(same_screen(run.text, expected));
    EXPECT_EQ(run.text.cursor_x(), 30);
    EXPECT_EQ(run.text.cursor_y(), 10);
}

struct PieceCase {
    Direction previous, next;
    std::uint8_t piece; // 0: none, the cell stays blank
    int colour;         // of the piece, and of the mark drawn after it
};

TEST(LineSketch, EveryPairOfDirectionsLeavesItsPiece) {
    const PieceCase table[] = {
        {up, up, 179, blue},      {up, down, 0, red},      {up, left, 191, red},     {up, right, 218, red},
        {down, up, 0, red},       {down, down, 179, blue}, {down, left, 217, red},   {down, right, 192, red},
        {left, up, 192, red},     {left, down, 218, red},  {left, left, 196, blue},  {left, right, 0, red},
        {right, up, 217, red},    {right, down, 191, red}, {right, left, 0, red},    {right, right, 196, blue},
    };
    for (const auto& c : table) {
        // The first move sets the previous direction (from the start
        // direction, up); the second leaves the piece in the cell between.
        for (bool letters : {false, true}) {
            auto key = [&](const Direction& d) { return std::string(letters ? d.letter : d.arrow); };
            std::string script = "start 7 0 1 1 " + key(c.previous) + " " + key(c.next) + " Esc";
            SCOPED_TRACE(script);
            auto run = screen::run_scripted(line_sketch::line_sketch, script);
            EXPECT_EQ(run.status, 0) << run.message;
            int x = 30 + c.previous.dx, y = 10 + c.previous.dy;
            const auto& left_behind = run.text.at(x, y);
            if (c.piece == 0) {
                EXPECT_EQ(left_behind.ch, ' ');
                EXPECT_EQ(left_behind.bg, 0);
            } else {
                EXPECT_EQ(left_behind, cell(c.piece, c.colour, 0));
            }
            int mx = x + c.next.dx, my = y + c.next.dy;
            EXPECT_EQ(run.text.at(mx, my), cell(mark, c.colour, 0));
            EXPECT_EQ(run.text.cursor_x(), mx);
            EXPECT_EQ(run.text.cursor_y(), my);
        }
    }
}

TEST(LineSketch, TheFirstMoveTurnsFromUp) {
    const PieceCase table[] = {
        {up, up, 179, blue}, {up, right, 218, red}, {up, left, 191, red}, {up, down, 0, red}};
    for (const auto& c : table) {
        std::string script = std::string(c.next.arrow) + " Esc";
        SCOPED_TRACE(script);
        auto run = screen::run_scripted(line_sketch::line_sketch, script);
        std::vector<Placed> cells{{30 + c.next.dx, 10 + c.next.dy, mark, c.colour}};
        if (c.piece != 0) cells.push_back({30, 10, c.piece, c.colour});
        EXPECT_TRUE(same_screen(with_blanks_as_shown(run.text), sketch(cells)));
    }
}

struct EdgeCase {
    const char* name;
    std::string script;
    std::vector<Placed> cells; // the whole drawing, mark included
};

TEST(LineSketch, PushingAgainstAnEdgeWritesThePieceAndKeepsThePenThere) {
    std::vector<EdgeCase> table;
    {   // up to row 1 (9 steps), pushed 3 times, then right twice
        std::vector<Placed> c;
        add_run(c, 30, 2, 30, 10, 179, blue);
        c.push_back({30, 1, 218, red});
        c.push_back({31, 1, 196, blue});
        c.push_back({32, 1, mark, blue});
        table.push_back({"top", repeat("Up", 12) + repeat("Right", 2), c});
    }
    {   // left to column 1 (29 steps), pushed twice, then down
        std::vector<Placed> c;
        c.push_back({30, 10, 191, red});
        add_run(c, 2, 10, 29, 10, 196, blue);
        c.push_back({1, 10, 218, red});
        c.push_back({1, 11, mark, red});
        table.push_back({"left", repeat("Left", 31) + "Down", c});
    }
    {   // right to column 80 (50 steps), pushed twice, then up
        std::vector<Placed> c;
        c.push_back({30, 10, 218, red});
        add_run(c, 31, 10, 79, 10, 196, blue);
        c.push_back({80, 10, 217, red});
        c.push_back({80, 9, mark, red});
        table.push_back({"right", repeat("Right", 52) + "Up", c});
    }
    {   // down (a reversal at the start cell) to row 25, pushed twice, then left
        std::vector<Placed> c;
        add_run(c, 30, 11, 30, 24, 179, blue);
        c.push_back({30, 25, 217, red});
        c.push_back({29, 25, mark, red});
        table.push_back({"bottom", repeat("Down", 17) + "Left", c});
    }
    {   // pushed against the top, the mark stands over the piece in its colour
        std::vector<Placed> c;
        add_run(c, 30, 2, 30, 10, 179, blue);
        c.push_back({30, 1, mark, blue});
        table.push_back({"top, staying", repeat("Up", 11), c});
    }
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        auto run = screen::run_scripted(line_sketch::line_sketch, c.script + " Esc");
        EXPECT_EQ(run.status, 0) << run.message;
        EXPECT_TRUE(same_screen(with_blanks_as_shown(run.text), sketch(c.cells)));
    }
}

TEST(LineSketch, EveryWriteInTheBottomRightCellScrollsTheDrawing) {
    // Two ways into the corner, each with its drawing before any scroll:
    // right 50 steps to column 80, then down 15 rows into row 25; or down
    // 15 rows (a reversal at the start cell) and then right along row 25.
    struct Route {
        std::string keys;
        std::vector<Placed> path;
    };
    Route down_into_it{repeat("Right", 50) + repeat("Down", 15), {}};
    down_into_it.path.push_back({30, 10, 218, red});
    add_run(down_into_it.path, 31, 10, 79, 10, 196, blue);
    down_into_it.path.push_back({80, 10, 191, red});
    add_run(down_into_it.path, 80, 11, 80, 24, 179, blue);
    Route right_into_it{repeat("Down", 15) + repeat("Right", 50), {}};
    add_run(right_into_it.path, 30, 11, 30, 24, 179, blue);
    right_into_it.path.push_back({30, 25, 192, red});
    add_run(right_into_it.path, 31, 25, 79, 25, 196, blue);

    struct ScrollCase {
        const Route& route;
        const char* keys;
        int scrolls;
        std::vector<Placed> after; // in place after the scrolls
    };
    const ScrollCase table[] = {
        // the mark written into the corner scrolls at once
        {down_into_it, "", 1, {{80, 24, mark, blue}}},
        {right_into_it, "", 1, {{80, 24, mark, blue}}},
        // each redraw writes another mark there: one more row each
        {down_into_it, "x", 2, {{80, 23, mark, blue}, {80, 24, mark, blue}}},
        {down_into_it, "x x", 3,
         {{80, 22, mark, blue}, {80, 23, mark, blue}, {80, 24, mark, blue}}},
        // up: its 0 redraws (scroll), its erasing space scrolls, the
        // reversal writes nothing and the pen goes up to row 24
        {down_into_it, "Up", 3,
         {{80, 22, mark, blue}, {80, 23, mark, blue}, {80, 24, mark, red}}},
        // left: the 0, the space and the corner scroll; the pen moves to column 79
        {down_into_it, "Left", 4,
         {{80, 21, mark, blue}, {80, 22, mark, blue}, {80, 24, 217, red}, {79, 25, mark, red}}},
        // left after coming along row 25: a reversal, so only the 0 and the space scroll
        {right_into_it, "Left", 3,
         {{80, 22, mark, blue}, {80, 23, mark, blue}, {79, 25, mark, red}}},
        // right against the edge: the 0, the space, the straight piece and
        // the mark drawn over it again each scroll
        {right_into_it, "Right", 5,
         {{80, 20, mark, blue}, {80, 21, mark, blue}, {80, 23, 196, blue}, {80, 24, mark, blue}}},
    };
    for (const auto& c : table) {
        const char* into = &c.route == &down_into_it ? "down" : "right";
        SCOPED_TRACE(std::string("into the corner going ") + into + ", then: " + c.keys);
        auto run = screen::run_scripted(line_sketch::line_sketch, c.route.keys + c.keys + " Esc");
        EXPECT_EQ(run.status, 0) << run.message;
        Picture expected = sketch(c.route.path).scrolled(c.scrolls, cell(' ', 7, 0));
        for (const auto& p : c.after) expected.at(p.x, p.y) = cell(p.ch, p.fg, 0);
        EXPECT_TRUE(same_screen(with_blanks_as_shown(run.text), expected));
    }
}

TEST(LineSketch, OtherKeysOnlyRedrawTheMark) {
    auto reference = screen::run_scripted(line_sketch::line_sketch, "Up Right Esc");
    ASSERT_EQ(reference.status, 0);
    const char* others[] = {"x", "h", "Enter", "Space", "code:0", "code:3", "code:255",
                            "F7", "Home", "Ins", "Ctrl+F4", "scan:71"};
    for (const char* key : others) {
        std::string script = std::string("Up ") + key + " Right " + key + " Esc";
        SCOPED_TRACE(script);
        auto run = screen::run_scripted(line_sketch::line_sketch, script);
        EXPECT_EQ(run.status, 0) << run.message;
        EXPECT_TRUE(same_screen(run.text, Picture(reference.text)));
    }
}

TEST(LineSketch, EscEndsAtOnceAndLeavesTheMark) {
    auto run = screen::run_scripted(line_sketch::line_sketch, "Up Esc Up Up");
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(same_screen(with_blanks_as_shown(run.text),
                            sketch({{30, 10, 179, blue}, {30, 9, mark, blue}})));
}

TEST(LineSketch, CtrlBreakWhileWaitingForAKeyEndsWithCaretC) {
    auto run = screen::run_scripted(line_sketch::line_sketch, "Up wait 500 Break");
    EXPECT_EQ(run.status, 255);
    // "^C" at the cursor, which stood on the mark
    EXPECT_EQ(run.text.at(30, 9).ch, '^');
    EXPECT_EQ(run.text.at(31, 9).ch, 'C');
    EXPECT_EQ(run.text.at(30, 10), cell(179, blue, 0));
}

} // namespace
