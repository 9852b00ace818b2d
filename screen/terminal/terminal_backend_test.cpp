// Small programs run for real: each in a child process on a pseudo-terminal,
// through run_program and the terminal backend, with a terminal in memory
// reading what they draw. The tests look at what a person would see (glyphs,
// colours, the picture after the end, the scrollback, the cursor), type keys
// into the terminal, send signals, resize it, and check that the terminal's
// settings and file flags are the same after every kind of end as before.
// The terminal answers the backend's questions unless a test says not.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <memory>
#include <new>
#include <functional>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "screen/console/run.h"
#include "screen/core/settings.h"
#include "screen/terminal/terminal_backend.h"
#include "screen/testing/vterm_harness.h"

namespace screen {
namespace {

using harness::ChildEnd;
using harness::PtyChild;
using harness::VirtualTerminal;

using Env = std::vector<std::pair<std::string, std::string>>;

Env environment(const char* colorterm, const char* term = "xterm-256color") {
    return {{"TERM", term}, {"COLORTERM", colorterm}, {"DVANAST_KEYS", ""}, {"TMUX", ""}, {"NO_COLOR", ""}};
}

// The lambda runs in the child, so the Console and its backend open on the pseudo-terminal and the
// test's own terminal is left alone. The block is captured by value because the lambda outlives
// the call that made it.
std::function<int()> program(const MainBlock& block) {
    return [block] {
        rlimit none{0, 0};
        // Soft and hard limit are both 0. Set in the child, so the test process keeps its own
        // limits.
        setrlimit(RLIMIT_CORE, &none); // the crash cases leave no core file
        // As a program's entry does it in a terminal.
        Console con(make_terminal_backend(STDIN_FILENO, STDOUT_FILENO, core::Settings::from_environment()));
        std::string message;
        // The result becomes the child's exit code, 0 for a normal end and 201 for the range error
        // below; con is destroyed only after it has been worked out.
        return run_block(con, block, message);
    };
}

// A condition for wait_until, which also works as a plain check on a terminal. Rows count from 1,
// and only the start of the row is compared, so whatever follows the text does not matter.
auto shows(int row, const std::string& text) {
    return [row, text](const VirtualTerminal& t) { return t.row_text(row).starts_with(text); };
}

// For text whose row is not fixed. Rows are searched one by one, so a text wrapped over two rows
// is not found.
auto anywhere(const std::string& text) {
    return [text](const VirtualTerminal& t) {
        for (int y = 1; y <= t.rows(); ++y)
            if (t.row_text(y).find(text) != std::string::npos) return true;
        return false;
    };
}

// Call it after the end of the child, as the backend changes the settings while it runs.
// settings_differences gives an empty string when nothing differs, and otherwise the text that
// shows up in the failure.
void expect_terminal_given_back(const PtyChild& child, const std::string& what) {
    EXPECT_EQ(harness::settings_differences(child.settings_before(), child.settings_now()), "") << what;
    EXPECT_EQ(child.flags_now(), child.flags_before()) << what;
}

// Shows a heading with a data byte 27 in it, rings, then writes the code of
// every key read, until q.
void key_echo(Console& con) {
    con.set_text_colour(14);
    con.set_background_colour(1);
    con.write("Klavesy:");
    // Passed through raw, this byte and the "[2J" after it would be the sequence that clears the
    // screen. As data it must take one cell and show as a left arrow.
    con.write_char(27);
    con.write("[2J\a");
    con.set_text_colour(7);
    con.set_background_colour(0);
    // Column first, then row: the codes go to row 3, clear of the heading.
    con.move_cursor(1, 3);
    for (;;) {
        // A special key takes two reads, a 0 and then its code, so Up comes out as "0 72 " after
        // two turns of the loop.
        std::uint8_t k = con.read_key();
        con.write_whole(k);
        con.write(" ");
        // Tested after the write, so q's own 113 is on the screen before the program ends.
        if (k == 'q') return;
    }
}

TEST(TerminalBackend, GlyphsColoursAndKeysArrive) {
    struct Typed {
        std::string bytes;
        std::string codes;
    };
    const std::vector<Typed> typed = {
        {"\x1b[A", "0 72 "},     {"\x1bOB", "0 80 "},    {"\x1b[D", "0 75 "}, {"\x1b[18~", "0 65 "},
        {"\x1b[1;5S", "0 97 "},  {"\x03", "3 "},         {"\x1a", "26 "},     {"\r", "13 "},
        {"\x7f", "8 "},          {"\xc3\xa9", "130 "},   {"q", "113 "},
    };
    for (const char* colorterm : {"", "truecolor"}) {
        PtyChild child(program(key_echo), 30, 80, environment(colorterm));
        // Without COLORTERM the first paint is in TERM's 256 colours, and
        // the exact ones come with the answers.
        ASSERT_TRUE(child.wait_until([](const VirtualTerminal& t) {
            return shows(1, "Klavesy:\u2190[2J")(t) && t.cell(1, 1).fg == 14;
        })) << colorterm << "\n" << child.terminal().row_text(1);
        const VirtualTerminal& t = child.terminal();
        // The rest of the first picture may come in a later read.
        (void)child.wait_until([](const VirtualTerminal& v) { return v.cell(1, 2).bg == 0 && v.cursor() == std::make_pair(1, 3); });
        EXPECT_EQ(t.cell(1, 1).fg, 14) << colorterm;
        EXPECT_EQ(t.cell(1, 1).bg, 1) << colorterm;
        EXPECT_EQ(t.cell(9, 1).ch, U'\u2190') << colorterm;
        EXPECT_EQ(t.cell(1, 2).bg, 0) << colorterm << ": the picture's black, not the terminal's own";
        EXPECT_GE(t.bells(), 1) << colorterm;
        EXPECT_EQ(t.cursor(), std::make_pair(1, 3)) << colorterm;

        std::string expected;
        for (const Typed& k : typed) {
            child.type(k.bytes);
            expected += k.codes;
            EXPECT_TRUE(child.wait_until(shows(3, expected))) << colorterm << ": " << expected << "\n"
                                                              << t.row_text(3);
        }
        EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0})) << colorterm;
        expect_terminal_given_back(child, colorterm);
        EXPECT_FALSE(t.alternate_screen_used());
    }
}

