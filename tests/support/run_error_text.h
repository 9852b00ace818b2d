// A program's run-time error report as a test compares it: what the two
// numbers of its location designate is the program's own affair, so they
// are masked. Test code only.
#pragma once

#include <regex>
#include <string>

namespace test_support {

// "Runtime error 106 at 9CEA:0018." becomes "Runtime error 106 at ####:####.".
inline std::string mask_location(const std::string& text) {
    static const std::regex location("(Runtime error [0-9]{3} at )[0-9A-F]{4}:[0-9A-F]{4}\\.");
    return std::regex_replace(text, location, "$1####:####.");
}

} // namespace test_support
