// The keyboard queue: a key without a character enters as two codes, 0 and
// its scan code, so the read after the 0 finds the scan code at once.
#include "screen/keyboard.h"

#include <cassert>

namespace screen {

void Keyboard::push(Key k) {
    codes_.push_back(k.code);
    if (k.code == 0) codes_.push_back(k.scan);
}

std::uint8_t Keyboard::pop() {
    assert(!codes_.empty());
    std::uint8_t c = codes_.front();
    codes_.pop_front();
    return c;
}

} // namespace screen