// Writes a line, then waits for keys; x raises the signal of the case.
int crash_signal = 0;

// Never returns: the child ends by a signal from outside, by the break key or by x.
void waits_for_keys(Console& con) {
    con.write("cakam na klaves");
    for (;;) {
        if (con.read_key() == 'x') {
            con.write("!");
            // abort() ends the process even if a handler for SIGABRT returns; a plain raise would
            // then go back to the loop.
            if (crash_signal == SIGABRT) abort();
            raise(crash_signal);
        }
    }
}

TEST(TerminalBackend, EveryEndGivesTheTerminalBack) {
    // block runs in the child, act in the test process once the child's text is on the screen.
    struct Case {
        const char* what;
        MainBlock block;
        std::function<void(PtyChild&)> act;
        ChildEnd end;
        std::string seen_after; // on the screen after the end
        int crash = 0;          // the signal x raises in the child
    };
    // Ctrl+Break arrives as byte 28, which the raw settings make the interrupt key, so it ends
    // with 255 just as SIGINT does. SIGTERM and SIGHUP exit with 128 plus their number, 143 and
    // 129. The crashes must still end by their own signal, so that the parent sees the true cause.
    const std::vector<Case> cases = {
        {"normal end", [](Console& con) { con.write("cakam na klaves"); }, [](PtyChild&) {}, {true, 0},
         "cakam na klaves"},
        {"run-time error",
         [](Console& con) {
             con.write("cakam na klaves");
             con.read_key();
             common::fail(common::error::range);
         },
         [](PtyChild& c) { c.type("k"); }, {true, 201}, "Runtime error 201 at "},
        {"Ctrl+Break key", waits_for_keys, [](PtyChild& c) { c.type("\x1c"); }, {true, 255}, "cakam na klaves^C"},
        {"SIGINT", waits_for_keys, [](PtyChild& c) { c.send_signal(SIGINT); }, {true, 255}, "^C"},
        {"SIGTERM", waits_for_keys, [](PtyChild& c) { c.send_signal(SIGTERM); }, {true, 128 + SIGTERM},
         "cakam na klaves"},
        {"SIGHUP", waits_for_keys, [](PtyChild& c) { c.send_signal(SIGHUP); }, {true, 128 + SIGHUP},
         "cakam na klaves"},
        {"a crash", waits_for_keys, [](PtyChild& c) { c.type("x"); }, {false, SIGSEGV}, "cakam na klaves",
         SIGSEGV},
        {"a bus error", waits_for_keys, [](PtyChild& c) { c.type("x"); }, {false, SIGBUS}, "cakam na klaves",
         SIGBUS},
        {"an abort", waits_for_keys, [](PtyChild& c) { c.type("x"); }, {false, SIGABRT}, "cakam na klaves",
         SIGABRT},
    };
    for (const Case& c : cases) {
        crash_signal = c.crash; // the child gets its copy at the fork
        PtyChild child(program(c.block), 30, 80, environment(""));
        // Acting sooner could hit the child before its handlers and raw mode are in place, and the
        // case would prove nothing.
        ASSERT_TRUE(child.wait_until(shows(1, "cakam na klaves"))) << c.what;
        c.act(child);
        auto end = child.wait_end();
        // Must come before *end, which has no value if the child did not end.
        ASSERT_TRUE(end) << c.what;
        EXPECT_EQ(*end, c.end) << c.what;
        expect_terminal_given_back(child, c.what);
        EXPECT_TRUE(anywhere(c.seen_after)(child.terminal())) << c.what;
        EXPECT_FALSE(child.terminal().alternate_screen_used()) << c.what;
        EXPECT_TRUE(child.terminal().cursor_visible()) << c.what;
    }
}

