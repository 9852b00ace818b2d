// Bad sources and copies given to the built text tools: end_masker copies
// "pr6.txt" to "kopia.txt", copy_reader adds "oci" to "kopia.txt". Each row
// is the folder before the run, and the exit status, standard output and
// every file of the folder afterwards, byte for byte.
//
// Read-only rows run without root's rights (as the user nobody when the
// test runs as root), as a person's own run would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/bad_input/program_run.h"

namespace {

using namespace std::string_literals;
using bad_input::fixture;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

std::string report(int code) {
    std::string digits = std::to_string(code);
    return "Runtime error " + std::string(3 - digits.size(), '0') + digits + " at ####:####.\r\n";
}

std::string bytes_from(int first, int last) {
    std::string bytes;
    for (int c = first; c <= last; ++c) bytes += static_cast<char>(c);
    return bytes;
}

void read_only(const fs::path& p) { ::chmod(p.c_str(), 0444); }
void read_only_folder(const fs::path& p) { ::chmod(p.c_str(), 0555); }
void writable(const fs::path& p) { ::chmod(p.c_str(), 0666); }

struct Row {
    std::string what;
    const char* program;
    Files given;
    std::function<void(const fs::path&)> setup; // modes and links, after the files are put
    int status;
    std::string out;
    Files afterwards; // every file of the folder
};

TEST(BadTextFiles, Tools) {
    const std::string all_bytes = bytes_from(0, 255);
    std::string long_line, masked_long_line; // "xend" 25 000 times
    for (int i = 0; i < 25000; ++i) {
        long_line += "xend";
        masked_long_line += "x***";
    }
    const std::vector<Row> table = {
        // 10 alone is an ordinary character, 13 is a line end written as 13 10,
        // and the 26 ends the text.
        {"end_masker: every byte value", "end_masker", {{"pr6.txt", all_bytes}}, nullptr, 0, "",
         {{"pr6.txt", all_bytes}, {"kopia.txt", bytes_from(0, 12) + "\r\n" + bytes_from(14, 25)}}},
        // A 26 read while trying "end" is copied like any other character.
        {"end_masker: high bytes, 26 after e and en", "end_masker",
         {{"pr6.txt", fixture("text_high_bytes_and_26_after_e.txt")}}, nullptr, 0, "",
         {{"pr6.txt", fixture("text_high_bytes_and_26_after_e.txt")},
          {"kopia.txt", bytes_from(128, 255) + "e\x1a" "en\x1a"s + "\0***\xff"s}}},
        {"end_masker: no line end at the end", "end_masker", {{"pr6.txt", fixture("text_no_line_end.txt")}},
         nullptr, 0, "", {{"pr6.txt", fixture("text_no_line_end.txt")}, {"kopia.txt", "line\r\nlast ***"}}},
        {"end_masker: a line of 100 000 characters", "end_masker", {{"pr6.txt", long_line + "\r\n"}}, nullptr, 0, "",
         {{"pr6.txt", long_line + "\r\n"}, {"kopia.txt", masked_long_line + "\r\n"}}},
        {"end_masker: a read-only copy", "end_masker", {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "stara kopia"}},
         [](const fs::path& f) { read_only(f / "kopia.txt"); }, 13, report(13),
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "stara kopia"}}},
        {"end_masker: a read-only folder", "end_masker", {{"pr6.txt", "the end\r\n"}},
         [](const fs::path& f) { read_only_folder(f); }, 13, report(13), {{"pr6.txt", "the end\r\n"}}},
        // A file of its own in a read-only folder can still be emptied and written.
        {"end_masker: a writable copy in a read-only folder", "end_masker",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "stara kopia"}},
         [](const fs::path& f) { writable(f / "kopia.txt"); read_only_folder(f); }, 0, "",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "the ***\r\n"}}},
        // Every write fails: reported at the close at the latest, as no room left (28).
        {"end_masker: a copy on a full device", "end_masker", {{"pr6.txt", "the end\r\n"}},
         [](const fs::path& f) { fs::create_symlink("/dev/full", f / "kopia.txt"); }, 28, report(28),
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "-> /dev/full"}}},
        {"copy_reader: every byte value", "copy_reader", {{"kopia.txt", all_bytes}}, nullptr, 0, "",
         {{"kopia.txt", all_bytes + "oci"}}},
        {"copy_reader: no line end at the end", "copy_reader", {{"kopia.txt", fixture("copy_no_line_end.txt")}},
         nullptr, 0, "", {{"kopia.txt", "abcoci"}}},
        // Only the first line's first 255 characters are read; the whole copy stays.
        {"copy_reader: a first line of 100 000 characters", "copy_reader", {{"kopia.txt", long_line + "\r\nb\r\n"}},
         nullptr, 0, "", {{"kopia.txt", long_line + "\r\nb\r\noci"}}},
        {"copy_reader: an empty copy", "copy_reader", {{"kopia.txt", ""}}, nullptr, 0, "", {{"kopia.txt", "oci"}}},
        {"copy_reader: a read-only copy", "copy_reader", {{"kopia.txt", "the ***\r\n"}},
         [](const fs::path& f) { read_only(f / "kopia.txt"); }, 13, report(13), {{"kopia.txt", "the ***\r\n"}}},
        {"copy_reader: a writable copy in a read-only folder", "copy_reader", {{"kopia.txt", "the ***\r\n"}},
         [](const fs::path& f) { writable(f / "kopia.txt"); read_only_folder(f); }, 0, "",
         {{"kopia.txt", "the ***\r\noci"}}},
    };
    for (const Row& row : table) {
        common::testing::ScratchFolder folder("dvanast-bad-input");
        for (const auto& [name, bytes] : row.given) folder.put(name, bytes);
        ::chmod(folder.path().c_str(), 0777); // the unprivileged run may write here
        for (const auto& [name, bytes] : row.given) ::chmod((folder.path() / name).c_str(), 0666);
        if (row.setup) row.setup(folder.path());
        bad_input::Run run = bad_input::run_program(row.program, folder.path(), "", true);
        EXPECT_EQ(run.status, row.status) << row.what;
        EXPECT_EQ(run.out, row.out) << row.what;
        EXPECT_EQ(run.err, "") << row.what;
        bad_input::expect_files(folder.path(), row.afterwards, row.what);
    }
}

} // namespace
