// For the tests of broken-off runs, whose programs run as children of the
// test (test_support::ChildProcess) so that it may watch their files and
// send them signals while they run: the new files a program is writing, and
// the check that a file is the previous one or the complete new one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace crash {

namespace fs = std::filesystem;

// build/bin/`program` in `folder`, standard input the bytes `input` (a file,
// so a screen program runs in its pipe mode), its output kept apart.
inline test_support::Spawn piped(const std::string& program, const fs::path& folder, const std::string& input = "") {
    test_support::Spawn spawn = test_support::program_in(program, folder);
    spawn.input = test_support::Stream::bytes(input);
    return spawn;
}

// The new files being written in place of `name`: ".NAME." and six characters.
inline std::vector<fs::path> new_files_of(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    std::string start = "." + name + ".";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        std::string n = entry.path().filename().string();
        if (n.size() == start.size() + 6 && n.starts_with(start)) found.push_back(entry.path());
    }
    return found;
}

// How far the writing of `name` has come: the size of its new file, or of
// the file itself when it grows in place (as a writer of old did), so a
// watcher sees the writing either way.
inline std::uintmax_t written_size(const fs::path& folder, const std::string& name) {
    std::uintmax_t size = 0;
    auto grow = [&](const fs::path& path) {
        std::error_code failed;
        auto now = fs::file_size(path, failed);
        if (!failed) size = std::max(size, now);
    };
    for (const auto& path : new_files_of(folder, name)) grow(path);
    grow(folder / name);
    return size;
}

// A file afterwards: the previous one or the complete new one, byte for byte
// (in the new one, `is_new` may allow the random letters of a scrambled file).
enum class Outcome { previous, complete, other };

inline std::ostream& operator<<(std::ostream& out, Outcome o) {
    return out << (o == Outcome::previous ? "the previous file" : o == Outcome::complete ? "the complete new file" : "another file");
}

template <class IsNew>
Outcome outcome_of(const fs::path& file, const std::optional<std::string>& previous, IsNew is_new) {
    std::error_code missing;
    if (!fs::is_regular_file(fs::symlink_status(file, missing))) return previous ? Outcome::other : Outcome::previous;
    std::string bytes = test_support::read_file(file);
    if (previous && bytes == *previous) return Outcome::previous;
    return is_new(bytes) ? Outcome::complete : Outcome::other;
}

} // namespace crash