// Uses the first and the last row of the 25-row picture, on a coloured background that would be
// noticed if it leaked below.
void shows_a_picture(Console& con) {
    con.set_background_colour(2);
    con.write("obrazok");
    con.move_cursor(1, 25);
    con.write("posledny riadok");
    while (con.read_key() != 'q') {
    }
}

TEST(TerminalBackend, EarlierLinesGoToTheScrollbackAndTheLastPictureStays) {
    PtyChild child(
        [] {
            const char earlier[] = "predtym napisane\r\n$ program\r\n";
            // Written straight to the terminal before any Console exists, as a shell's output
            // would be. The length leaves out the closing zero byte.
            ssize_t n = write(1, earlier, sizeof earlier - 1);
            (void)n;
            return program(shows_a_picture)();
        },
        30, 80, environment(""));
    ASSERT_TRUE(child.wait_until(shows(25, "posledny riadok")));
    const VirtualTerminal& t = child.terminal();
    EXPECT_TRUE(t.row_text(1).starts_with("obrazok"));
    bool kept = false;
    for (const std::string& line : t.scrollback()) kept = kept || line.starts_with("predtym napisane");
    EXPECT_TRUE(kept) << "the earlier lines are in the scrollback";
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    // After the end: the whole picture where it was, the prompt's place below it.
    EXPECT_TRUE(t.row_text(1).starts_with("obrazok"));
    EXPECT_TRUE(t.row_text(25).starts_with("posledny riadok"));
    // The picture keeps rows 1 to 25 of 30, so the prompt comes at the start of row 26.
    EXPECT_EQ(t.cursor(), std::make_pair(1, 26));
    // -1 stands for the default background, unlike the 0 of a black that was asked for.
    EXPECT_EQ(t.cell(1, 26).bg, -1) << "the row below is in the terminal's own colours";
    EXPECT_FALSE(t.alternate_screen_used());
    expect_terminal_given_back(child, "end");
}

TEST(TerminalBackend, ASmallTerminalShowsANoticeUntilItGrows) {
    // Rows come first here, columns first in the notice: 20, 60 is "60x20".
    PtyChild child(program(shows_a_picture), 20, 60, environment(""));
    ASSERT_TRUE(child.wait_until(anywhere("Terminal je prilis maly: treba 80x25, teraz 60x20.")));
    EXPECT_FALSE(anywhere("obrazok")(child.terminal()));
    child.resize(30, 100);
    // The program is waiting in read_key and writes nothing new, so the backend must redraw from
    // the picture it keeps.
    ASSERT_TRUE(child.wait_until(shows(1, "obrazok")));
    EXPECT_TRUE(shows(25, "posledny riadok")(child.terminal()));
    EXPECT_FALSE(anywhere("prilis maly")(child.terminal()));
    // One row short brings the notice back; 25 by 80 is the exact fit and must be enough.
    child.resize(24, 80);
    ASSERT_TRUE(child.wait_until(anywhere("teraz 80x24.")));
    child.resize(25, 80);
    ASSERT_TRUE(child.wait_until(shows(1, "obrazok")));
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    expect_terminal_given_back(child, "small");
}

