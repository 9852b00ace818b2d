// The questions asked of a terminal, and what each reply answers: the
// first open question of its kind that takes it, none once the attributes
// closed the batch, none for a reply that reports a failure or answers
// nothing that was asked.
#include "screen/terminal/answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace screen {
namespace {

using Kind = TerminalReply::Kind;

// Only the terminal's name is set and the other settings keep their defaults, so the cases differ
// by terminal alone: "linux" below gets a single question where "xterm" gets the full batch.
core::Settings settings(const char* term) {
    core::Settings s;
    s.term = term;
    return s;
}

// Puts the answers into one line of text, so that a single comparison covers them and a failure
// shows the differing field by name. The palette entries and palette_checked are not part of it; a
// difference there goes unseen unless a test reads those fields itself, as the palette test does.
std::string describe(const Answers& a) {
    return std::string(a.attributes ? "attributes " : "") + (a.sixel ? "sixel " : "") +
           (a.direct_read_back ? "direct " : "") + (a.palette_read_back ? "palette " : "") +
           (a.colour_read_back ? "colour " : "") + "count " + std::to_string(a.colour_count) + " version '" +
           a.version + "' area " + std::to_string(a.sixel_width) + "x" + std::to_string(a.sixel_height) + " max " +
           std::to_string(a.sixel_max_width) + "x" + std::to_string(a.sixel_max_height) + " cell " +
           std::to_string(a.cell_width) + "x" + std::to_string(a.cell_height) + " text area " +
           std::to_string(a.area_width) + "x" + std::to_string(a.area_height) + " in " + std::to_string(a.area_columns) +
           "x" + std::to_string(a.area_rows);
}

// Each case feeds its replies in order to a fresh TerminalAnswers, because a reply can use up a
// question and so change what the next one answers. Both sides are checked: what take() returned
// for each reply, and the answers gathered at the end.
TEST(TerminalAnswers, EachReplyAnswersTheFirstOpenQuestionOfItsKind) {
    struct Case {
        const char* what;
        bool pixels;
        std::vector<TerminalReply> replies;
        std::vector<bool> answered; // what take() said of each reply
        Answers want;
        // Stays false unless the case contains a primary attributes reply, the one kind here that
        // closes the batch.
        bool closed = false;
    };
    Answers both;
    both.direct_read_back = both.palette_read_back = both.colour_read_back = true;
    Answers palette_only;
    palette_only.palette_read_back = palette_only.colour_read_back = true;
    // A 256-colour reply to the first question shows that colours can be read back, but proves
    // neither 24-bit colour nor the palette question, which is still open. So only the general
    // flag is set.
    Answers reduced;
    reduced.colour_read_back = true;
    Answers area;
    area.sixel_width = 880;
    area.sixel_height = 475;
    // Copied once the area is filled in: the later reply with the largest size must add to the
    // current size, not replace it.
    Answers area_and_max = area;
    area_and_max.sixel_max_width = area_and_max.sixel_max_height = 1000;
    // Window reports give height before width. "6;19;10" is a cell 10 wide and 19 high,
    // "4;475;880" an area 880 wide and 475 high, and "8;25;80" is 25 rows of 80 columns.
    Answers cell;
    cell.cell_width = 10;
    cell.cell_height = 19;
    cell.area_width = 880;
    cell.area_height = 475;
    cell.area_columns = 80;
    cell.area_rows = 25;
    Answers counted;
    counted.colour_count = 256;
    // Sixel is a 4 among the parameters after the first, as in "63;1;2;4;6". In "4;6" the 4 comes
    // first and is the class, so the attributes count as received but sixel stays false.
    Answers attributes;
    attributes.attributes = attributes.sixel = true;
    Answers attributes_no_sixel;
    attributes_no_sixel.attributes = true;

    // A failure is treated differently by kind. A status string "0$r" is taken and uses up its
    // read-back question, so the next reply belongs to the second one. A failed sixel report such
    // as "1;3;0" is not taken and leaves the question open for a later success.
    const std::vector<Case> cases = {
        {"the two read-backs, in order", false,
         {{Kind::status_string, "1$r0;38:2::1:2:3m"}, {Kind::status_string, "1$r0;38:5:123m"}}, {true, true}, both},
        {"the first not understood, the second read back", false,
         {{Kind::status_string, "0$r"}, {Kind::status_string, "1$r0;38:5:123m"}}, {true, true}, palette_only},
        {"a 24-bit colour read back as the nearest 256-colour one", false,
         {{Kind::status_string, "1$r0;38;5;16m"}}, {true}, reduced},
        {"a third read-back answers nothing", false,
         {{Kind::status_string, "0$r"}, {Kind::status_string, "0$r"}, {Kind::status_string, "1$r0;38:5:123m"}},
         {true, true, false}, {}},
        {"sixel areas: failures pass, the next is the area now, then the largest", true,
         {{Kind::graphics_attributes, "1;3;0"}, {Kind::graphics_attributes, "2;3;0"},
          {Kind::graphics_attributes, "2;0;880;475"}, {Kind::graphics_attributes, "2;0;1000;1000"}},
         {false, false, true, true}, area_and_max},
        {"questions about pixels not asked: their replies answer nothing", false,
         {{Kind::graphics_attributes, "2;0;880;475"}, {Kind::window_report, "6;19;10"}}, {false, false}, {}},
        {"the text area, the cell, the cells: each report its own question, once", true,
         {{Kind::window_report, "4;475;880"}, {Kind::window_report, "6;19;10"}, {Kind::window_report, "8;25;80"},
          {Kind::window_report, "8;30;100"}, {Kind::window_report, "3;0;0"}},
         {true, true, true, false, false}, cell},
        {"the count of colours; a capability not asked for answers nothing", false,
         {{Kind::capability, "1+r524742"}, {Kind::capability, "1+r636f6c6f7273=323536"}}, {false, true}, counted},
        {"a capability the terminal does not have is an answer", false,
         {{Kind::capability, "0+r636f6c6f7273"}, {Kind::capability, "1+r636f6c6f7273=323536"}}, {true, false}, {}},
        {"the attributes close the batch", false,
         {{Kind::primary_attributes, "63;1;2;4;6"}, {Kind::version, "XTerm(379)"}}, {true, false}, attributes, true},
        {"a 4 that is the class of the terminal is not sixel", false,
         {{Kind::primary_attributes, "4;6"}}, {true}, attributes_no_sixel, true},
        {"secondary attributes answer nothing", false, {{Kind::secondary_attributes, "41;351;0"}}, {false}, {}},
    };
    for (const Case& c : cases) {
        TerminalAnswers answers(settings("xterm"), c.pixels);
        std::vector<bool> answered;
        for (const TerminalReply& r : c.replies) answered.push_back(answers.take(r, 0));
        // The results are compared as a whole list, so a reply that was wrongly taken or refused
        // shows up even when the final answers happen to agree.
        EXPECT_EQ(answered, c.answered) << c.what;
        EXPECT_EQ(describe(answers.answers()), describe(c.want)) << c.what;
        EXPECT_EQ(answers.closed(), c.closed) << c.what;
    }
}

TEST(TerminalAnswers, TheQuestionsEndWithTheAttributesWhichEveryTerminalAnswers) {
    const core::Settings xterm = settings("xterm");
    for (bool pixels : {false, true}) {
        // The string is kept in a variable of its own because the TerminalAnswers that made it is
        // gone at the end of this statement.
        const std::string q = TerminalAnswers(xterm, pixels).questions();
        // The attributes request has to come last: its reply closes the batch, so the reply to a
        // question placed after it would no longer be taken.
        EXPECT_TRUE(q.ends_with("\x1b[c")) << pixels;
        EXPECT_NE(q.find("\x1bP$qm\x1b\\"), std::string::npos) << pixels;
        // find() gives npos, the largest value, when the reset is missing, so this comparison also
        // fails if the colours are never put back.
        EXPECT_TRUE(q.find("\x1b[0m") < q.find("\x1b[c")) << "the colours set to ask are put back";
        // These ask for the cell size, the text area in pixels and the text area in cells, which
        // come back as reports 6, 4 and 8. They must be there exactly when pixels are wanted.
        for (const char* window : {"\x1b[16t", "\x1b[14t", "\x1b[18t"})
            EXPECT_EQ(q.find(window) != std::string::npos, pixels) << window;
        EXPECT_EQ(q.find("\x1b[?2;1;0S") != std::string::npos, pixels);
    }
    // The Linux console would print the strings it does not know.
    EXPECT_EQ(TerminalAnswers(settings("linux"), true).questions(), "\x1b[c");
}

// Follows the palette through both rounds on one object: the colours as they were at the start,
// then the same entries asked again after the set. The steps depend on each other, so their order
// matters.
TEST(TerminalAnswers, TheSixteenColoursAskedAndReadBackAfterTheSet) {
    // The third argument asks for the sixteen palette colours; the object made without it further
    // down must not ask for them.
    TerminalAnswers answers(settings("st-256color"), false, true);
    const std::string q = answers.questions();
    EXPECT_NE(q.find("\x1b]4;0;?\x1b\\"), std::string::npos);
    EXPECT_TRUE(q.find("\x1b]4;15;?\x1b\\") < q.find("\x1b[c")) << "asked before the attributes";
    EXPECT_EQ(TerminalAnswers(settings("st-256color"), false).questions().find("\x1b]4;"), std::string::npos)
        << "not asked where not wanted";
    struct Reply {
        std::string text;
        bool answers;
    };
    const std::vector<Reply> replies = {
        {"6;rgb:0000/cdcd/cdcd", true},
        {"6;rgb:1111/1111/1111", false},  // entry 6 is in
        {"rgb:aaaa/5555/0000", false},    // tmux's, with no entry
        {"7;rgb:e5/e5/e5", true},         // two digits a channel
        {"8;#7f7f7f", false},             // not the rgb: spelling
        {"9;rgb:ff\x1b[2J/00/00", false}, // no control byte goes back to the terminal later
        {"16;rgb:0000/0000/0000", false}, // not asked
    };
    // One object takes all the rows, so a row can depend on those before it: entry 6 is refused
    // the second time only because the first reply filled it.
    for (const Reply& r : replies)
        EXPECT_EQ(answers.take({Kind::palette_colour, r.text}, 0), r.answers) << r.text;
    // The colour is kept in the terminal's own spelling, not turned into numbers: entry 7 keeps
    // its two digits a channel.
    EXPECT_EQ(answers.answers().palette[6], "rgb:0000/cdcd/cdcd");
    EXPECT_EQ(answers.answers().palette[7], "rgb:e5/e5/e5");
    EXPECT_EQ(answers.answers().palette[8], "");
    // Closes the first round. The next line is an ASSERT because the second round means nothing if
    // this one is still open.
    EXPECT_TRUE(answers.take({Kind::primary_attributes, "6"}, 0));
    ASSERT_TRUE(answers.closed());
    // After the set: the same questions again, closed by the attributes again.
    const std::string again = answers.check_palette(0);
    EXPECT_TRUE(again.starts_with("\x1b]4;0;?\x1b\\") && again.ends_with("\x1b[c")) << again;
    // Asking again reopens the batch, so the wait for the attributes starts over.
    EXPECT_FALSE(answers.closed());
    EXPECT_TRUE(answers.take({Kind::palette_colour, "8;rgb:0000/0000/0000"}, 0));
    EXPECT_EQ(answers.answers().palette[8], "") << "what the start did not get is given up";
    // In the second round replies go to palette_after_set, even for an entry such as 8 that the
    // first round left empty. Written to palette, a colour already changed by the set would pass
    // for the original.
    EXPECT_EQ(answers.answers().palette_after_set[8], "rgb:0000/0000/0000");
    EXPECT_TRUE(answers.take({Kind::palette_colour, "6;rgb:aaaa/5555/0000"}, 0));
    EXPECT_EQ(answers.answers().palette_after_set[6], "rgb:aaaa/5555/0000");
    EXPECT_EQ(answers.answers().palette[6], "rgb:0000/cdcd/cdcd") << "the colour as it was stays";
    // Colours that have arrived do not complete the check, since some entries may never be
    // answered; only the attributes reply does.
    EXPECT_FALSE(answers.answers().palette_checked);
    EXPECT_TRUE(answers.take({Kind::primary_attributes, "6"}, 0));
    EXPECT_TRUE(answers.answers().palette_checked);
    EXPECT_TRUE(answers.closed());
}

// A channel may have one to four hex digits and is brought to eight bits whatever its length: "a"
// gives 0xaa, not 0x0a, and "cdc" gives 0xcd. Five digits, an empty channel, a digit that is not
// hex, or a number of channels other than three yields no colour.
TEST(TerminalAnswers, PaletteColoursInTheirSpellings) {
    struct Case {
        std::string spelled;
        std::optional<Rgb> colour;
    };
    const std::vector<Case> cases = {
        {"rgb:aaaa/5555/0000", Rgb{0xaa, 0x55, 0}}, {"rgb:aa/55/00", Rgb{0xaa, 0x55, 0}},
        {"rgb:a/5/0", Rgb{0xaa, 0x55, 0}},          {"rgb:cdc/000/fff", Rgb{0xcd, 0, 0xff}},
        {"rgb:FFFF/ffff/0", Rgb{0xff, 0xff, 0}},    {"rgb:7f7f/7f7f/7f7f", Rgb{0x7f, 0x7f, 0x7f}},
        {"rgb:aaaaa/0/0", std::nullopt},             {"rgb:aa/55", std::nullopt},
        {"rgb:aa/55/00/11", std::nullopt},           {"rgb:/55/00", std::nullopt},
        {"rgb:ag/55/00", std::nullopt},              {"#aa5500", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(palette_colour_of(c.spelled), c.colour) << c.spelled;
}

TEST(TerminalAnswers, HowLongTheAnswersAreWaitedForFollowsTheTerminal) {
    constexpr Nanos ms = nanos_per_ms;
    struct Case {
        const char* what;
        std::vector<int> replies_ms; // when each reply came, DA1 not among them
        bool closed;
        Nanos until;                 // awaited until, from the questions
    };
    // The wait is the longer of twenty times the first reply's delay and the last reply plus twice
    // the longest pause, held between 10 and 1000 ms. For {1, 2, 300} the pause is 298, so 300 + 2
    // * 298 = 896 beats 20 * 1. For {200, 400} twenty times 200 is 4000, cut to 1000.
    const std::vector<Case> cases = {
        {"nothing came: 30 ms", {}, false, 30 * ms},
        {"a terminal at hand, its first in 0.3 ms: 10 ms at least", {0, 0, 0}, false, 10 * ms},
        {"VTE, 10 ms a question: twenty times its first", {10, 20, 30}, false, 200 * ms},
        {"a pause between two: twice it from the last", {1, 2, 300}, false, 896 * ms},
        {"a slow line: a second at most", {200, 400}, false, 1000 * ms},
        {"all in: nothing is awaited", {1}, true, 0},
    };
    for (const Case& c : cases) {
        // Not zero, so that a time counted from the questions cannot be mistaken for one on the
        // clock, and the 0 of a closed batch stands apart.
        const Nanos start = 1000 * ms;
        TerminalAnswers answers(settings("xterm"), false);
        answers.asked(start);
        // These are failures, yet they time the terminal as well as successes would. There are
        // three, so a case may list at most three times.
        const std::vector<TerminalReply> replies = {{Kind::status_string, "0$r"},
                                                    {Kind::status_string, "0$r"},
                                                    {Kind::capability, "0+r636f6c6f7273"}};
        for (std::size_t i = 0; i < c.replies_ms.size(); ++i) answers.take(replies[i], start + c.replies_ms[i] * ms);
        if (c.closed) answers.take({Kind::primary_attributes, "6"}, start + 2 * ms);
        EXPECT_EQ(answers.awaited_until(), c.closed ? 0 : start + c.until) << c.what;
        // A caller's own deadline is never put off: at 5 ms it comes before the end of the wait in
        // each open case and is returned unchanged. Once closed, the result is 0, already past, so
        // nothing is waited for.
        EXPECT_EQ(answers.wait_end(start + 5 * ms), std::min(start + 5 * ms, answers.awaited_until())) << c.what;
    }
}

} // namespace
} // namespace screen
