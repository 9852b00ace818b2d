// The files of a run, as a test reads them: one file's bytes, every entry
// of a folder, and the check that a folder holds exactly the files a
// person should find there. Test code only.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace test_support {

// The bytes of the file at `path`; "" when there is none or it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Every entry of a folder: a file's bytes, "-> target" for a symbolic link
// (never followed: it may lead to a device), "<folder>" for a folder and
// "<fifo>" for a FIFO (never opened: it would wait for a writer).
std::map<std::string, std::string> files_in(const std::filesystem::path& folder);

// True when `actual` is `expected`, where each '@' of `expected` stands for
// one letter "a" to "z" (the film scrambler's random letters).
bool matches_with_letters(const std::string& expected, const std::string& actual);

// Adds a failure, named by `what`, unless the folder holds exactly these
// entries (as files_in gives them), each as expected; in the file named
// `scrambled`, each '@' is any letter.
void expect_files(const std::filesystem::path& folder, const std::map<std::string, std::string>& expected,
                  const std::string& what, const std::string& scrambled = "kfilmy.txt");

} // namespace test_support
