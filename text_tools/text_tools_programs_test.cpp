// The two built tools run as programs in a scratch folder: the files they
// leave, what they write on standard output, their exit status, and
// Ctrl+Break while end_masker waits for a source that never ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "common/test_scratch_folder.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::string_literals;
using common::testing::ScratchFolder;
using ::testing::MatchesRegex;

struct ToolRun {
    int status = -1; // exit status, or 1000 + the signal that ended it
    std::string out; // standard output
};

// The tool run to its end with the folder as its working directory.
ToolRun run(const char* name, const ScratchFolder& folder) {
    const auto tool = test_support::run_to_end(test_support::program_in(name, folder.path()));
    return {tool.end()->code(), tool.out()};
}

std::string report(const char* code) {
    return "^Runtime error "s + code + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$";
}

TEST(TextToolPrograms, MaskThenRead) {
    ScratchFolder folder;
    folder.put("pr6.txt", "the end\r\nSend ENDE End\r\neend enend eenend\r\nopened\r\n");
    ToolRun masked = run("end_masker", folder);
    EXPECT_EQ(masked.status, 0);
    EXPECT_EQ(masked.out, "");
    EXPECT_EQ(folder.get("kopia.txt"), "the ***\r\nS*** ENDE End\r\ne*** en*** een***\r\nopened\r\n");
    ToolRun read = run("copy_reader", folder);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "");
    EXPECT_EQ(folder.get("kopia.txt"), "the ***\r\nS*** ENDE End\r\ne*** en*** een***\r\nopened\r\noci");
    EXPECT_EQ(folder.get("pr6.txt"), "the end\r\nSend ENDE End\r\neend enend eenend\r\nopened\r\n");
}

void make_folder(const ScratchFolder& folder, const char* name) {
    std::filesystem::create_directory(folder.path() / name);
}

TEST(TextToolPrograms, Failures) {
    struct Case {
        const char* what;
        const char* tool;
        std::function<void(const ScratchFolder&)> setup;
        int status;
        const char* code;
        std::optional<std::string> kopia; // what kopia.txt holds after the run; nullopt: no such file
    };
    const Case cases[] = {
        {"end_masker without a source, an old copy there", "end_masker",
         [](auto& f) { f.put("kopia.txt", "old copy"); }, 2, "002", "old copy"},
        {"end_masker without a source", "end_masker", [](auto&) {}, 2, "002", std::nullopt},
        {"end_masker with a folder as its source", "end_masker",
         [](auto& f) { make_folder(f, "pr6.txt"); }, 21, "021", std::nullopt},
        {"end_masker with a folder as its copy", "end_masker",
         [](auto& f) { f.put("pr6.txt", "the end"); make_folder(f, "kopia.txt"); }, 21, "021", std::nullopt},
        {"copy_reader without a copy", "copy_reader", [](auto&) {}, 2, "002", std::nullopt},
        {"copy_reader with a folder as its copy", "copy_reader",
         [](auto& f) { make_folder(f, "kopia.txt"); }, 21, "021", std::nullopt},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        c.setup(folder);
        ToolRun r = run(c.tool, folder);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_THAT(r.out, MatchesRegex(report(c.code))) << c.what;
        if (c.kopia) EXPECT_EQ(folder.get("kopia.txt"), *c.kopia) << c.what;
        else EXPECT_FALSE(std::filesystem::is_regular_file(folder.path() / "kopia.txt")) << c.what;
    }
}

// The source is read as it comes, so the copy of its first line is being
// written when Ctrl+Break comes: the new copy is removed, the old one stays.
TEST(TextToolPrograms, CtrlBreakWhileTheSourceNeverEnds) {
    ScratchFolder folder;
    folder.put("kopia.txt", "old copy");
    std::string fifo = folder.file("pr6.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test_support::Spawn spawn = test_support::program_in("end_masker", folder.path());
    spawn.output = test_support::Stream::null();
    test_support::ChildProcess masker(spawn);
    // A writer can open the FIFO only once the tool has opened it for reading,
    // which it does from its main block, after Ctrl+Break is handled.
    int writer = -1;
    for (int tries = 0; writer < 0 && tries < 30000; ++tries) {
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(writer, 0) << "end_masker never opened its source";
    ASSERT_EQ(::write(writer, "the end\r\n", 9), 9);
    // The new copy is made once the source has opened: wait for it to be there.
    auto new_copy_made = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with(".kopia.txt.")) return true;
        return false;
    };
    for (int tries = 0; !new_copy_made() && tries < 10000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(new_copy_made());
    masker.signal(SIGINT);
    EXPECT_EQ(masker.wait(), (test_support::ChildEnd{true, 255}));
    ::close(writer);
    EXPECT_EQ(folder.get("kopia.txt"), "old copy");
    EXPECT_FALSE(new_copy_made());
}

// Every "end" of the sample is masked: the sample is worth running.
TEST(TextToolPrograms, TheSampleShowsMaskedWords) {
    ScratchFolder folder;
    std::filesystem::copy_file(std::string(DVANAST_SOURCE_DIR) + "/sample/pr6.txt", folder.path() / "pr6.txt");
    std::string source = folder.get("pr6.txt");
    ASSERT_EQ(run("end_masker", folder).status, 0);
    ASSERT_EQ(run("copy_reader", folder).status, 0);
    std::string copy = folder.get("kopia.txt");
    auto count = [](const std::string& text, const std::string& word) {
        int n = 0;
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
        return n;
    };
    EXPECT_GE(count(source, "end"), 5);
    EXPECT_EQ(count(source, "***"), 0);
    EXPECT_EQ(count(copy, "end"), 0);
    EXPECT_EQ(count(copy, "***"), count(source, "end"));
    EXPECT_EQ(copy.size(), source.size() + 3);
    EXPECT_EQ(copy.substr(copy.size() - 5), "\r\noci");
}

} // namespace
