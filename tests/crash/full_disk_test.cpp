// Writes that run out of room, on a small tmpfs mounted for the test (as
// root; where mounting is not allowed the test says so and is skipped). A
// write that finds no room ends the run with 28, and the previous file is
// there afterwards exactly as it was, with no new file left beside it; a
// program that reads it afterwards reads the good file. A disk with room
// but no free inode takes no new file: the previous one is written in place.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/test_scratch_folder.h"
#include "tests/crash/crash_run.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run_error_text.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A tmpfs of 1 MiB on a scratch folder (with at most `inodes` files, its
// own folder one of them, when given), unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(int inodes = 0) : folder_("dvanast-small-disk") {
        std::string options = "size=1m,mode=0700";
        if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted_ = true;
        else
            why_not_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    const fs::path& path() const { return folder_.path(); }
    void put(const Files& files) const {
        for (const auto& [name, bytes] : files) std::ofstream(path() / name, std::ios::binary) << bytes;
    }

private:
    common::testing::ScratchFolder folder_;
    bool mounted_ = false;
    std::string why_not_;
};

#define SMALL_DISK(disk, ...)                                                                         \
    SmallDisk disk{__VA_ARGS__};                                                                      \
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.why_not() << ")"

std::string lines_of(const std::string& text, int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += text + std::to_string(i) + "\r\n";
    return lines;
}

TEST(FullDisk, TheTextToolsKeepThePreviousCopy) {
    const std::string source = lines_of("the end ", 60000); // 660 KB: the copy does not fit beside it
    const std::string previous = "stara kopia\r\n";
    struct Row {
        const char* what;
        const char* program;
        Files given;
        std::function<void(const fs::path&)> setup;
        Files afterwards;
    };
    const Row table[] = {
        {"end_masker: the copy finds no room", "end_masker", {{"pr6.txt", source}, {"kopia.txt", previous}}, nullptr,
         {{"pr6.txt", source}, {"kopia.txt", previous}}},
        {"end_masker: no copy before", "end_masker", {{"pr6.txt", source}}, nullptr, {{"pr6.txt", source}}},
        // An endless source fills the disk, and ends there.
        {"end_masker: a link to /dev/zero as its source", "end_masker", {{"kopia.txt", previous}},
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f / "pr6.txt"); },
         {{"pr6.txt", "-> /dev/zero"}, {"kopia.txt", previous}}},
        // The copy with "oci" is a second copy of the file: it does not fit.
        {"copy_reader: the copy with its oci finds no room", "copy_reader", {{"kopia.txt", source}}, nullptr,
         {{"kopia.txt", source}}},
    };
    for (const Row& row : table) {
        SMALL_DISK(disk);
        disk.put(row.given);
        if (row.setup) row.setup(disk.path());
        test_support::ChildProcess run(crash::piped(row.program, disk.path()));
        EXPECT_EQ(run.wait().code(), 28) << row.what;
        EXPECT_EQ(test_support::mask_location(run.out()), "Runtime error 028 at ####:####.\r\n") << row.what;
        test_support::expect_files(disk.path(), row.afterwards, row.what);
    }
}

// Every inode taken (the folder, the source and the copy) but room to
// spare: the copy is written in place, as a plain write would.
TEST(FullDisk, NoFreeInodeWritesThePreviousFileInPlace) {
    const std::string source = lines_of("the end ", 20), previous = lines_of("stara kopia ", 100);
    struct Row {
        const char* what;
        const char* program;
        Files given;
        Files afterwards;
    };
    const Row table[] = {
        {"end_masker", "end_masker", {{"pr6.txt", source}, {"kopia.txt", previous}},
         {{"pr6.txt", source}, {"kopia.txt", lines_of("the *** ", 20)}}},
        {"copy_reader", "copy_reader", {{"kopia.txt", source}, {"ina.txt", ""}},
         {{"kopia.txt", source + "oci"}, {"ina.txt", ""}}},
    };
    for (const Row& row : table) {
        SMALL_DISK(disk, 3);
        disk.put(row.given);
        test_support::ChildProcess run(crash::piped(row.program, disk.path()));
        EXPECT_EQ(run.wait().code(), 0) << row.what << ": " << run.out();
        test_support::expect_files(disk.path(), row.afterwards, row.what);
    }
}

// A full disk on the film programs' road: film_fees finds no room for its
// scrambled file, so the good one of an earlier run stays, and film_counts,
// run after it, descrambles that good file.
TEST(FullDisk, FilmFeesKeepsTheGoodScrambledFileForFilmCounts) {
    SMALL_DISK(disk);
    std::string films = "Hra;Edo;1 2 5\r\n" + lines_of("riadok ", 40000); // 600 KB of lines with no record
    std::string key;
    for (int i = 0; i <= 40001; ++i) key += i % 2 == 0 ? "1 1\r\n" : "1 2\r\n";
    const Files given = {{"filmy.txt", films},
                         {"kodovanie.txt", key},
                         {"nfilmov.txt", "Hra;Edo;1 2 3 4\r\n"},
                         {"kfilmy.txt", "xHra;Edo;1 2 5\r\nyriadok 0\r\n"},
                         {"filmy1.txt", "Hra;Edo;1 2 5\r\nriadok 0\r\n"}};
    disk.put(given);

    test_support::ChildProcess fees(crash::piped("film_fees", disk.path(), "\n"));
    EXPECT_EQ(fees.wait().code(), 28);
    EXPECT_NE(test_support::mask_location(fees.out()).find("Runtime error 028 at ####:####."), std::string::npos)
        << fees.out();
    test_support::expect_files(disk.path(), given, "film_fees on a full disk");

    test_support::ChildProcess counts(crash::piped("film_counts", disk.path(), "\n"));
    EXPECT_EQ(counts.wait().code(), 0) << counts.out();
    // The good file's two lines, and an empty line for each further group of the key.
    std::string descrambled = "Hra;Edo;1 2 5\r\nriadok 0\r\n";
    for (int i = 3; i <= 40001; ++i) descrambled += "\r\n";
    Files afterwards = given;
    afterwards["filmy1.txt"] = descrambled;
    test_support::expect_files(disk.path(), afterwards, "film_counts after it");
}

} // namespace
