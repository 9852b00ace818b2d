#include "screen/model/typed_line.h"

#include <utility>

namespace screen {

std::optional<std::string> LineEditor::key(std::uint8_t c) {
    if (scan_code_next_) {
        scan_code_next_ = false;
        return std::nullopt;
    }
    switch (c) {
    case 0: scan_code_next_ = true; break;
    case 9: break;
    case 13:
        screen_.write("\r\n");
        return std::exchange(line_, {});
    case 8:
        if (!line_.empty()) {
            line_.pop_back();
            erase_last_echo();
        }
        break;
    case 27:
        for (; !line_.empty(); line_.pop_back()) erase_last_echo();
        break;
    default:
        // A 7 or 10 typed into the line shows as its glyph, so that the
        // screen keeps one cell for each character of the line.
        if (line_.size() < max_length) {
            line_.push_back(static_cast<char>(c));
            screen_.put_glyph(c);
        }
        break;
    }
    return std::nullopt;
}

// Backspace on screen: one column left and a space there. When the last
// character took column 80 the cursor is already on the next row, so the
// space goes back to column 80 of the row above (which a scroll moved up
// together with the character).
void LineEditor::erase_last_echo() {
    if (screen_.cursor_x() > 1) {
        screen_.write("\b \b");
    } else if (screen_.cursor_y() > 1) {
        const int row = screen_.cursor_y() - 1;
        screen_.place_cursor(TextScreen::columns, row);
        screen_.put(' ');
        screen_.place_cursor(TextScreen::columns, row);
    }
}

} // namespace screen