TEST(TerminalBackend, AStopGivesTheTerminalBackAndTheReturnRedraws) {
    PtyChild child(program(shows_a_picture), 30, 80, environment(""));
    ASSERT_TRUE(child.wait_until(shows(1, "obrazok")));
    // Reads the settings anew at each call, so it can be asked before, during and after the stop.
    auto settings_restored = [&] {
        return harness::settings_differences(child.settings_before(), child.settings_now()).empty();
    };
    EXPECT_FALSE(settings_restored()) << "raw while running";
    child.send_signal(SIGTSTP);
    // Looks at the child's state, not at the screen; the settings must already be back when the
    // stop is seen.
    ASSERT_TRUE(child.wait_until([&](const VirtualTerminal&) { return child.stopped(); }));
    EXPECT_TRUE(settings_restored());
    // The shell writes while the program is stopped.
    child.terminal().feed("\x1b[H\x1b[2J[1]+  Stopped    program\r\n$ fg\r\n");
    child.send_signal(SIGCONT);
    // The shell's bytes erased the picture from the terminal in memory, so this text can only come
    // from a redraw.
    ASSERT_TRUE(child.wait_until(shows(1, "obrazok")));
    EXPECT_FALSE(child.stopped());
    // Waited for, so the test does not depend on whether the redraw or the raw mode comes first.
    EXPECT_TRUE(child.wait_until([&](const VirtualTerminal&) { return !settings_restored(); }));
    EXPECT_FALSE(anywhere("Stopped")(child.terminal()));
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    expect_terminal_given_back(child, "stop");
}

TEST(TerminalBackend, ColoursAsTheTerminalAnswersWithoutBeingTold) {
    // TERM=xterm says 8 colours and COLORTERM nothing; a terminal that reads
    // a 24-bit colour back gets the exact brown, one that answers nothing
    // its own 16 (brown as its yellow), or the 256 where TERM names them.
    struct Case {
        const char* what;
        const char* term;
        bool answers;
        int palette; // the terminal's palette number of brown, -1 for 24-bit
    };
    const Case cases[] = {
        {"TERM=xterm, a terminal that answers", "xterm", true, -1},
        {"TERM=xterm, one that answers nothing", "xterm", false, 3},
        {"TERM=xterm-256color, one that answers nothing", "xterm-256color", false, 130},
    };
    for (const Case& c : cases) {
        PtyChild child(program([](Console& con) {
                           con.set_text_colour(6);
                           con.write_char(219);
                           con.write("ram");
                           con.read_key();
                       }),
                       30, 80, environment("", c.term));
        child.answer_queries(c.answers);
        // The first paint is in what the environment says; the answers
        // draw it again in what they tell: the state to wait for.
        ASSERT_TRUE(child.wait_until([&c](const VirtualTerminal& t) {
            return shows(1, " ram")(t) && t.cell(2, 1).palette_fg == c.palette;
        })) << c.what;
        const VirtualTerminal& t = child.terminal();
        EXPECT_EQ(t.cell(2, 1).palette_fg, c.palette) << c.what;
        if (c.palette < 0) {
            EXPECT_EQ(t.cell(2, 1).fg, 6) << c.what << ": the exact VGA brown";
        }
        EXPECT_EQ(t.cell(1, 1).ch, U' ') << c.what << ": the block is a blank in its colour";
        EXPECT_EQ(t.cell(1, 1).palette_bg, c.palette) << c.what;
        child.type("q");
        EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0})) << c.what;
    }
}

