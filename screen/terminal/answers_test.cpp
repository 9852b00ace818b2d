// The questions asked of a terminal, and what each reply answers: the
// first open question of its kind that takes it, none once the attributes
// closed the batch, none for a reply that reports a failure or answers
// nothing that was asked.
#include "screen/terminal/answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screen {
namespace {

using Kind = TerminalReply::Kind;

core::Settings settings(const char* term) {
    core::Settings s;
    s.term = term;
    return s;
}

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

TEST(TerminalAnswers, EachReplyAnswersTheFirstOpenQuestionOfItsKind) {
    struct Case {
        const char* what;
        bool pixels;
        std::vector<TerminalReply> replies;
        std::vector<bool> answered; // what take() said of each reply
        Answers want;
        bool closed = false;
    };
    Answers both;
    both.direct_read_back = both.palette_read_back = both.colour_read_back = true;
    Answers palette_only;
    palette_only.palette_read_back = palette_only.colour_read_back = true;
    Answers reduced;
    reduced.colour_read_back = true;
    Answers area;
    area.sixel_width = 880;
    area.sixel_height = 475;
    Answers area_and_max = area;
    area_and_max.sixel_max_width = area_and_max.sixel_max_height = 1000;
    Answers cell;
    cell.cell_width = 10;
    cell.cell_height = 19;
    cell.area_width = 880;
    cell.area_height = 475;
    cell.area_columns = 80;
    cell.area_rows = 25;
    Answers counted;
    counted.colour_count = 256;
    Answers attributes;
    attributes.attributes = attributes.sixel = true;
    Answers attributes_no_sixel;
    attributes_no_sixel.attributes = true;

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
        for (const TerminalReply& r : c.replies) answered.push_back(answers.take(r));
        EXPECT_EQ(answered, c.answered) << c.what;
        EXPECT_EQ(describe(answers.answers()), describe(c.want)) << c.what;
        EXPECT_EQ(answers.closed(), c.closed) << c.what;
    }
}

TEST(TerminalAnswers, TheQuestionsEndWithTheAttributesWhichEveryTerminalAnswers) {
    const core::Settings xterm = settings("xterm");
    for (bool pixels : {false, true}) {
        const std::string q = TerminalAnswers(xterm, pixels).questions();
        EXPECT_TRUE(q.ends_with("\x1b[c")) << pixels;
        EXPECT_NE(q.find("\x1bP$qm\x1b\\"), std::string::npos) << pixels;
        EXPECT_TRUE(q.find("\x1b[0m") < q.find("\x1b[c")) << "the colours set to ask are put back";
        for (const char* window : {"\x1b[16t", "\x1b[14t", "\x1b[18t"})
            EXPECT_EQ(q.find(window) != std::string::npos, pixels) << window;
        EXPECT_EQ(q.find("\x1b[?2;1;0S") != std::string::npos, pixels);
    }
    // The Linux console would print the strings it does not know.
    EXPECT_EQ(TerminalAnswers(settings("linux"), true).questions(), "\x1b[c");
}

} // namespace
} // namespace screen
