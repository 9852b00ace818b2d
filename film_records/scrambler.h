// The key-file line scrambler of the two film programs. scramble_file copies
// a text line by line, inserting random lowercase letters into each line at
// the positions a key file gives; descramble_file copies a scrambled text,
// deleting the characters at the same positions, which gives the lines back.
// Neither writes to the screen.
//
// The key file ("kodovanie.txt") holds entries of two whole numbers, a
// position (0-255, 1 is a line's first character) and a line mark (0-255),
// one entry a line. A run of entries with the same mark is a group; the
// groups are used in file order, one for each line of the source, and the
// target gets one line for each group processed. Positions count in the
// unscrambled line, so a group whose positions do not decrease, lie between
// 1 and the line's length + 1 and fit into 255 characters is undone exactly.
//
// The key file is tested for its end only before each line, and the next
// group's first entry is already read when a line is written: a last group
// of one entry is never applied (its line is not written) unless the key
// file goes on after it. A key file that ends inside a group of mark 0 ends
// that group there: the entries it holds are applied and the line is written
// as every other line. The 0 0 "read" past the end of the key file (or
// written on its last line, or given by blanks and empty lines at its end)
// is not applied.
#pragma once

#include <string_view>

#include "common/random.h"

namespace film_records {

// Source, then key, are opened for reading (2 when missing), then the target
// is created; it replaces the target of that name only once it is complete,
// so a run that fails on the way (a bad key number, a full disk) leaves an
// earlier target exactly as it was, or none where there was none. The
// letters are "a" + random_below(26), the generator seeded from `now` first.
// Key numbers outside 0..255 end the run with 201, unreadable ones with 106.
void scramble_file(std::string_view source, std::string_view key, std::string_view target,
                   common::Random& random, const common::TimeOfDay& now);

// The same files, the same key rules; deletes the character at each entry's
// position (nothing at 0 or past the line's end).
void descramble_file(std::string_view source, std::string_view key, std::string_view target);

} // namespace film_records
