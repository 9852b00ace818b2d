// The terminal key decoder on any bytes, the keys the terminal and pipe
// backends read. Bytes fed in pieces give the same keys, replies and held
// state as the same bytes fed at once, a key without a character is always
// 0 and its scan code, and nothing stays held after the end of input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "screen/keys/key_decoder.h"
#include "screen/model/keyboard.h"

using fuzz::check;

namespace {

struct Decoded {
    std::vector<std::uint8_t> codes;
    std::string device_attributes;
    int cursor_row, cursor_column;
};

Decoded decode(const std::vector<std::string>& pieces) {
    screen::KeyDecoder decoder;
    screen::Keyboard keys;
    for (const std::string& piece : pieces) decoder.feed(piece, 0, keys);
    decoder.flush(keys);
    check(!decoder.holding(), "bytes still held after the end of input");
    Decoded d{{}, decoder.device_attributes(), decoder.cursor_row(), decoder.cursor_column()};
    while (keys.waiting()) d.codes.push_back(keys.pop());
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> pieces;
    std::string whole;
    while (input.remaining_bytes() > 0) {
        pieces.push_back(input.ConsumeRandomLengthString(64));
        whole += pieces.back();
    }
    Decoded in_pieces = decode(pieces);
    Decoded at_once = decode({whole});
    check(in_pieces.codes == at_once.codes, "the keys depend on how the bytes were cut");
    check(in_pieces.device_attributes == at_once.device_attributes &&
              in_pieces.cursor_row == at_once.cursor_row && in_pieces.cursor_column == at_once.cursor_column,
          "the terminal's replies depend on how the bytes were cut");
    for (std::size_t i = 0; i < at_once.codes.size(); ++i)
        if (at_once.codes[i] == 0) check(++i < at_once.codes.size(), "a 0 without its scan code");
    return 0;
}
