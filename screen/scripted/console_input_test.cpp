// The Console's keyboard as a program meets it, run on key scripts: the
// typed line's editing and limits, whole numbers read from typed lines,
// keys without a character, and Ctrl+Break at each of its check points.
#include "screen/console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_error.h"
#include "screen/scripted/scripted_run.h"
#include "screen/testing/screen_rows.h"

namespace screen {
namespace {

using screen::testing::trimmed_row;

// The returned line and the echoed row are checked apart, because an erasure could be right in one
// and wrong in the other. Each script runs on a new screen and types less than a row, so row 1
// holds the whole echo and Enter leaves the cursor at the start of row 2.
TEST(TypedLine, EditingAsTheLineAndTheScreenShowIt) {
    struct Case {
        const char* what;
        const char* script;
        std::string line;      // what the program gets
        std::string shown;     // row 1 afterwards
    };
    const std::vector<Case> cases = {
        {"plain", "\"abc\" Enter", "abc", "abc"},
        {"Backspace erases the last character", "\"abc\" Backspace Enter", "ab", "ab"},
        {"Backspace, then more", "\"abc\" Backspace Backspace \"Z\" Enter", "aZ", "aZ"},
        {"Backspace on an empty line does nothing", "Backspace Backspace \"q\" Enter", "q", "q"},
        {"Esc erases the whole line", "\"abc\" Esc \"x\" Enter", "x", "x"},
        {"Esc on an empty line", "Esc Enter", "", ""},
        {"Tab is ignored", "\"a\" Tab \"b\" Enter", "ab", "ab"},
        {"keys without a character are ignored", "\"a\" Up F7 Ctrl+F4 scan:99 \"b\" Enter", "ab", "ab"},
        {"Ctrl+C is an ordinary character", "\"a\" code:3 Enter", "a\x03", "a\x03"},
        {"a typed 7 or 10 shows as its glyph", "\"a\" code:7 code:10 \"b\" Enter", "a\x07\nb", "a\x07\nb"},
        {"Backspace erases a typed 7 or 10 like any character",
         "\"a\" code:10 code:7 \"b\" Backspace Backspace Backspace \"c\" Enter", "ac", "ac"},
        {"an empty line", "Enter", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string got;
        auto run = run_scripted([&](Console& con) { got = con.read_typed_line(); }, c.script);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(got, c.line);
        EXPECT_EQ(trimmed_row(run.text, 1), c.shown);
        // Enter is echoed as a line end.
        EXPECT_EQ(run.text.cursor_x(), 1);
        EXPECT_EQ(run.text.cursor_y(), 2);
    }
}

TEST(TypedLine, EchoesAtTheCursorInTheCurrentColours) {
    auto run = run_scripted(
        [](Console& con) {
            con.move_cursor(10, 5);
            con.set_text_colour(14);
            con.set_background_colour(1);
            con.read_typed_line();
        },
        "\"hi\" Enter");
    // The echo starts where the cursor stood, h in column 10 and i in column 11, and takes both
    // colours set before the read. Enter then goes to column 1 of row 6, not back to column 10.
    EXPECT_EQ(run.text.at(10, 5), (Cell{'h', 14, 1}));
    EXPECT_EQ(run.text.at(11, 5), (Cell{'i', 14, 1}));
    EXPECT_EQ(run.text.cursor_x(), 1);
    EXPECT_EQ(run.text.cursor_y(), 6);
}

TEST(TypedLine, HoldsAtMost126Characters) {
    std::string got;
    // Of the 130 keys the last four find the line full and are dropped. Backspace must then take
    // the 126th character, not one of the dropped ones, which leaves 125 and room for exactly the
    // E.
    std::string keys(130, 'k');
    auto run = run_scripted([&](Console& con) { got = con.read_typed_line(); },
                            "\"" + keys + "\" Backspace \"E\" Enter");
    EXPECT_EQ(got, std::string(125, 'k') + "E");
    // 126 characters take row 1 and 46 cells of row 2; nothing beyond was echoed.
    EXPECT_EQ(trimmed_row(run.text, 1), std::string(80, 'k'));
    EXPECT_EQ(trimmed_row(run.text, 2), std::string(45, 'k') + "E");
}

// A "Q" typed after the erasures lands where the last erased character was.
TEST(TypedLine, BackspaceErasesAcrossTheWrapAndTheScroll) {
    struct Case {
        const char* what;
        const char* script;
        int row; // the row that ends in "aQ" once Enter is echoed
    };
    // The last two numbers of `start` are the column and row of the first character, so "a" lands
    // in column 79 and "b" in column 80. On row 25 the "b" wraps and scrolls the pair to row 24;
    // Backspace has to follow it there, "Q" fills column 80 again with the cursor now on row 25,
    // and Enter scrolls once more, to row 23.
    const std::vector<Case> cases = {
        {"the character in column 80", "start 7 0 79 3 \"ab\" Backspace \"Q\" Enter", 3},
        {"back over the wrap", "start 7 0 79 3 \"abc\" Backspace Backspace \"Q\" Enter", 3},
        {"the bottom-right character that scrolled", "start 7 0 79 25 \"ab\" Backspace \"Q\" Enter", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string got;
        auto run = run_scripted([&](Console& con) { got = con.read_typed_line(); }, c.script);
        EXPECT_EQ(got, "aQ");
        EXPECT_EQ(trimmed_row(run.text, c.row), std::string(78, ' ') + "aQ");
        // The rows below must be blank: in the second case "c" had wrapped to row 4 and its
        // erasure has to clear it there.
        for (int y = c.row + 1; y <= 25; ++y) EXPECT_EQ(trimmed_row(run.text, y), "") << y;
    }
}

TEST(WholeNumber, FromTypedLines) {
    struct Case {
        const char* script;
        int status;            // 0, or the run-time error
        std::int32_t value;
    };
    // Blanks before the number are skipped and a blank ends it, but any other character touching
    // it gives 106. Lines with nothing but blanks are passed over until one holds a number. The
    // lowest value is spelt as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    const std::vector<Case> cases = {
        {"\"42\" Enter", 0, 42},
        {"\"  -7  rest of line\" Enter", 0, -7},
        {"\"+3\" Enter", 0, 3},
        {"\"$FF\" Enter", 0, 255},
        {"\"2147483647\" Enter", 0, 2147483647},
        {"\"-2147483648\" Enter", 0, -2147483647 - 1},
        {"Enter \"   \" Enter \"5\" Enter", 0, 5},
        {"\"12a\" Enter", 106, 0},
        {"\"abc\" Enter", 106, 0},
        {"\"-\" Enter", 106, 0},
        {"\"2147483648\" Enter", 106, 0},
        {"\"1.5\" Enter", 106, 0},
    };
    for (const auto& c : cases) {
        std::int32_t got = 0;
        auto run = run_scripted([&](Console& con) { got = con.read_whole_number(); }, c.script);
        EXPECT_EQ(run.status, c.status) << c.script;
        // After an error the assignment to `got` never happened, so only a good read has a value
        // to compare.
        if (c.status == 0) {
            EXPECT_EQ(got, c.value) << c.script;
        }
    }
}

// A typed number is read as a signed 32-bit number first (106 when it is
// none), and only then checked against the variable that receives it (201).
TEST(WholeNumber, IntoVariablesOfSmallerRange) {
    struct Case {
        const char* typed;
        int into_byte, into_16_bits; // the status of each run
    };
    // The byte takes 0 to 255 and the 16 bits are signed, -32768 to 32767. So $FFFF is read as
    // 65535 and refused by both, not wrapped to -1.
    const std::vector<Case> cases = {
        {"255", 0, 0},
        {"256", 201, 0},
        {"-1", 201, 0},
        {"32767", 201, 0},
        {"32768", 201, 201},
        {"-32769", 201, 201},
        {"$FFFF", 201, 201},
        {"2147483648", 106, 106},
        {"300x", 106, 106},
    };
    for (const auto& c : cases) {
        std::string script = std::string("\"") + c.typed + "\" Enter";
        // An error ends its run, so each variable size needs a run of its own on the same keys.
        auto byte = run_scripted([](Console& con) { common::in_range<std::uint8_t>(con.read_whole_number()); }, script);
        auto word = run_scripted([](Console& con) { common::in_range<std::int16_t>(con.read_whole_number()); }, script);
        EXPECT_EQ(byte.status, c.into_byte) << c.typed << " into a byte";
        EXPECT_EQ(word.status, c.into_16_bits) << c.typed << " into 16 bits";
    }
}

// The first call takes 1 and drops the 2 with the rest of its line; the second call therefore
// waits for a new line and gets 3.
TEST(WholeNumber, TheRestOfTheLineIsDiscarded) {
    std::vector<std::int32_t> got;
    auto run = run_scripted(
        [&](Console& con) {
            got.push_back(con.read_whole_number());
            got.push_back(con.read_whole_number());
        },
        "\"1 2\" Enter \"3\" Enter");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(got, (std::vector<std::int32_t>{1, 3}));
}

TEST(WholeNumber, AnInvalidNumberEndsTheRunWithTheMessageAtTheCursor) {
    auto run = run_scripted([](Console& con) { con.read_whole_number(); }, "\"x1\" Enter");
    EXPECT_EQ(run.status, 106);
    EXPECT_EQ(trimmed_row(run.text, 1), "x1");
    // The typed line's Enter has already moved the cursor, so the message starts on row 2. Its
    // address is checked only by length, and the digits are free to differ.
    EXPECT_TRUE(trimmed_row(run.text, 2).starts_with("Runtime error 106 at ")) << trimmed_row(run.text, 2);
    EXPECT_EQ(trimmed_row(run.text, 2).size(), std::string("Runtime error 106 at 0000:0000.").size());
    EXPECT_EQ(run.text.cursor_x(), 1);
    EXPECT_EQ(run.text.cursor_y(), 3);
}

TEST(ConsoleReadKey, KeysWithoutACharacterGiveZeroThenTheScanCode) {
    std::vector<int> codes;
    auto run = run_scripted(
        [&](Console& con) {
            // Six keys without a character take two reads each and "a" takes one, 13 in all.
            for (int i = 0; i < 13; ++i) codes.push_back(con.read_key());
        },
        "Up Down Left Right F7 Ctrl+F4 a code:0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(codes, (std::vector<int>{0, 72, 0, 80, 0, 75, 0, 77, 0, 65, 0, 97, 'a'}));
}

// One Right key gives two reads, 0 and then 77. Between them `key_waiting` must still say yes,
// although no further key was typed, or a polling program would lose the second half.
TEST(ConsoleReadKey, KeyWaitingSeesTheScanCodeStillWaitingAndConsumesNothing) {
    std::vector<int> seen;
    run_scripted(
        [&](Console& con) {
            seen.push_back(con.key_waiting());
            seen.push_back(con.key_waiting());
            seen.push_back(con.read_key());
            seen.push_back(con.key_waiting());
            seen.push_back(con.read_key());
        },
        "Right");
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 0, 1, 77}));
}

TEST(CtrlBreak, ActedOnAtEachCheckPoint) {
    struct Case {
        const char* what;
        const char* script;
        std::function<void(Console&)> block;
        std::string row1;   // what the screen shows, "^C" included
        long long time_ms;  // when the break was acted on
    };
    // A break waits until the program reaches a check point, so the time is that of the check, not
    // of the key. Polling every 10 ms, `key_waiting` looks at 0, 10, 20 and 30 and meets a break
    // typed at 25 only at 30; a blocking read meets one at 40 right at 40. The check comes before
    // the call's own effect: "b" is not written, "kept" is not cleared, and a waiting "x" is not
    // handed over.
    const std::vector<Case> cases = {
        {"at the next output", "Break", [](Console& con) { con.write("never"); }, "^C", 0},
        {"at a single character", "wait 10 Break",
         [](Console& con) {
             con.write_char('a');
             con.delay_ms(20);
             con.write_char('b');
         },
         "a^C", 20},
        {"at clear_screen, which leaves the screen as it was", "wait 10 Break",
         [](Console& con) {
             con.write("kept");
             con.delay_ms(20);
             con.clear_screen();
         },
         "kept^C", 20},
        {"not inside a delay: the delay completes, the next output acts", "wait 50 Break",
         [](Console& con) {
             con.write("a");
             con.delay_ms(100);
             con.write("b");
         },
         "a^C", 100},
        {"at key_waiting", "wait 25 Break",
         [](Console& con) {
             while (!con.key_waiting()) con.delay_ms(10);
         },
         "^C", 30},
        {"at a blocking read_key", "wait 40 Break x", [](Console& con) { con.read_key(); }, "^C", 40},
        {"inside a typed line", "\"12\" wait 10 Break \"3\" Enter",
         [](Console& con) { con.read_typed_line(); }, "12^C", 10},
        {"at the end of the program", "wait 5 Break", [](Console& con) { con.delay_ms(100); }, "^C", 100},
        {"before keys already waiting", "x Break", [](Console& con) { con.read_key(); }, "^C", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_scripted(c.block, c.script);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(trimmed_row(run.text, 1), c.row1);
        EXPECT_EQ(run.text.cursor_x(), 1); // "^C" and a line end
        EXPECT_EQ(run.text.cursor_y(), 2);
        EXPECT_EQ(run.time_ms, c.time_ms);
    }
}

// Code 3 reaches the program as a plain character and the run ends with 0, where a break would end
// it with 255. Starting `got` at -1 shows that the read really took place.
TEST(CtrlBreak, CtrlCIsCodeThree) {
    int got = -1;
    auto run = run_scripted([&](Console& con) { got = con.read_key(); }, "code:3");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(got, 3);
}

TEST(RunError, MessageAndLineEndAtTheCursorAndTheCodeAsStatus) {
    auto run = run_scripted(
        [](Console& con) {
            con.move_cursor(70, 25);
            con.write("x");
            common::fail(common::error::range);
        },
        "");
    // The "x" takes column 70, so ten characters of the message fit on row 25 and the rest wraps,
    // which scrolls the screen once. The line end scrolls it again, leaving the two parts on rows
    // 23 and 24 and the cursor on an empty row 25.
    EXPECT_EQ(run.status, 201);
    // The message wraps at column 80 and the line end scrolls the bottom row.
    std::string all = trimmed_row(run.text, 23) + "|" + trimmed_row(run.text, 24);
    EXPECT_NE(all.find("xRuntime e"), std::string::npos) << all;
    EXPECT_TRUE(trimmed_row(run.text, 24).ends_with(".")) << trimmed_row(run.text, 24);
    EXPECT_EQ(trimmed_row(run.text, 25), "");
    EXPECT_EQ(run.text.cursor_x(), 1);
    EXPECT_EQ(run.text.cursor_y(), 25);
}

} // namespace
} // namespace screen
