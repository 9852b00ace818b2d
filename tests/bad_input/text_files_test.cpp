// Bad sources and copies given to the built text tools: end_masker copies
// "pr6.txt" to "kopia.txt", copy_reader adds "oci" to "kopia.txt". Each row
// is the folder before the run, and the exit status, standard output and
// every file of the folder afterwards, byte for byte.
//
// The rows run without root's rights (as the user nobody when the test runs
// as root), as a person's own run would. A row may put files into a second
// folder, elsewhere, which no run may change (the links of a shared folder
// lead there), and may feed a FIFO while the tool runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/bad_input/program_run.h"
#include "tests/support/fifo_feed.h"
#include "tests/support/files.h"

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
    // Modes, links and FIFOs, after the files are put; given the folder and the one elsewhere.
    std::function<void(const fs::path&, const fs::path&)> setup;
    int status;
    std::string out;
    Files afterwards;   // every file of the folder
    Files outside = {}; // the files elsewhere: the same before and after the run
    std::function<void(const fs::path&)> feed = nullptr; // a FIFO's writer, given the folder
    test_support::Limits limits = {.memory = 0, .seconds = 20};
};

void link(const fs::path& folder, const char* name, const fs::path& to) { fs::create_symlink(to, folder / name); }

void run_rows(const std::vector<Row>& table) {
    for (const Row& row : table) {
        common::testing::ScratchFolder folder("dvanast-bad-input");
        common::testing::ScratchFolder outside("dvanast-bad-input-elsewhere");
        for (const auto& [name, bytes] : row.given) folder.put(name, bytes);
        for (const auto& [name, bytes] : row.outside) outside.put(name, bytes);
        // The unprivileged run may write here, and there: a link it followed would show.
        for (const auto* f : {&folder, &outside}) {
            ::chmod(f->path().c_str(), 0777);
            for (const auto& entry : fs::directory_iterator(f->path())) ::chmod(entry.path().c_str(), 0666);
        }
        if (row.setup) row.setup(folder.path(), outside.path());
        std::optional<test_support::ChildProcess> feeder;
        if (row.feed) feeder.emplace(test_support::feeding([&] { row.feed(folder.path()); }));
        test_support::Limits limits = row.limits;
        if (!test_support::memory_limits_work) limits.memory = 0; // a guard against an endless read only
        bad_input::Run run = bad_input::run_program(row.program, folder.path(), "", true, limits);
        feeder.reset();
        EXPECT_EQ(run.status, row.status) << row.what;
        EXPECT_EQ(run.out, row.out) << row.what;
        EXPECT_EQ(run.err, "") << row.what;
        test_support::expect_files(folder.path(), row.afterwards, row.what);
        test_support::expect_files(outside.path(), row.outside, row.what + " (elsewhere)");
    }
}

