// The pipe backend as a shell user meets it: keys piped in (a line feed is
// Enter), the text screen printed as plain text at the end, the end of the
// input while the program waits for a key ending the run at 124, and SIGINT
// as Ctrl+Break.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "screen/pipe/pipe_backend.h"
#include "screen/console/console.h"
#include "screen/console/run.h"

namespace screen {
namespace {

struct PipedRun {
    int status = 0;
    std::string printed; // what the backend wrote at the end
    std::string message;
};

// Runs the block with `input` piped in; what it prints goes to a temporary file.
PipedRun run_piped(const std::function<void(Console&)>& block, const std::string& input,
                   PrintedText text = PrintedText::utf8) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    std::FILE* out = std::tmpfile();
    PipedRun run;
    {
        Console con(make_pipe_backend(fds[0], fileno(out), text));
        run.status = run_block(con, block, run.message);
    }
    close(fds[0]);
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) run.printed += static_cast<char>(c);
    std::fclose(out);
    return run;
}

TEST(PipeBackend, TypedLinesFromPipedBytes) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"line feeds end lines", "ab\ncd\n", {"ab", "cd"}},
        {"a carriage return and line feed are one Enter", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"a carriage return alone is Enter", "ab\rcd\r", {"ab", "cd"}},
        {"an empty line", "\nx\n", {"", "x"}},
        {"DEL erases like Backspace", "abc\x7f\nz\n", {"ab", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> got;
        auto run = run_piped(
            [&](Console& con) {
                got.push_back(con.read_typed_line());
                got.push_back(con.read_typed_line());
            },
            c.input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(got, c.lines);
    }
}

TEST(PipeBackend, TerminalKeySequencesBecomePcKeys) {
    std::vector<int> codes;
    auto run = run_piped(
        [&](Console& con) {
            for (int i = 0; i < 6; ++i) codes.push_back(con.read_key());
        },
        "\x1b[A\x1b[18~\x03\x1b");
    EXPECT_EQ(run.status, 0);
    // Up, F7, Ctrl+C as 3, and a lone Esc at the end of the input.
    EXPECT_EQ(codes, (std::vector<int>{0, 72, 0, 65, 3, 27}));
}

TEST(PipeBackend, TheScreenIsPrintedAsPlainTextAtTheEnd) {
    auto run = run_piped(
        [](Console& con) {
            con.write("Ahoj   ");
            con.write_char(1);
            con.move_cursor(5, 3);
            con.set_text_colour(12);
            con.write("\x1b[2J");   // program data: shown as glyphs, never as an escape
            con.move_cursor(1, 24); // the cursor alone does not keep a row
        },
        "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.printed, "Ahoj   \u263A\n\n    \u2190[2J\n");
}

// Outside UTF-8 every glyph is printed as an ASCII sign like it: no byte of
// 128 or more, so no C1 control (a box corner's UTF-8 ends in 0x9b, a CSI
// on an 8-bit terminal) and no UTF-8.
TEST(PipeBackend, OutsideUtf8TheScreenIsPrintedInAscii) {
    auto every_glyph = [](Console& con) {
        for (int code = 0; code < 256; ++code) {
            const bool control = code == 13 || code == 10 || code == 8 || code == 7; // they move, or ring
            con.move_cursor(code % 64 + 1, code / 64 + 1);
            con.write_char(static_cast<std::uint8_t>(control ? 'x' : code));
        }
        con.move_cursor(1, 6);
        con.write("\xbe\xc4\xb3\xda\xb0\x82\x9b\x01");
    };
    auto run = run_piped(every_glyph, "", PrintedText::ascii);
    EXPECT_EQ(run.status, 0);
    for (std::size_t i = 0; i < run.printed.size(); ++i)
        EXPECT_LT(static_cast<unsigned char>(run.printed[i]), 0x80) << "byte " << i;
    EXPECT_NE(run.printed.find("\n\n+-|+#eco\n"), std::string::npos) << run.printed;
    EXPECT_NE(run_piped(every_glyph, "").printed.find("\u255b\u2500\u2502\u250c\u2591\u00e9\u00a2\u263a\n"),
              std::string::npos);
}

TEST(PipeBackend, TheEndOfTheInputWhileWaitingEndsTheRunAt124) {
    struct Case {
        const char* what;
        std::function<void(Console&)> block;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"a read", [](Console& con) { con.read_key(), con.read_key(); }, "a"},
        {"a typed line", [](Console& con) { con.read_typed_line(); }, "12"},
        {"a poll", [](Console& con) { while (!con.key_waiting()) con.delay_ms(1); }, ""},
        {"a number", [](Console& con) { con.read_whole_number(); }, "\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_piped(c.block, c.input);
        EXPECT_EQ(run.status, 124);
        EXPECT_NE(run.message.find("standard input ended"), std::string::npos) << run.message;
        EXPECT_EQ(run.printed.find("^C"), std::string::npos);
    }
}

TEST(PipeBackend, SigintIsCtrlBreak) {
    auto run = run_piped(
        [](Console& con) {
            con.write("a");
            raise(SIGINT);
            con.delay_ms(5); // a delay completes
            con.write("b");  // the next output acts
        },
        "");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.printed, "a^C\n");
}

TEST(PipeBackend, ADelayWaitsAtLeastItsLengthOnTheRealClock) {
    Nanos before = 0, after = 0;
    run_piped(
        [&](Console& con) {
            before = con.now();
            con.delay_ms(30);
            after = con.now();
        },
        "");
    EXPECT_GE(after - before, 30 * nanos_per_ms);
}

TEST(PipeBackend, WholeNumbersAndRunTimeErrorsFromPipedLines) {
    auto run = run_piped(
        [](Console& con) {
            con.write_whole(con.read_whole_number() * 2);
            con.write_line_end();
            con.read_whole_number();
        },
        "21\nnic\n");
    EXPECT_EQ(run.status, 106);
    EXPECT_TRUE(run.printed.starts_with("21\n42\nnic\nRuntime error 106 at ")) << run.printed;
}

} // namespace
} // namespace screen
