// Key scripts that cannot be a program's keys: each is refused before the
// program starts, with status 2 and one line on standard error that names
// the fault, whatever the script holds (no byte of it reaches the terminal
// raw), and with memory that does not grow with what the file holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bad_input/program_run.h"

namespace bad_input {
namespace {

TEST(BadKeyScripts, AreRefusedWithStatusTwo) {
    common::testing::ScratchFolder folder("dvanast-bad-keys");
    folder.put("osc.keys", "wait 10 \x1b]0;title\x07 x");
    folder.put("csi.keys", "\"caf\xc3\xa9\" \x1b[2J");
    folder.put("long.keys", std::string(2 << 20, ' ') + "x");
    std::filesystem::create_directory(folder.path() / "folder.keys");
    struct Row {
        const char* what;
        std::string path;
        std::string message; // after "star_wave: "
    };
    const std::vector<Row> rows = {
        {"a folder", (folder.path() / "folder.keys").string(), "the key script " + (folder.path() / "folder.keys").string() + " is a folder"},
        {"no such file", (folder.path() / "none.keys").string(),
         "cannot read the key script " + (folder.path() / "none.keys").string() + ": No such file or directory"},
        {"an endless device", "/dev/zero", "cannot read the key script /dev/zero: longer than 1 MiB"},
        {"over 1 MiB", (folder.path() / "long.keys").string(),
         "cannot read the key script " + (folder.path() / "long.keys").string() + ": longer than 1 MiB"},
        {"a token holding a title change", (folder.path() / "osc.keys").string(),
         "key script line 1: unknown token '\\x1B]0;title\\x07' (text of several keys goes in quotes)"},
        {"a token holding a clear, after text", (folder.path() / "csi.keys").string(),
         "key script line 1: unknown token '\\x1B[2J' (text of several keys goes in quotes)"},
    };
    for (const Row& r : rows) {
        test_support::Spawn spawn = test_support::program_in("star_wave", folder.path());
        spawn.environment.emplace_back("DVANAST_KEYS", r.path);
        const bad_input::Run run = launch(spawn);
        EXPECT_EQ(run.status, 2) << r.what;
        EXPECT_EQ(run.err, "star_wave: " + r.message + "\n") << r.what;
        EXPECT_EQ(run.out, "") << r.what;
    }
}

} // namespace
} // namespace bad_input
