// What the star_shapes tests look at: the text of screen rows and the rows a
// run left, compared as a person reads them (trailing blanks dropped).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/scripted/scripted_run.h"
#include "screen/testing/screen_rows.h"

namespace star_shapes::testing {

using screen::testing::trimmed_row;

inline std::string stars(int k) { return std::string(static_cast<std::size_t>(k), '*'); }
inline std::string gap(int s) { return std::string(static_cast<std::size_t>(s), ' '); }

// Rows 1.. of the screen hold `rows`; after a run-time error the next row
// holds its report; every other row is blank.
inline void expect_rows(const screen::ScriptedRun& run, const std::vector<std::string>& rows) {
    int y = 1;
    for (const auto& expected : rows) {
        EXPECT_EQ(trimmed_row(run.text, y), expected) << "row " << y;
        ++y;
    }
    if (run.status != 0 && run.status != 124 && run.status != 255) {
        const std::string report = "Runtime error " + std::to_string(run.status) + " at ";
        EXPECT_EQ(trimmed_row(run.text, y).substr(0, report.size()), report) << "row " << y;
        ++y;
    }
    for (; y <= screen::TextScreen::rows; ++y) EXPECT_EQ(trimmed_row(run.text, y), "") << "row " << y;
}

} // namespace star_shapes::testing
