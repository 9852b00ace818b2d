// Test support for the film programs: a fresh temporary working folder for
// each test (the programs read and write their files in the working
// directory), CR LF text files built from lines, and screen rows as a
// person reads them. Used by the tests of film_fees and film_counts only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_error.h"
#include "common/test_scratch_folder.h"
#include "screen/model/text_screen.h"
#include "screen/scripted/scripted_run.h"
#include "screen/testing/screen_rows.h"

namespace film_test {

// A new empty folder under the system's temporary folder that is the
// working directory while the test runs, and removed at its end.
class ScratchFolder : public common::testing::ScratchFolder {
public:
    ScratchFolder() : common::testing::ScratchFolder("dvanast-films"), inside_(path()) {}

    // A copy of a file of the repository's sample data.
    void put_sample(const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(DVANAST_SOURCE_DIR) / "sample" / name, path() / name);
    }

private:
    common::testing::WorkingFolder inside_; // goes first, so the folder is left before it is removed
};

// The lines, each ended by carriage return and line feed.
inline std::string crlf_lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Columns from..to (1-based, inclusive) of row y.
inline std::string columns(const screen::TextScreen& text, int y, int from, int to) {
    return std::string(text.row_codes(y).substr(static_cast<std::size_t>(from - 1),
                                                 static_cast<std::size_t>(to - from + 1)));
}

// Runs `block` on the state of one run of a film program (film_fees::FilmFees,
// film_counts::FilmCounts), on a scripted console.
template <class Program>
screen::ScriptedRun run_with(const std::function<void(Program&)>& block, std::string_view script = "") {
    return screen::run_scripted(
        [&](screen::Console& con) {
            Program run{con};
            block(run);
        },
        script);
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
