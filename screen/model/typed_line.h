// The typed line: what the keys of a number or of an Enter wait do on the
// screen. Keys are echoed at the cursor; Backspace erases the last
// character, Esc the whole line, Enter ends the line (echoed as a line
// end); Tab and keys without a character are ignored; at most 126
// characters. No I/O: the Console feeds it the codes it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screen/model/text_screen.h"

namespace screen {

class LineEditor {
public:
    static constexpr std::size_t max_length = 126;

    explicit LineEditor(TextScreen& screen) : screen_(screen) {}

    // One code from the keyboard (a key without a character arrives as 0
    // and then its scan code). The line, without its end, once Enter ends it.
    std::optional<std::string> key(std::uint8_t code);

private:
    void erase_last_echo();

    TextScreen& screen_;
    std::string line_;
    bool scan_code_next_ = false;
};

} // namespace screen