TEST(TerminalBackend, ALateAnswerStillSetsTheColours) {
    // A slow terminal (a remote one): its answers come after the picture,
    // and the picture is drawn again in what they tell.
    PtyChild child(program([](Console& con) {
                       con.set_text_colour(6);
                       con.write("ram");
                       con.read_key();
                   }),
                   30, 80, environment("", "xterm"));
    child.answer_queries(false);
    ASSERT_TRUE(child.wait_until([](const VirtualTerminal& t) { return t.row_text(1).starts_with("ram"); }));
    EXPECT_EQ(child.terminal().cell(1, 1).palette_fg, 3) << "the 16 colours before the answers";
    child.wait_until([](const VirtualTerminal&) { return false; }, 300);
    child.answer_queries(true);
    EXPECT_TRUE(child.wait_until([](const VirtualTerminal& t) { return t.cell(1, 1).palette_fg == -1 && t.cell(1, 1).fg == 6; }))
        << "not drawn again in 24-bit colour";
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
}

// A terminal's own 16 colours as the tests' terminal keeps them: it
// answers the questions about them (st's way, ended by BEL) and, unless it
// ignores a set (Zutty does), takes the colours set; and it answers the
// attributes as st does. The terminal in memory is told not to answer, so
// that no 24-bit colour is read back and the palette is the way to exact
// colours.
class OwnPalette {
public:
    explicit OwnPalette(bool takes_sets) : takes_sets_(takes_sets) {}

    std::string operator()(std::string_view written) {
        pending_ += written;
        std::string replies;
        for (std::size_t at; (at = pending_.find("\x1b[c")) != std::string::npos;) {
            take_colours(pending_.substr(0, at), replies);
            replies += "\x1b[?6c";
            pending_.erase(0, at + 3);
        }
        const std::size_t last_string = pending_.rfind("\x1b]");
        const std::size_t kept = last_string != std::string::npos && pending_.find("\x1b\\", last_string) == std::string::npos
                                     ? last_string
                                     : pending_.size();
        take_colours(pending_.substr(0, kept), replies);
        pending_.erase(0, kept);
        return replies;
    }
    const std::string& colour(int n) const { return colours_[static_cast<std::size_t>(n)]; }
    bool as_at_first() const { return colours_ == first_colours; }
    int sets() const { return sets_; }

    // xterm's own 16.
    static constexpr std::array<const char*, 16> first_colours_spelled{
        "rgb:0000/0000/0000", "rgb:cdcd/0000/0000", "rgb:0000/cdcd/0000", "rgb:cdcd/cdcd/0000",
        "rgb:0000/0000/eeee", "rgb:cdcd/0000/cdcd", "rgb:0000/cdcd/cdcd", "rgb:e5e5/e5e5/e5e5",
        "rgb:7f7f/7f7f/7f7f", "rgb:ffff/0000/0000", "rgb:0000/ffff/0000", "rgb:ffff/ffff/0000",
        "rgb:5c5c/5c5c/ffff", "rgb:ffff/0000/ffff", "rgb:0000/ffff/ffff", "rgb:ffff/ffff/ffff"};
    static inline const std::array<std::string, 16> first_colours = [] {
        std::array<std::string, 16> c;
        for (std::size_t i = 0; i < c.size(); ++i) c[i] = first_colours_spelled[i];
        return c;
    }();

private:
    // Each OSC 4 of `part`, ended by ST: asked (?) or set.
    void take_colours(const std::string& part, std::string& replies) {
        for (std::size_t at = part.find("\x1b]4;"); at != std::string::npos; at = part.find("\x1b]4;", at + 1)) {
            const std::size_t end = part.find("\x1b\\", at);
            if (end == std::string::npos) return;
            const std::string body = part.substr(at + 4, end - at - 4);
            const std::size_t semicolon = body.find(';');
            const int n = std::stoi(body.substr(0, semicolon));
            const std::string colour = body.substr(semicolon + 1);
            if (n < 0 || n > 15) continue;
            if (colour == "?") {
                replies += "\x1b]4;" + std::to_string(n) + ";" + colours_[static_cast<std::size_t>(n)] + "\a";
            } else {
                ++sets_;
                if (takes_sets_) colours_[static_cast<std::size_t>(n)] = colour;
            }
        }
    }

    bool takes_sets_;
    std::array<std::string, 16> colours_ = first_colours;
    std::string pending_;
    int sets_ = 0;
};

