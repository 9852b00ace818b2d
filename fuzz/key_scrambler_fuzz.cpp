// The key-file reader with the scrambler, on any "kodovanie.txt" and any
// source text: the source scrambled into "kfilmy.txt" by the key and that
// descrambled into "filmy1.txt" by the same key. Either ends normally or
// with 106 (a key number that is not one) or 201 (a key number outside
// 0..255, more than 255 letters for a line), and a scrambling that fails
// leaves no target; a key the scrambling takes, the descrambling takes too,
// and writes as many lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/random.h"
#include "common/run_error.h"
#include "film_records/scrambler.h"
#include "fuzz/fuzz_folder.h"

using fuzz::check;

namespace {

int code_of(void (*action)()) {
    try {
        action();
    } catch (const common::RunError& e) {
        return e.code;
    }
    return 0;
}

// The lines written: each ends in 13 and 10, and no line holds a 13 (a
// line feed alone may be inside one).
long line_ends(const std::string& text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\r'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string key = input.ConsumeRandomLengthString(size);
    std::string source = input.ConsumeRemainingBytesAsString();

    fuzz::Folder& folder = fuzz::Folder::fresh();
    folder.put("kodovanie.txt", key);
    folder.put("filmy.txt", source);

    int scrambled = code_of([] {
        common::Random random;
        film_records::scramble_file("filmy.txt", "kodovanie.txt", "kfilmy.txt", random, common::TimeOfDay{9, 41, 7, 53});
    });
    check(scrambled == 0 || scrambled == 106 || scrambled == 201, "scrambling ended with an unexpected code");
    check(folder.has("kfilmy.txt") == (scrambled == 0), "a failed scrambling left a target, or a good one none");
    if (scrambled != 0) return 0;

    int descrambled = code_of([] { film_records::descramble_file("kfilmy.txt", "kodovanie.txt", "filmy1.txt"); });
    check(descrambled == 0, "the key that scrambled the text does not descramble it");
    check(line_ends(folder.get("kfilmy.txt")) == line_ends(folder.get("filmy1.txt")),
          "the descrambled text has another number of lines");
    return 0;
}
