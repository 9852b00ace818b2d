// Test support for the film programs: a fresh temporary working folder for
// each test (the programs read and write their files in the working
// directory), DOS text built from lines, and screen rows as a person reads
// them. Used by the tests of film_fees/ and film_counts/ only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "common/run_error.h"
#include "screen/text_screen.h"

namespace film_test {

// Chdirs into a new empty folder under the system's temporary folder, and
// back (removing it) when the test ends.
class ScratchFolder {
public:
    ScratchFolder() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "films-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    void put(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) ADD_FAILURE() << "cannot write " << name;
    }
    // A copy of a file of the repository's sample data.
    void put_sample(const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(DVANAST_SOURCE_DIR) / "sample" / name, path_ / name);
    }
    bool has(const std::string& name) const { return std::filesystem::exists(path_ / name); }
    std::string get(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        if (!in) ADD_FAILURE() << "no file " << name;
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The lines, each ended by carriage return and line feed.
inline std::string dos_lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Row y (1-based) of the text screen without its trailing blanks.
inline std::string row(const screen::TextScreen& text, int y) {
    std::string r(text.row_codes(y));
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
}

// Columns from..to (1-based, inclusive) of row y.
inline std::string columns(const screen::TextScreen& text, int y, int from, int to) {
    return std::string(text.row_codes(y).substr(static_cast<std::size_t>(from - 1),
                                                 static_cast<std::size_t>(to - from + 1)));
}

// The code of the run-time error `action` ends with, or 0 when it ends normally.
template <class Action> int run_error_code(Action action) {
    try {
        action();
    } catch (const common::RunError& e) {
        return e.code;
    }
    return 0;
}

} // namespace film_test
