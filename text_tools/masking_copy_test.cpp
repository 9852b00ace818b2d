// end_masker in-process: source bytes and the copy they give.
#include <gtest/gtest.h>

#include <string>

#include "text_tools/end_masker.h"
#include "text_tools/tool_test_support.h"

namespace {

using namespace std::string_literals;
using common::testing::ScratchFolder;
using text_tools::testing::run_in;

// One row of the table: `what` is printed when the row fails, to tell which one it was.
struct Case {
    const char* what;
    // Held as std::string, not as a C string, so that a source or copy may contain a zero byte;
    // such a row needs the s suffix on its literal, or the text would stop at that byte.
    std::string source;
    std::string copy;
};

// Each call has its own scratch folder, so no row can read a copy left by the row before it.
std::string copy_of(const std::string& source) {
    ScratchFolder folder;
    folder.put("pr6.txt", source);
    EXPECT_EQ(run_in(folder, text_tools::end_masker), 0);
    return folder.get("kopia.txt");
}

TEST(MaskingCopy, SourcesAndTheirCopies) {
    // After a failed try the letter that broke it may begin the next: in "eneend" the second e
    // breaks "en", the third breaks that try and starts "end", giving "ene***". Literals are split
    // after \x1A because a following e would be read as another hex digit.
    const Case cases[] = {
        {"the four lines",
         "the end\r\nSend ENDE End\r\neend enend eenend\r\nopened\r\n",
         "the ***\r\nS*** ENDE End\r\ne*** en*** een***\r\nopened\r\n"},
        {"last line ending in t, e, n", "ten", "ten"},
        {"last line ending in t, h, e", "the", "the"},
        {"last line ending in t, e, n, d", "tend", "t***"},
        {"a lone e", "e", "e"},
        {"a lone en", "en", "en"},
        {"end alone", "end", "***"},
        {"empty source", "", ""},
        {"ends back to back", "endend", "******"},
        {"e before a line end", "the\r\nx", "the\r\nx"},
        {"en before a line end", "ten\r\nx", "ten\r\nx"},
        {"no match over a line end", "e\r\nnd\r\n", "e\r\nnd\r\n"},
        {"a pending letter before the line end", "eex\r\n", "eex\r\n"},
        {"a pending letter at the end of the text", "ex", "ex"},
        {"a pending letter after en at the end", "enx", "enx"},
        {"a pending e starts the next try", "eend", "e***"},
        {"a pending e after en starts the next try", "eneend", "ene***"},
        {"upper case is no match", "END End eNd enD", "END End eNd enD"},
        {"lines ended by a line feed alone", "the end\nopened\nsend\n", "the ***\nopened\ns***\n"},
        {"a carriage return alone gains a line feed", "a\rb\r", "a\r\nb\r\n"},
        {"a carriage return right after e is copied unchanged", "e\rx", "e\rx"},
        {"a carriage return right after en is copied unchanged", "en\rx", "en\rx"},
        {"a 26 at the start of a step ends the copy", "the end\x1A" "end\r\n"s, "the ***"},
        {"a 26 at the very start", "\x1A" "end"s, ""},
        {"a 26 right after e is copied", "e\x1A" "end"s, "e\x1A***"s},
        {"a 26 right after en is copied", "en\x1A" "x"s, "en\x1Ax"s},
        {"other bytes pass through", "\0\x7F\xFF" "end\t"s, "\0\x7F\xFF***\t"s},
    };
    for (const auto& c : cases) EXPECT_EQ(copy_of(c.source), c.copy) << c.what;
}

// The old copy has 19 bytes and the new one 4, so a file overwritten without being cut short would
// show a leftover tail.
TEST(MaskingCopy, ACopyThatExistsIsReplaced) {
    ScratchFolder folder;
    folder.put("pr6.txt", "send");
    folder.put("kopia.txt", "a longer old copy\r\n");
    EXPECT_EQ(run_in(folder, text_tools::end_masker), 0);
    EXPECT_EQ(folder.get("kopia.txt"), "s***");
}

// Holds only if the source is opened before the copy is touched; 2 is the code of the RunError
// that run_in catches.
TEST(MaskingCopy, AMissingSourceLeavesTheCopyUntouched) {
    ScratchFolder folder;
    folder.put("kopia.txt", "old copy");
    EXPECT_EQ(run_in(folder, text_tools::end_masker), 2);
    EXPECT_EQ(folder.get("kopia.txt"), "old copy");

    // With no old copy there, a failed run must not leave even an empty one.
    ScratchFolder empty;
    EXPECT_EQ(run_in(empty, text_tools::end_masker), 2);
    EXPECT_FALSE(empty.has("kopia.txt"));
}

} // namespace