TEST(TerminalBackend, WhereThePaletteCanBeSetItIsVgasForTheRunAndThenAsItWas) {
    struct Case {
        const char* what;
        bool takes_sets;
        std::function<void(PtyChild&)> end;
        ChildEnd ended;
        int palette_fg_during; // the brown text's palette number while the program runs
        int palette_fg_after;  // and after the end, -1 where the last picture is not drawn again
    };
    const auto type_q = [](PtyChild& c) { c.type("q"); };
    const std::vector<Case> cases = {
        {"a normal end: the last picture drawn again in the 256-colour nearest first", true, type_q, {true, 0}, 3, 130},
        {"Ctrl+Break", true, [](PtyChild& c) { c.type("\x1c"); }, {true, 255}, 3, 130},
        {"SIGTERM", true, [](PtyChild& c) { c.send_signal(SIGTERM); }, {true, 128 + SIGTERM}, 3, -1},
        {"kill -9: the guard puts the colours back", true, [](PtyChild& c) { c.send_signal(SIGKILL); },
         {false, SIGKILL}, 3, -1},
        {"a terminal that ignores the set: the 256-colour nearest", false, type_q, {true, 0}, 130, 130},
    };
    for (const Case& c : cases) {
        PtyChild child(program([](Console& con) {
                           con.set_text_colour(6);
                           con.write("ram");
                           while (con.read_key() != 'q') {
                           }
                       }),
                       30, 80, environment("", "xterm-256color"));
        child.answer_queries(false);
        auto palette = std::make_shared<OwnPalette>(c.takes_sets);
        child.also_answer([palette](std::string_view written) { return (*palette)(written); });
        ASSERT_TRUE(child.wait_until([&](const VirtualTerminal& t) {
            return t.row_text(1).starts_with("ram") && t.cell(1, 1).palette_fg == c.palette_fg_during &&
                   palette->sets() > 0;
        })) << c.what << ": brown is " << child.terminal().cell(1, 1).palette_fg;
        if (c.takes_sets) {
            EXPECT_EQ(palette->colour(3), "rgb:aa/55/00") << c.what << ": the terminal's brown is VGA's";
            EXPECT_EQ(palette->colour(12), "rgb:55/55/ff") << c.what << ": its light blue too";
        }
        c.end(child);
        EXPECT_EQ(child.wait_end(), c.ended) << c.what;
        // The guard after a kill -9 puts the colours back, then the settings.
        EXPECT_TRUE(child.settle([&](const PtyChild& p) {
            return palette->as_at_first() && harness::settings_differences(p.settings_before(), p.settings_now()).empty();
        })) << c.what << ": the terminal's colours are not as they were; its brown is " << palette->colour(3);
        if (c.palette_fg_after >= 0) {
            EXPECT_EQ(child.terminal().cell(1, 1).palette_fg, c.palette_fg_after) << c.what;
        }
        expect_terminal_given_back(child, c.what);
    }
}

// A view of the graphics screen that never has the memory for its picture.
class NoMemoryView final : public GraphicsView {
public:
    void show(const Framebuffer&) override { throw std::bad_alloc(); }
    bool has_own_keys() const override { return false; }
    ViewKeys take_keys(int) override { return {}; }
    void finish() override { throw std::bad_alloc(); }
};

TEST(TerminalBackend, NoMemoryForThePictureIsRunTimeError203EvenAtTheEnd) {
    // The first show of the picture fails, and so would the end's: the run
    // ends with 203 and its report on the screen, the terminal given back.
    PtyChild child(
        [] {
            GraphicsViews views;
            views.terminal_pixels = [](const core::Settings&, PixelTerminal&) { return std::make_unique<NoMemoryView>(); };
            Console con(make_terminal_backend(STDIN_FILENO, STDOUT_FILENO, core::Settings::from_environment(), views));
            std::string message;
            return run_block(con, [](Console& c) {
                c.write("graf");
                c.open_graphics("d:\\zq\\gdv");
                c.fill_bar(10, 10, 100, 100);
                c.read_key();
            }, message);
        },
        30, 80, environment(""));
    const auto end = child.wait_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (ChildEnd{true, 203}));
    EXPECT_TRUE(anywhere("Runtime error 203 at ")(child.terminal())) << child.terminal().row_text(1);
    expect_terminal_given_back(child, "no memory");
    EXPECT_TRUE(child.terminal().cursor_visible());
}

