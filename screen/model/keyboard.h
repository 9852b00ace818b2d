// The keyboard model: a queue of key codes as the programs read them. A key
// with a character is one code; a key without one (arrows, function keys)
// is 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace screen {

// A key as a backend decodes it.
struct Key {
    std::uint8_t code = 0;     // the character; 0 for a key without one
    std::uint8_t scan = 0;     // the scan code when code is 0
    static Key plain(std::uint8_t c) { return Key{c, 0}; }
    static Key extended(std::uint8_t s) { return Key{0, s}; }
};

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77;
inline constexpr std::uint8_t home = 71, end = 79, page_up = 73, page_down = 81;
inline constexpr std::uint8_t insert = 82, del = 83;
inline constexpr std::uint8_t f1 = 59, f7 = 65, f10 = 68, ctrl_f4 = 97;
} // namespace scan

class Keyboard {
public:
    void push(Key k);         // one code, or 0 and the scan code
    void push_codes(std::string_view codes); // each byte exactly one code
    bool waiting() const { return !codes_.empty(); }
    std::uint8_t pop();       // the next code; the queue must not be empty
    void discard_all() { codes_.clear(); }
    std::size_t size() const { return codes_.size(); }
    // Every code waiting, in order, the queue emptied: how a backend hands on what it decoded.
    std::string take_all();

private:
    std::deque<std::uint8_t> codes_;
};

} // namespace screen
