// The keyboard queue: a key without a character enters as two codes, 0 and
// its scan code, so the read after the 0 finds the scan code at once.
#include "screen/model/keyboard.h"

#include <cassert>

namespace screen {

void Keyboard::push(Key k) {
    codes_.push_back(k.code);
    if (k.code == 0) codes_.push_back(k.scan);
}

void Keyboard::push_codes(std::string_view codes) {
    for (char c : codes) codes_.push_back(static_cast<std::uint8_t>(c));
}

std::string Keyboard::take_all() {
    std::string out(codes_.begin(), codes_.end());
    codes_.clear();
    return out;
}

std::uint8_t Keyboard::pop() {
    assert(!codes_.empty());
    std::uint8_t c = codes_.front();
    codes_.pop_front();
    return c;
}

} // namespace screen