// "the end" and a line end, n times, and its masked copy.
std::string lines_of_the_end(std::size_t n) {
    std::string text;
    text.reserve(9 * n);
    for (std::size_t i = 0; i < n; ++i) text += "the end\r\n";
    return text;
}
std::string masked_lines(std::size_t n) {
    std::string text;
    text.reserve(9 * n);
    for (std::size_t i = 0; i < n; ++i) text += "the ***\r\n";
    return text;
}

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
         [](const fs::path& f, const fs::path&) { read_only(f / "kopia.txt"); }, 13, report(13),
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "stara kopia"}}},
        {"end_masker: a read-only folder", "end_masker", {{"pr6.txt", "the end\r\n"}},
         [](const fs::path& f, const fs::path&) { read_only_folder(f); }, 13, report(13), {{"pr6.txt", "the end\r\n"}}},
        // The new copy is made beside the old one and renamed over it; in a
        // folder where no file can be made, a writable copy is written in
        // place instead, as a plain write would.
        {"end_masker: a writable copy in a read-only folder", "end_masker",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "stara kopia, dlhsia ako nova"}},
         [](const fs::path& f, const fs::path&) { writable(f / "kopia.txt"); read_only_folder(f); }, 0, "",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "the ***\r\n"}}},
        // A copy of two names is one file, written in place: the other name
        // sees the new copy too.
        {"end_masker: a copy with a second name", "end_masker",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "stara kopia, dlhsia ako nova"}},
         [](const fs::path& f, const fs::path&) { fs::create_hard_link(f / "kopia.txt", f / "druha.txt"); }, 0, "",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "the ***\r\n"}, {"druha.txt", "the ***\r\n"}}},
        // A link in the copy's place is replaced, never followed: what it led to stays as it was.
        {"end_masker: a link to a file elsewhere as its copy", "end_masker", {{"pr6.txt", "the end\r\n"}},
         [](const fs::path& f, const fs::path& elsewhere) { link(f, "kopia.txt", elsewhere / "cudzi.txt"); }, 0, "",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "the ***\r\n"}}, {{"cudzi.txt", "cudzi subor\r\n"}}},
        {"end_masker: a link to a missing file as its copy", "end_masker", {{"pr6.txt", "the end\r\n"}},
         [](const fs::path& f, const fs::path& elsewhere) { link(f, "kopia.txt", elsewhere / "novy.txt"); }, 0, "",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "the ***\r\n"}}},
        {"end_masker: a link to a full device as its copy", "end_masker", {{"pr6.txt", "the end\r\n"}},
         [](const fs::path& f, const fs::path&) { link(f, "kopia.txt", "/dev/full"); }, 0, "",
         {{"pr6.txt", "the end\r\n"}, {"kopia.txt", "the ***\r\n"}}},
        // A source is read as it comes: pieces with pauses between them, "end"
        // cut in two, give the same copy as the whole text.
        {"end_masker: a FIFO as its source, fed slowly", "end_masker", {},
         [](const fs::path& f, const fs::path&) { ::mkfifo((f / "pr6.txt").c_str(), 0666); }, 0, "",
         {{"pr6.txt", "<fifo>"}, {"kopia.txt", "the ***\r\ns***\r\n"}}, {},
         [](const fs::path& f) { test_support::feed_fifo(f / "pr6.txt", {"the e", "nd\r", "\nse", "nd\r\n"}); }},
        // The writer never closes its end: the 26 ends the text, and the copy
        // is made without waiting for the end of the FIFO.
        {"end_masker: a FIFO whose writer stays, its text ended by a 26", "end_masker", {},
         [](const fs::path& f, const fs::path&) { ::mkfifo((f / "pr6.txt").c_str(), 0666); }, 0, "",
         {{"pr6.txt", "<fifo>"}, {"kopia.txt", "the ***\r\n"}}, {},
         [](const fs::path& f) { test_support::feed_fifo(f / "pr6.txt", {"the end\r\n\x1a"}, 0, true); }},
        {"copy_reader: every byte value", "copy_reader", {{"kopia.txt", all_bytes}}, nullptr, 0, "",
         {{"kopia.txt", all_bytes + "oci"}}},
        {"copy_reader: no line end at the end", "copy_reader", {{"kopia.txt", fixture("copy_no_line_end.txt")}},
         nullptr, 0, "", {{"kopia.txt", "abcoci"}}},
        // Only the first line's first 255 characters are read; the whole copy stays.
        {"copy_reader: a first line of 100 000 characters", "copy_reader", {{"kopia.txt", long_line + "\r\nb\r\n"}},
         nullptr, 0, "", {{"kopia.txt", long_line + "\r\nb\r\noci"}}},
        {"copy_reader: an empty copy", "copy_reader", {{"kopia.txt", ""}}, nullptr, 0, "", {{"kopia.txt", "oci"}}},
        {"copy_reader: a read-only copy", "copy_reader", {{"kopia.txt", "the ***\r\n"}},
         [](const fs::path& f, const fs::path&) { read_only(f / "kopia.txt"); }, 13, report(13),
         {{"kopia.txt", "the ***\r\n"}}},
        // "oci" goes at the end of a new copy, renamed over the old one, or
        // at the end of the copy itself where no new file can be made or the
        // copy has a second name.
        {"copy_reader: a writable copy in a read-only folder", "copy_reader", {{"kopia.txt", "the ***\r\n"}},
         [](const fs::path& f, const fs::path&) { writable(f / "kopia.txt"); read_only_folder(f); }, 0, "",
         {{"kopia.txt", "the ***\r\noci"}}},
        {"copy_reader: a copy with a second name", "copy_reader", {{"kopia.txt", "the ***\r\n"}},
         [](const fs::path& f, const fs::path&) { fs::create_hard_link(f / "kopia.txt", f / "druha.txt"); }, 0, "",
         {{"kopia.txt", "the ***\r\noci"}, {"druha.txt", "the ***\r\noci"}}},
        // The file a link leads to is read and copied, and the copy with its
        // "oci" takes the link's place; the file elsewhere gets no "oci".
        {"copy_reader: a link to a file elsewhere as its copy", "copy_reader", {},
         [](const fs::path& f, const fs::path& elsewhere) { link(f, "kopia.txt", elsewhere / "cudzi.txt"); }, 0, "",
         {{"kopia.txt", "the ***\r\noci"}}, {{"cudzi.txt", "the ***\r\n"}}},
        {"copy_reader: a link to a missing file as its copy", "copy_reader", {},
         [](const fs::path& f, const fs::path&) { link(f, "kopia.txt", "novy.txt"); }, 2, report(2),
         {{"kopia.txt", "-> novy.txt"}}},
        // The first line is 255 zeros; an endless device has no end to add
        // "oci" at: 29 (no such position), and the link stays.
        {"copy_reader: a link to /dev/zero as its copy", "copy_reader", {},
         [](const fs::path& f, const fs::path&) { link(f, "kopia.txt", "/dev/zero"); }, 29, report(29),
         {{"kopia.txt", "-> /dev/zero"}}, {}, nullptr, {.memory = 64 << 20, .seconds = 20}},
        // A FIFO has no end to add "oci" at either: 29 at once once its text
        // is read, with no wait for a second writer that may never come.
        {"copy_reader: a link to a FIFO as its copy", "copy_reader", {},
         [](const fs::path& f, const fs::path&) {
             ::mkfifo((f / "rura").c_str(), 0666);
             link(f, "kopia.txt", "rura");
         },
         29, report(29), {{"kopia.txt", "-> rura"}, {"rura", "<fifo>"}}, {},
         [](const fs::path& f) { test_support::feed_fifo(f / "rura", {"the ***\r\n"}); }},
    };
    run_rows(table);
}

