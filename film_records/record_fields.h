// The two text fields that open every record of the film files ("filmy.txt",
// "nfilmov.txt"): the title and the actor, each read character by character
// up to its ";". A line end before the ";" is not noticed, so its 13 and 10
// become characters of the field and the field goes on into the next line.
//
// A file that ends inside a field (a trailing empty line, a last line with
// fewer than two ";") ends the field there instead of waiting for a ";"
// that never comes. Such a record is cut off, and the programs drop it: it
// is no record.
#pragma once

#include <cstddef>

#include "common/short_string.h"
#include "common/text_file.h"

namespace film_records {

// Reads up to and including the next ";" and hands every other character to
// `keep`. False when the physical end of the file comes first. A 26 in the
// middle of the file is a character like any other here.
template <class Keep> bool read_up_to_semicolon(common::TextFile& file, Keep keep) {
    while (file.any_left()) {
        unsigned char c = file.read_char();
        if (c == ';') return true;
        keep(c);
    }
    return false;
}

// One field into `field`, which keeps its first N characters and drops the rest.
template <std::size_t N> bool read_field(common::TextFile& file, common::ShortString<N>& field) {
    field.clear();
    return read_up_to_semicolon(file, [&](unsigned char c) { field.append(static_cast<char>(c)); });
}

// One field read and dropped.
inline bool skip_field(common::TextFile& file) {
    return read_up_to_semicolon(file, [](unsigned char) {});
}

} // namespace film_records
