// Reading a run's files back. A FIFO or a link is named, never opened, so
// that looking at a folder can neither wait nor reach outside it.
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace test_support {

namespace fs = std::filesystem;

// In one copy of the stream's buffer: the crash tests read files of tens of
// megabytes back many times, which a character at a time took a third of
// their CPU.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink()) files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) files[name] = "<folder>";
        else if (entry.is_fifo()) files[name] = "<fifo>";
        else files[name] = read_file(entry.path());
    }
    return files;
}

bool matches_with_letters(const std::string& expected, const std::string& actual) {
    if (expected.size() != actual.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == '@') {
            if (actual[i] < 'a' || actual[i] > 'z') return false;
        } else if (expected[i] != actual[i]) {
            return false;
        }
    }
    return true;
}

void expect_files(const fs::path& folder, const std::map<std::string, std::string>& expected,
                  const std::string& what, const std::string& scrambled) {
    auto actual = files_in(folder);
    for (const auto& [name, bytes] : expected) {
        auto found = actual.find(name);
        if (found == actual.end()) {
            ADD_FAILURE() << what << ": no " << name << " afterwards";
            continue;
        }
        bool same = name == scrambled ? matches_with_letters(bytes, found->second) : bytes == found->second;
        EXPECT_TRUE(same)
            << what << ": " << name << " holds\n" << ::testing::PrintToString(found->second)
            << "\nexpected\n" << ::testing::PrintToString(bytes);
    }
    for (const auto& [name, bytes] : actual)
        if (!expected.contains(name)) ADD_FAILURE() << what << ": an unexpected file " << name;
}

} // namespace test_support
