// A file written as it grows and whole at every way out: the name keeps the
// previous file until the end and then holds everything written, after a
// close and after an ending signal alike; a write that fails leaves the
// previous file; only a kill -9 leaves the new file beside the name.
#include "screen/process/growing_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/test_scratch_folder.h"
#include "screen/process/signals.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace screen::process {
namespace {

namespace fs = std::filesystem;
using common::testing::ScratchFolder;
using test_support::ChildEnd;
using test_support::ChildProcess;
using test_support::files_in;

TEST(GrowingFile, TheNameKeepsThePreviousFileUntilTheCloseThenHoldsTheWhole) {
    struct Case {
        const char* what;
        bool previous, link; // a file at the name before; the name a link to another file
    };
    for (const Case c : {Case{"no file before", false, false}, Case{"a file before", true, false},
                         Case{"a link at the name", false, true}}) {
        ScratchFolder folder("dvanast-growing");
        if (c.previous) folder.put("run.keys", "old");
        if (c.link) {
            folder.put("other", "kept");
            fs::create_symlink("other", folder.path() / "run.keys");
        }
        const auto before = files_in(folder.path());
        GrowingFile file;
        ASSERT_EQ(file.open(folder.file("run.keys")), 0) << c.what;
        file.write_at(0, "start 7 0 1 1\nwait 5 a\n");
        file.write_at(14, "nographics\nwait 5 a\n"); // a rewrite from the middle on
        file.write_at(34, "Break\n");
        // Beside the name until the close: what was there stays.
        auto during = files_in(folder.path());
        EXPECT_EQ(during.size(), before.size() + 1) << c.what;
        for (const auto& [name, bytes] : before) EXPECT_EQ(during[name], bytes) << c.what;
        EXPECT_EQ(file.close(), 0) << c.what;
        auto after = files_in(folder.path());
        EXPECT_EQ(after["run.keys"], "start 7 0 1 1\nnographics\nwait 5 a\nBreak\n") << c.what;
        EXPECT_EQ(after.size(), c.link ? 2u : 1u) << c.what;
        if (c.link) {
            EXPECT_EQ(after["other"], "kept") << c.what;
        }
    }
}

TEST(GrowingFile, AFolderAtTheNameIsRefusedAndAFailedWriteLeavesThePreviousFile) {
    ScratchFolder folder("dvanast-growing");
    fs::create_directory(folder.path() / "run.keys");
    GrowingFile refused;
    EXPECT_EQ(refused.open(folder.file("run.keys")), EISDIR);

    // A run whose files may not pass 4 KiB: the write that would fails.
    folder.put("big.keys", "old");
    ChildProcess child({.routine =
                            [&] {
                                ::signal(SIGXFSZ, SIG_IGN);
                                GrowingFile file;
                                if (file.open(folder.file("big.keys")) != 0) return 1;
                                file.write_at(0, std::string(3000, 'a'));
                                file.write_at(3000, std::string(3000, 'b'));
                                return file.close();
                            },
                        .limits = {.file_size = 4096}});
    EXPECT_EQ(child.wait(), (ChildEnd{true, EFBIG}));
    const auto after = files_in(folder.path());
    EXPECT_EQ(after.size(), 2u) << "no new file left";
    EXPECT_EQ(after.at("big.keys"), "old");
}

TEST(GrowingFile, AnEndingSignalPutsItInPlaceAndOnlyAKillLeavesItBeside) {
    struct Case {
        int signal;
        ChildEnd end;
        bool in_place;
    };
    const std::vector<Case> cases = {
        {SIGTERM, {true, 128 + SIGTERM}, true},
        {SIGHUP, {true, 128 + SIGHUP}, true},
        {SIGSEGV, {false, SIGSEGV}, true},
        {SIGKILL, {false, SIGKILL}, false},
    };
    for (const Case& c : cases) {
        ScratchFolder folder("dvanast-growing");
        folder.put("run.keys", "old");
        ChildProcess child({.routine =
                                [&] {
                                    signals::install(signals::Scope::pipe);
                                    GrowingFile file;
                                    if (file.open(folder.file("run.keys")) != 0) return 1;
                                    file.write_at(0, "wait 5 a\n");
                                    file.write_at(9, "wait 7 b\n");
                                    if (::write(STDOUT_FILENO, "ready", 5) != 5) return 1;
                                    for (;;) ::pause();
                                },
                            .limits = {.core_file = false}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (child.out() != "ready" && !child.ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(child.out(), "ready") << strsignal(c.signal);
        child.signal(c.signal);
        EXPECT_EQ(child.wait(), c.end) << strsignal(c.signal);
        const auto after = files_in(folder.path());
        EXPECT_EQ(after.at("run.keys"), c.in_place ? "wait 5 a\nwait 7 b\n" : "old") << strsignal(c.signal);
        EXPECT_EQ(after.size(), c.in_place ? 1u : 2u) << strsignal(c.signal);
    }
}

} // namespace
} // namespace screen::process
