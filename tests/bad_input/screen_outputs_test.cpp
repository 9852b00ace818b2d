// Where a run's own output cannot go: the screen printed at the end of a
// pipe run, the snapshots of a scripted run, a file over the size limit.
// None of them is reported as success: the run ends with the system's code
// and one line on standard error that names the program, and no link at a
// snapshot's name is followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/bad_input/program_run.h"

namespace bad_input {
namespace {

namespace fs = std::filesystem;

TEST(ScreenOutputs, AScreenThatCannotBePrintedIsAFailure) {
    common::testing::ScratchFolder folder("dvanast-pipe-out");
    folder.put("keys", "x"); // piped: star_wave ends at its first pause
    struct Row {
        const char* what;
        test_support::Stream standard_output;
        int status;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"standard output on a full device", test_support::Stream::file("/dev/full"), 28,
         "star_wave: the screen could not be written: No space left on device\n"},
        {"standard output closed", test_support::Stream::closed(), 9,
         "star_wave: the screen could not be written: Bad file descriptor\n"},
    };
    for (const Row& r : rows) {
        test_support::Spawn spawn = test_support::program_in("star_wave", folder.path());
        spawn.input = test_support::Stream::file(folder.path() / "keys");
        spawn.output = r.standard_output;
        const bad_input::Run run = launch(spawn);
        EXPECT_EQ(run.status, r.status) << r.what;
        EXPECT_EQ(run.err, r.message) << r.what;
    }
}

TEST(ScreenOutputs, SnapshotsThatCannotBeWrittenAreAFailure) {
    common::testing::ScratchFolder folder("dvanast-dump-out");
    folder.put("keys", "x");
    folder.put("not-a-folder", "a file where the dump folder should be\n");
    const std::string dump_path = (folder.path() / "not-a-folder" / "snaps").string();
    test_support::Spawn spawn = test_support::program_in("star_wave", folder.path());
    spawn.environment.emplace_back("DVANAST_KEYS", (folder.path() / "keys").string());
    spawn.environment.emplace_back("DVANAST_DUMP", dump_path);
    const bad_input::Run run = launch(spawn);
    EXPECT_EQ(run.status, 20); // ENOTDIR
    EXPECT_EQ(run.err, "star_wave: snapshot final not written: " + dump_path + ": Not a directory\n");
}

TEST(ScreenOutputs, ALinkAtASnapshotsNameIsReplacedNotFollowed) {
    common::testing::ScratchFolder folder("dvanast-dump-link");
    folder.put("keys", "x");
    folder.put("precious.txt", "not to be overwritten\n");
    fs::create_directory(folder.path() / "snaps");
    for (const char* name : {"final.txt", "final.png"})
        fs::create_symlink(folder.path() / "precious.txt", folder.path() / "snaps" / name);
    test_support::Spawn spawn = test_support::program_in("star_wave", folder.path());
    spawn.environment.emplace_back("DVANAST_KEYS", (folder.path() / "keys").string());
    spawn.environment.emplace_back("DVANAST_DUMP", (folder.path() / "snaps").string());
    const bad_input::Run run = launch(spawn);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test_support::read_file(folder.path() / "precious.txt"), "not to be overwritten\n");
    for (const char* name : {"final.txt", "final.png"}) {
        EXPECT_FALSE(fs::is_symlink(folder.path() / "snaps" / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(folder.path() / "snaps" / name)) << name;
    }
    for (const auto& entry : fs::directory_iterator(folder.path() / "snaps"))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a new file left behind: " << entry.path();
}

TEST(ScreenOutputs, AFileOverTheSizeLimitIsARunTimeErrorAndKeepsTheOldFile) {
    // (ulimit -f 0; film_fees): the scrambled file cannot grow; the write
    // fails (SIGXFSZ is ignored) and the old kfilmy.txt stays.
    common::testing::ScratchFolder folder("dvanast-file-size");
    for (const char* name : {"filmy.txt", "kodovanie.txt"})
        fs::copy_file(fs::path(DVANAST_SOURCE_DIR) / "sample" / name, folder.path() / name);
    folder.put("kfilmy.txt", "the previous scrambled films\r\n");
    folder.put("keys", "Enter");
    const std::string dump_path = (folder.path() / "snaps").string();
    test_support::Spawn spawn = test_support::program_in("film_fees", folder.path());
    spawn.environment.emplace_back("DVANAST_KEYS", (folder.path() / "keys").string());
    spawn.environment.emplace_back("DVANAST_DUMP", dump_path);
    spawn.limits.file_size = 0; // the snapshots cannot be written either
    const bad_input::Run run = launch(spawn);
    EXPECT_EQ(run.status, 27) << run.err; // EFBIG
    EXPECT_EQ(run.err, "film_fees: snapshot final not written: " + dump_path + "/final.txt: File too large\n");
    EXPECT_EQ(test_support::read_file(folder.path() / "kfilmy.txt"), "the previous scrambled films\r\n");
    EXPECT_FALSE(fs::exists(folder.path() / "filmy1.txt"));
}

} // namespace
} // namespace bad_input
