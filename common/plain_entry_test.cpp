// The entry of the programs without a screen: exit status, the report on
// standard output, and Ctrl+Break.
#include "common/run_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "common/test_scratch_folder.h"
#include "common/text_file.h"

namespace {

TEST(PlainEntry, StatusAndReport) {
    // The status run_main returns is the error's own code, while the report pads it to three
    // digits: fail(2) gives status 2 and the text "002".
    struct Case {
        const char* what;
        common::PlainMainBlock block;
        int status;
        std::string report_pattern; // the whole of standard output
    };
    // The "x" case depends on report flushing stdout before it writes to the descriptor directly;
    // without that flush the buffered "x" would come after the message.
    const Case cases[] = {
        {"a normal end", [] {}, 0, "^$"},
        {"a missing file", [] { common::fail(2); }, 2, "^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$"},
        {"a bad number", [] { common::fail(106); }, 106, "^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$"},
        {"a full disk", [] { common::fail(28); }, 28, "^Runtime error 028 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$"},
        {"output before the error stays", [] { std::fputs("x", stdout); common::fail(201); }, 201,
         "^xRuntime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$"},
        // Where the memory ran out is not known: the report names the entry.
        {"running out of memory", [] { throw std::bad_alloc(); }, 203,
         "^Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        int status = common::run_main(c.block);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_THAT(out, ::testing::MatchesRegex(c.report_pattern)) << c.what;
    }
}

TEST(PlainEntry, TheReportNamesTheFailingLine) {
    unsigned line = 0;
    ::testing::internal::CaptureStdout();
    common::run_main([&] {
        // Must stay directly above the fail call: the report takes its number from the line of
        // that call, so a line put between the two breaks the test.
        line = __LINE__ + 1;
        common::fail(2);
    });
    std::string out = ::testing::internal::GetCapturedStdout();
    char expected[8];
    std::snprintf(expected, sizeof expected, ":%04X.", line);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST(PlainEntryDeathTest, CtrlBreakEndsAtOnceWithStatus255) {
    EXPECT_EXIT(common::run_main([] {
                    std::raise(SIGINT);
                    // Reached only if the handler returned; the text on standard error would then
                    // fail the "^$" pattern.
                    std::fputs("went on after the break", stderr);
                    common::fail(2);
                }),
                ::testing::ExitedWithCode(255), "^$");
}

// The new file of an output being written when the run is ended goes with
// it: the previous file stays, and nothing else is left in the folder.
void write_then_signal(const std::string& name, int signal) {
    // The signal comes between create and close, while the new file stands beside the name. Ending
    // by _exit or by a signal runs no destructors, so only the handler can remove that file.
    common::run_main([&] {
        common::TextFile file(name);
        file.create_for_writing();
        file.write_text("new");
        std::raise(signal);
        file.close();
    });
}

TEST(PlainEntryDeathTest, AnEndBySignalRemovesTheNewFile) {
    // SIGRTMIN + 2 samples the range of real-time signals, which the entry covers with a loop of
    // its own.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGRTMIN + 2}) {
        common::testing::ScratchFolder folder;
        folder.put("f.txt", "previous");
        // Only SIGINT becomes an exit status; the others must still show the parent the signal
        // that ended the process.
        if (signal == SIGINT)
            EXPECT_EXIT(write_then_signal(folder.file("f.txt"), signal), ::testing::ExitedWithCode(255), "^$");
        else
            EXPECT_EXIT(write_then_signal(folder.file("f.txt"), signal), ::testing::KilledBySignal(signal), "^$");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // The directory listing includes names that begin with a point, so a leftover
        // ".f.txt.XXXXXX" would show up here.
        EXPECT_EQ(names, std::vector<std::string>{"f.txt"}) << strsignal(signal);
        EXPECT_EQ(folder.get("f.txt"), "previous") << strsignal(signal);
    }
}

TEST(PlainEntry, TheHandlersAreTakenAwayAfterTheRun) {
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGRTMIN}) {
        struct sigaction before {}, during {}, after {};
        ::sigaction(signal, nullptr, &before);
        common::run_main([&] { ::sigaction(signal, nullptr, &during); });
        ::sigaction(signal, nullptr, &after);
        // SIGPIPE is ignored during the run, so this check needs a test process that did not start
        // with it ignored.
        EXPECT_NE(during.sa_handler, before.sa_handler) << strsignal(signal);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << strsignal(signal);
    }
}

} // namespace
