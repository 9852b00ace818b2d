// star_wave as a person sees it: the columns of the wave, the colour of
// every line over a whole cycle and its restart, the lines counted against
// the moment a key arrives, and Ctrl+Break during a pause.
#include "text_drawings/star_wave.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "screen/scripted/scripted_run.h"
#include "text_drawings/drawings_test_support.h"

namespace {

using drawings_test::row;

// The star's column on line k, by k mod 20.
constexpr std::array<int, 20> wave_column = {40, 45, 49, 52, 54, 55, 54, 52, 49, 45,
                                             40, 35, 31, 28, 26, 25, 26, 28, 31, 35};

// Colours 1 to 14, 20 lines each, starting over at line 280.
int wave_colour(int line) { return line % 280 / 20 + 1; }

// One screen row as the wave leaves it: the star's column (0: no star, -1:
// more than one or something else than spaces), its colour and the colour
// of the spaces before it (-1 when they differ among themselves).
struct Row {
    int column = 0;
    int star_fg = -1;
    int spaces_fg = -1;
};

Row read_row(const std::string& chars, const std::string& fg) {
    Row r;
    for (int x = 1; x <= 80; ++x) {
        char c = chars[static_cast<std::size_t>(x - 1)];
        if (c == '*') {
            r.column = r.column == 0 ? x : -1;
            r.star_fg = fg[static_cast<std::size_t>(x - 1)];
        } else if (c != ' ') {
            r.column = -1;
        }
    }
    if (r.column > 0) {
        r.spaces_fg = r.column > 1 ? fg[0] : r.star_fg;
        for (int x = 1; x < r.column; ++x)
            if (fg[static_cast<std::size_t>(x - 1)] != r.spaces_fg) r.spaces_fg = -1;
    }
    return r;
}

Row screen_row(const screen::TextScreen& s, int y) {
    std::string chars(80, ' '), fg(80, 0);
    for (int x = 1; x <= 80; ++x) {
        chars[static_cast<std::size_t>(x - 1)] = static_cast<char>(s.at(x, y).ch);
        fg[static_cast<std::size_t>(x - 1)] = static_cast<char>(s.at(x, y).fg);
    }
    return read_row(chars, fg);
}

// Line `line` of the wave on a row: its column and its colour, in the
// spaces before the star too.
void expect_wave_line(const Row& r, int line, const std::string& where) {
    SCOPED_TRACE(where + ", line " + std::to_string(line));
    EXPECT_EQ(r.column, wave_column[static_cast<std::size_t>(line % 20)]);
    EXPECT_EQ(r.star_fg, wave_colour(line));
    EXPECT_EQ(r.spaces_fg, wave_colour(line));
}

std::string fresh_dir(const std::string& name) {
    auto dir = std::filesystem::path(::testing::TempDir()) /
               (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int hex_digit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

TEST(StarWave, SnapshotsShowEveryLineOfTwoCyclesInItsColumnAndColour) {
    // A snapshot in the pause after lines 23, 47, 71, ...: each shows the
    // latest 24 lines on rows 1 to 24, so together they show every line.
    // The background found at start (cyan) stays under the whole wave.
    constexpr int snapshots = 25; // lines 0 to 599: past the restart at 280 and again at 560
    std::ostringstream script;
    script << "start 7 3 1 1\nwait 2350 snap w0\n";
    for (int i = 1; i < snapshots; ++i) script << "wait 2400 snap w" << i << "\n";
    script << "wait 10 x\n";
    std::string dir = fresh_dir("star_wave_cycle");
    auto run = screen::run_scripted(star_wave::star_wave, script.str(), dir);
    ASSERT_EQ(run.status, 0) << run.message;

    for (int i = 0; i < snapshots; ++i) {
        std::string name = dir + "/w" + std::to_string(i);
        auto text = read_lines(name + ".txt");
        auto colours = read_lines(name + ".colours");
        ASSERT_EQ(text.size(), 25u) << name;
        ASSERT_EQ(colours.size(), 25u) << name;
        int last_line = 23 + 24 * i;
        for (int y = 1; y <= 25; ++y) {
            const std::string& chars = text[static_cast<std::size_t>(y - 1)];
            const std::string& hex = colours[static_cast<std::size_t>(y - 1)];
            ASSERT_EQ(chars.size(), 80u) << name << " row " << y;
            ASSERT_EQ(hex.size(), 160u) << name << " row " << y;
            std::string fg(80, 0);
            for (int x = 0; x < 80; ++x) {
                fg[static_cast<std::size_t>(x)] = static_cast<char>(hex_digit(hex[static_cast<std::size_t>(2 * x)]));
                EXPECT_EQ(hex_digit(hex[static_cast<std::size_t>(2 * x + 1)]), 3)
                    << name << " background at column " << x + 1 << ", row " << y;
            }
            Row r = read_row(chars, fg);
            if (y == 25)
                EXPECT_EQ(r.column, 0) << name << ": row 25 waits empty for the next line";
            else
                expect_wave_line(r, last_line - 24 + y, name + " row " + std::to_string(y));
        }
    }
}

TEST(StarWave, TheRestartLineIsBlueInColumn40AndTheWaveGoesOnFromOneStep) {
    // Lines 275 to 298 on rows 1 to 24: the colour change at 280 is a
    // restart to blue, never colour 15, with the columns going on unbroken.
    auto run = screen::run_scripted(star_wave::star_wave, "wait 29900 x");
    ASSERT_EQ(run.status, 0) << run.message;
    for (int y = 1; y <= 24; ++y) expect_wave_line(screen_row(run.text, y), 274 + y, "restart");
    EXPECT_EQ(screen_row(run.text, 6).column, 40);
    EXPECT_EQ(screen_row(run.text, 6).star_fg, 1);
    EXPECT_EQ(screen_row(run.text, 5).star_fg, 14);
}

struct KeyCase {
    const char* script;
    int lines; // lines written before the program ends
};

TEST(StarWave, TheKeyIsTestedAfterEachLineAndItsPause) {
    const KeyCase cases[] = {
        {"x", 1},             // waiting at start: one line and its pause
        {"wait 100 x", 1},    // arrives as the first pause ends
        {"wait 101 x", 2},
        {"wait 150 x", 2},    // during the second pause: no third line
        {"wait 2400 x", 24},  // rows 1 to 24 full, cursor on row 25
        {"wait 2450 x", 25},  // the 25th line's end scrolls
        {"wait 2600 x", 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto run = screen::run_scripted(star_wave::star_wave, c.script);
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(run.time_ms, 100 * c.lines);
        int first = c.lines > 24 ? c.lines - 24 : 0; // the line on row 1
        int shown = c.lines - first;
        for (int y = 1; y <= 25; ++y) {
            Row r = screen_row(run.text, y);
            if (y <= shown)
                expect_wave_line(r, first + y - 1, "row " + std::to_string(y));
            else
                EXPECT_EQ(r.column, 0) << "row " << y;
        }
        EXPECT_EQ(run.text.cursor_x(), 1);
        EXPECT_EQ(run.text.cursor_y(), shown + 1);
    }
}

TEST(StarWave, CtrlBreakDuringAPauseEndsWithCaretC) {
    const KeyCase cases[] = {{"wait 50 Break", 1}, {"wait 150 Break", 2}, {"wait 1020 Break", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto run = screen::run_scripted(star_wave::star_wave, c.script);
        EXPECT_EQ(run.status, 255);
        for (int y = 1; y <= c.lines; ++y) expect_wave_line(screen_row(run.text, y), y - 1, "before the break");
        EXPECT_EQ(row(run.text, c.lines + 1).substr(0, 3), "^C ");
        for (int y = c.lines + 2; y <= 25; ++y) EXPECT_EQ(screen_row(run.text, y).column, 0) << "row " << y;
    }
}

} // namespace
