// copy_reader in-process: "oci" goes at the end of the copy, nothing is lost.
#include <gtest/gtest.h>

#include <string>

#include "text_tools/copy_reader.h"
#include "text_tools/tool_test_support.h"

namespace {

using namespace std::string_literals;
using common::testing::ScratchFolder;
using text_tools::testing::run_in;

TEST(CopyReader, OciGoesAtTheEnd) {
    struct Case {
        const char* what;
        std::string copy;
    };
    // The read of the first line stops early in two cases, after 255 of the 300 x's and at the 26
    // behind "ab"; the append must not depend on where it stopped. The literal with the 26 is
    // split because \x1A would otherwise take "cd" as more hex digits.
    const Case cases[] = {
        {"a copy of lines", "the ***\r\nopened\r\n"},
        {"an empty copy", ""},
        {"one line without a line end", "s***"},
        {"a first line longer than 255 characters", std::string(300, 'x') + "\r\nsecond\r\n"},
        {"a 26 in the first line", "ab\x1A" "cd\r\n"s},
        {"line feeds alone", "a\nb\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.put("kopia.txt", c.copy);
        EXPECT_EQ(run_in(folder, text_tools::copy_reader), 0) << c.what;
        EXPECT_EQ(folder.get("kopia.txt"), c.copy + "oci") << c.what;
    }
}

TEST(CopyReader, AMissingCopyIsError2AndCreatesNothing) {
    ScratchFolder folder;
    // The open for reading fails first, so the append is never reached.
    EXPECT_EQ(run_in(folder, text_tools::copy_reader), 2);
    EXPECT_FALSE(folder.has("kopia.txt"));
}

TEST(CopyReader, RunTwiceAddsTwice) {
    ScratchFolder folder;
    folder.put("kopia.txt", "x\r\n");
    EXPECT_EQ(run_in(folder, text_tools::copy_reader), 0);
    // The first "oci" ends without a line end, so the second one joins it directly.
    EXPECT_EQ(run_in(folder, text_tools::copy_reader), 0);
    EXPECT_EQ(folder.get("kopia.txt"), "x\r\nocioci");
}

} // namespace