// Files far larger than the memory a run may take: a file is read through a
// buffer of a fixed size, so the runs end as without the limit. A program
// built with AddressSanitizer cannot start under a memory limit at all.
TEST(BadTextFiles, UnderAMemoryLimit) {
    if (!test_support::memory_limits_work) GTEST_SKIP() << "AddressSanitizer takes more address space than any limit";
    constexpr std::size_t lines = 7'500'000; // 67.5 MB
    const test_support::Limits limit = {.memory = 16 << 20, .seconds = 60};
    const std::string source = lines_of_the_end(lines);
    const std::string copy = masked_lines(lines);
    const std::vector<Row> table = {
        {"end_masker: a source of 67 MB in 16 MB", "end_masker", {{"pr6.txt", source}}, nullptr, 0, "",
         {{"pr6.txt", source}, {"kopia.txt", copy}}, {}, nullptr, limit},
        {"copy_reader: a copy of 67 MB in 16 MB", "copy_reader", {{"kopia.txt", copy}}, nullptr, 0, "",
         {{"kopia.txt", copy + "oci"}}, {}, nullptr, limit},
        {"end_masker: a FIFO source of 67 MB in 16 MB", "end_masker", {},
         [](const fs::path& f, const fs::path&) { ::mkfifo((f / "pr6.txt").c_str(), 0666); }, 0, "",
         {{"pr6.txt", "<fifo>"}, {"kopia.txt", copy}}, {},
         [&](const fs::path& f) { test_support::feed_fifo(f / "pr6.txt", {source}); }, limit},
    };
    run_rows(table);
}

} // namespace
