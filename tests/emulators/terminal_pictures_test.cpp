// The README's pictures of the programs in terminal emulators
// (docs/pictures/terminal/, made by emulator_pictures): the README shows
// every one of them, and only pictures that are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(TerminalPictures, TheReadmeShowsEveryOneAndOnlyThoseThatExist) {
    const fs::path source{DVANAST_SOURCE_DIR};
    std::ifstream in(source / "README.md", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(readme.empty());
    std::set<std::string> shown, there;
    const std::regex picture{R"(docs/pictures/terminal/([A-Za-z0-9_.-]+\.png))"};
    for (std::sregex_iterator m(readme.begin(), readme.end(), picture), end; m != end; ++m) shown.insert((*m)[1]);
    for (const auto& entry : fs::directory_iterator(source / "docs" / "pictures" / "terminal"))
        if (entry.path().extension() == ".png") there.insert(entry.path().filename());
    EXPECT_FALSE(there.empty());
    EXPECT_EQ(shown, there);
}

} // namespace