TEST(TerminalBackend, AnAnswerDuringTheEndDrawsNothingAfterTheLastPicture) {
    // The program ends at once, before the terminal has answered; its
    // answer comes while the end waits for it, and is taken, but the last
    // picture stays as it was left, with the cursor below it.
    PtyChild child(program([](Console& con) {
                       con.set_text_colour(6);
                       con.write("koniec");
                   }),
                   30, 80, environment("", "xterm"));
    child.answer_queries(false);
    bool answered = false;
    child.also_answer([&answered](std::string_view written) -> std::string {
        if (answered || written.find("\x1b[0 q") == std::string_view::npos) return "";
        answered = true; // the end's last bytes seen: the 24-bit colour read back
        return "\x1bP1$r0;38:2::1:2:3m\x1b\\";
    });
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(shows(1, "koniec")(child.terminal()));
    EXPECT_EQ(child.terminal().cell(1, 1).palette_fg, 3) << "drawn again after the end";
    EXPECT_EQ(child.terminal().cursor().second, 26) << "the cursor below the picture";
}

TEST(TerminalBackend, KeysTypedAmongTheAnswersKeepTheirOrder) {
    PtyChild child(program(key_echo), 30, 80, environment(""));
    child.type("xy"); // before the program has even asked
    ASSERT_TRUE(child.wait_until(shows(3, "120 121 "))) << child.terminal().row_text(3);
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
}

TEST(TerminalBackend, AnAnswerTrickledByteByByteIsNoKey) {
    // A terminal over a slow line: its answer comes a byte every 5 ms,
    // some 110 ms in all, never 30 ms without a byte; then a key.
    PtyChild child(program(key_echo), 30, 80, environment(""));
    child.answer_queries(false);
    ASSERT_TRUE(child.wait_until(shows(1, "Klavesy:")));
    const std::string answer = "\x1bP1$r0;38:2::1:2:3m\x1b\\";
    for (char c : answer) {
        child.type(std::string(1, c));
        child.wait_until([](const VirtualTerminal&) { return false; }, 5);
    }
    child.answer_queries(true); // the rest of the answers, the attributes among them
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    EXPECT_EQ(child.terminal().row_text(3).substr(0, 5), "113  ") << "the answer was typed: " << child.terminal().row_text(3);
}

