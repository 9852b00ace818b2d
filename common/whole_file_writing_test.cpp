// A file written is written whole or not at all: until its close the name
// holds the previous file, a file never closed leaves no trace, the new file
// keeps the previous one's permission bits, a link is replaced and not
// followed, and a FIFO is written directly. A file with a second name is
// written in place, so that both names hold the new contents.
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/file_output.h"
#include "common/run_error.h"
#include "common/test_scratch_folder.h"

namespace {

using common::TextFile;
using common::testing::ScratchFolder;
namespace fs = std::filesystem;

// The names in the folder, sorted.
std::vector<std::string> names_in(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t bits_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The umask for one test, and the one before it back afterwards.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

TEST(WholeFileWriting, UntilTheCloseTheNameHoldsThePreviousFile) {
    for (bool appending : {false, true}) {
        ScratchFolder folder;
        folder.put("f.txt", "previous\r\n");
        TextFile file(folder.file("f.txt"));
        if (appending) file.open_for_appending();
        else file.create_for_writing();
        file.write_text(std::string(200000, 'x')); // more than the buffer: some of it is written out
        EXPECT_EQ(folder.get("f.txt"), "previous\r\n") << appending;
        // The new file, beside it, says whose it is.
        auto names = names_in(folder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].substr(0, 7), ".f.txt.") << names[0];
        EXPECT_EQ(names[0].size(), 13u) << names[0];
        file.close();
        EXPECT_EQ(folder.get("f.txt"), (appending ? "previous\r\n" : "") + std::string(200000, 'x'));
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"f.txt"});
    }
}

TEST(WholeFileWriting, AFileNeverClosedLeavesNoTrace) {
    for (bool appending : {false, true}) {
        ScratchFolder folder;
        folder.put("f.txt", "previous\r\n");
        try {
            TextFile file(folder.file("f.txt"));
            if (appending) file.open_for_appending();
            else file.create_for_writing();
            file.write_text(std::string(200000, 'x'));
            common::fail(106); // a run-time error unwinds past the open file
        } catch (const common::RunError&) {
        }
        EXPECT_EQ(folder.get("f.txt"), "previous\r\n") << appending;
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"f.txt"}) << appending;
    }
    ScratchFolder none;
    {
        TextFile file(none.file("f.txt"));
        file.create_for_writing();
        file.write_text("x");
    }
    EXPECT_TRUE(names_in(none).empty());
}

// What a Ctrl+Break handler does before it ends the process at once.
TEST(WholeFileWriting, TheHandlersRemovalTakesTheNewFileAway) {
    ScratchFolder folder;
    folder.put("f.txt", "previous\r\n");
    TextFile file(folder.file("f.txt"));
    file.create_for_writing();
    file.write_text("new");
    common::remove_unfinished_files();
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"f.txt"});
    EXPECT_EQ(folder.get("f.txt"), "previous\r\n");
}

TEST(WholeFileWriting, TheNewFileKeepsThePreviousFilesBits) {
    Umask mask(027);
    struct Case {
        const char* what;
        int previous_bits; // -1: no previous file
        mode_t bits;       // of the new file
    };
    const Case cases[] = {
        {"no previous file: a plain create's, less the umask", -1, 0640},
        {"a previous file readable by all", 0644, 0644},
        {"a previous file of its owner's alone", 0600, 0600},
        {"a previous file writable by its group", 0664, 0664},
    };
    for (const auto& c : cases) {
        for (bool appending : {false, true}) {
            if (appending && c.previous_bits < 0) continue;
            ScratchFolder folder;
            if (c.previous_bits >= 0) {
                folder.put("f.txt", "x");
                ::chmod(folder.file("f.txt").c_str(), static_cast<mode_t>(c.previous_bits));
            }
            TextFile file(folder.file("f.txt"));
            if (appending) file.open_for_appending();
            else file.create_for_writing();
            file.write_text("y");
            file.close();
            EXPECT_EQ(bits_of(folder.file("f.txt")), c.bits) << c.what << (appending ? ", appending" : "");
        }
    }
}

TEST(WholeFileWriting, ALinkIsReplacedNotFollowed) {
    Umask mask(022);
    ScratchFolder folder;
    folder.put("target.txt", "another file");
    ::chmod(folder.file("target.txt").c_str(), 0600);
    fs::create_symlink("target.txt", folder.path() / "f.txt");
    TextFile file(folder.file("f.txt"));
    file.create_for_writing();
    file.write_text("new");
    file.close();
    EXPECT_FALSE(fs::is_symlink(folder.path() / "f.txt"));
    EXPECT_EQ(folder.get("f.txt"), "new");
    EXPECT_EQ(folder.get("target.txt"), "another file");
    EXPECT_EQ(bits_of(folder.file("f.txt")), 0644u); // a plain create's: the link's target is not the file

    // Appending copies the file the link leads to, and the copy is as protected as that file.
    fs::remove(folder.path() / "f.txt");
    fs::create_symlink("target.txt", folder.path() / "f.txt");
    file.open_for_appending();
    file.write_text("+");
    file.close();
    EXPECT_EQ(folder.get("f.txt"), "another file+");
    EXPECT_EQ(folder.get("target.txt"), "another file");
    EXPECT_EQ(bits_of(folder.file("f.txt")), 0600u);
}

TEST(WholeFileWriting, AFileWithASecondNameIsWrittenInPlace) {
    for (bool appending : {false, true}) {
        ScratchFolder folder;
        folder.put("f.txt", "previous, longer than the new\r\n");
        fs::create_hard_link(folder.path() / "f.txt", folder.path() / "g.txt");
        TextFile file(folder.file("f.txt"));
        if (appending) file.open_for_appending();
        else file.create_for_writing();
        file.write_text("new");
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"f.txt", "g.txt"})) << "no new file beside it";
        file.close();
        const std::string expected = appending ? "previous, longer than the new\r\nnew" : "new";
        EXPECT_EQ(folder.get("f.txt"), expected) << appending;
        EXPECT_EQ(folder.get("g.txt"), expected) << appending;
        EXPECT_TRUE(fs::equivalent(folder.path() / "f.txt", folder.path() / "g.txt")) << appending;
    }
}

TEST(WholeFileWriting, AFifoIsWrittenDirectly) {
    ScratchFolder folder;
    std::string fifo = folder.file("f.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = folder.get("f.txt"); });
    TextFile file(fifo);
    file.create_for_writing();
    file.write_text("through the FIFO");
    file.write_line_end();
    file.close();
    reader.join();
    EXPECT_EQ(received, "through the FIFO\r\n");
    EXPECT_TRUE(fs::is_fifo(folder.path() / "f.txt"));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"f.txt"});
}

} // namespace
