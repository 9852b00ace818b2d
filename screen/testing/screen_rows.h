// For tests: the rows of a text screen as text, to compare with what a
// person would read there. Codes are kept as bytes (code page 437), so a
// row of the map or a box line compares with its codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/model/text_screen.h"

namespace screen::testing {

// Row y (1-based) as its 80 codes.
inline std::string row(const TextScreen& text, int y) { return std::string(text.row_codes(y)); }

// Row y without its trailing blanks.
inline std::string trimmed_row(const TextScreen& text, int y) {
    std::string r = row(text, y);
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
}

// Rows 1..n, each without its trailing blanks.
inline std::vector<std::string> trimmed_rows(const TextScreen& text, int n) {
    std::vector<std::string> r;
    for (int y = 1; y <= n; ++y) r.push_back(trimmed_row(text, y));
    return r;
}

// True when `needle` stands anywhere on the screen, rows read end to end
// (so a text wrapped past column 80 is found too).
inline bool shows(const TextScreen& text, std::string_view needle) {
    std::string all;
    for (int y = 1; y <= TextScreen::rows; ++y) all += row(text, y);
    return all.find(needle) != std::string::npos;
}

} // namespace screen::testing