TEST(TerminalBackend, AnEnterTypedBeforeTheStartIsAnEnter) {
    // As a shell leaves the terminal while a program starts: ICRNL has
    // made the Enter typed then a line feed before the terminal is raw. A
    // Ctrl+J typed into the raw terminal is a line feed still.
    const auto run = program(key_echo);
    PtyChild child([run] {
        termios t{};
        tcgetattr(STDIN_FILENO, &t);
        t.c_iflag |= ICRNL;
        t.c_lflag |= ICANON | ECHO;
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
        pollfd typed{STDIN_FILENO, POLLIN, 0};
        if (poll(&typed, 1, 10'000) != 1) return 3; // the line is in before the program starts
        return run();
    }, 30, 80, environment(""));
    child.type("a\r");
    ASSERT_TRUE(child.wait_until(shows(3, "97 13 "))) << child.terminal().row_text(3);
    child.type("\nq");
    EXPECT_TRUE(child.wait_until(shows(3, "97 13 10 113 "))) << child.terminal().row_text(3);
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
}

TEST(TerminalBackend, TheCursorIsThePcsUnderlineUntilTheEnd) {
    PtyChild child(program(shows_a_picture), 30, 80, environment(""));
    ASSERT_TRUE(child.wait_until(shows(1, "obrazok")));
    EXPECT_EQ(child.terminal().cursor_shape(), 2) << "an underline";
    EXPECT_TRUE(child.terminal().cursor_blinks());
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    EXPECT_EQ(child.terminal().cursor_shape(), 1) << "the terminal's own shape again";
}

TEST(TerminalBackend, WithoutUtf8TheBoxLinesAreTheTerminalsLineDrawing) {
    // The dice box of triple_dice and an accented title, with LANG=C.
    PtyChild child(program([](Console& con) {
                       con.write("\xda\xc4\xc4\xbf Ko\x9a" "ice\r\n\xc0\xc4\xc4\xd9");
                       con.read_key();
                   }),
                   30, 80, {{"TERM", "xterm"}, {"LANG", "C"}, {"DVANAST_KEYS", ""}});
    ASSERT_TRUE(child.wait_until(shows(2, "\u2514\u2500\u2500\u2518"))) << child.terminal().row_text(1);
    EXPECT_TRUE(shows(1, "\u250c\u2500\u2500\u2510 KoUice")(child.terminal())) << child.terminal().row_text(1);
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    child.terminal().feed("abc"); // the shell's letters afterwards are letters, not lines
    EXPECT_EQ(child.terminal().row_text(26).substr(0, 3), "abc");
}

TEST(TerminalBackend, AMonochromeTerminalShowsTheHighlight) {
    // star_shapes' menu: the chosen line black on light grey.
    PtyChild child(program([](Console& con) {
                       con.set_text_colour(15);
                       con.write("1 - stvorec\r\n");
                       con.set_text_colour(0);
                       con.set_background_colour(15);
                       con.write("2 - prazdny_stvorec");
                       con.read_key();
                   }),
                   30, 80, {{"TERM", "xterm"}, {"NO_COLOR", "1"}, {"DVANAST_KEYS", ""}});
    ASSERT_TRUE(child.wait_until(shows(2, "2 - prazdny_stvorec")));
    EXPECT_TRUE(child.terminal().cell(1, 2).reverse);
    EXPECT_FALSE(child.terminal().cell(1, 1).reverse);
    EXPECT_EQ(child.terminal().cell(1, 1).palette_fg, -1) << "no colour at all";
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
}

// Ten steps of 100 ms, each shown as its digit, then the time the program's
// clock says they took.
void ten_steps(Console& con) {
    const Nanos start = con.now();
    for (int i = 0; i < 10; ++i) {
        con.move_cursor(1, 1);
        con.write_whole(i);
        con.delay_ms(100);
    }
    con.move_cursor(1, 2);
    con.write("cas ");
    con.write_whole((con.now() - start) / nanos_per_ms);
    con.read_key();
}

TEST(TerminalBackend, WhileTheTerminalIsTooSmallTheProgramIsHeld) {
    PtyChild child(program(ten_steps), 25, 80, environment(""));
    ASSERT_TRUE(child.wait_until(shows(1, "3")));
    child.resize(20, 60);
    ASSERT_TRUE(child.wait_until(anywhere("prilis maly")));
    // A second with the notice on show: the steps wait.
    child.wait_until([](const VirtualTerminal&) { return false; }, 1000);
    child.resize(25, 80);
    ASSERT_TRUE(child.wait_until([](const VirtualTerminal& t) {
        return !anywhere("prilis maly")(t) && std::isdigit(static_cast<unsigned char>(t.row_text(1)[0]));
    })) << "the picture is not back";
    const std::string step = child.terminal().row_text(1).substr(0, 1);
    EXPECT_TRUE(step == "3" || step == "4") << "the steps went on under the notice: " << step;
    ASSERT_TRUE(child.wait_until(shows(2, "cas ")));
    const int took = std::stoi(child.terminal().row_text(2).substr(4));
    EXPECT_GE(took, 1000);
    EXPECT_LT(took, 1400) << "the program's clock ran while it was held";
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
}

TEST(TerminalBackend, AClockRateForTestsRunsThePausesThatManyTimesAsFast) {
    // Fifty pauses of 100 ms at DVANAST_CLOCK_RATE=10: half a second of real
    // time (the bound is generous; at the real rate it cannot be under 5 s),
    // and the program's clock says the five seconds went by.
    Env env = environment("");
    env.emplace_back("DVANAST_CLOCK_RATE", "10");
    PtyChild child(program([](Console& con) {
                       const Nanos start = con.now();
                       for (int i = 0; i < 50; ++i) con.delay_ms(100);
                       con.write("cas ");
                       con.write_whole((con.now() - start) / nanos_per_ms);
                       con.read_key();
                   }),
                   25, 80, env);
    ASSERT_TRUE(child.wait_until(shows(1, "cas "), 4000)) << "the pauses took their real time";
    EXPECT_GE(std::stoi(child.terminal().row_text(1).substr(4)), 5000);
    child.type("q");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
}

} // namespace
} // namespace screen
