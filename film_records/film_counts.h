// film_counts: the film table of "nfilmov.txt" sorted by the sum of each
// film's four numbers and listed on the text screen from the largest sum
// down, then the titles of Edo Vlkolinsky's films and how many there are, a
// key wait, and the descrambling of "kfilmy.txt" (left by film_fees) into
// "filmy1.txt". It sets no colour and does not clear the screen at start.
//
// A record of "nfilmov.txt" is one line: title;actor;n1 n2 n3 n4, whole
// numbers 0 to 65535. A record cut off by the end of the file inside its
// title or actor is dropped (see record_fields.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "screen/console/console.h"

namespace film_counts {

inline constexpr std::string_view films_file = "nfilmov.txt";
inline constexpr std::string_view scrambled_file = "kfilmy.txt";
inline constexpr std::string_view key_file = "kodovanie.txt";
inline constexpr std::string_view descrambled_file = "filmy1.txt";
inline constexpr std::string_view actor = "Edo Vlkolinsky";

// One run's state: the film table, entries 1 to film_count of the parallel
// arrays (index 0 is unused).
struct FilmCounts {
    explicit FilmCounts(screen::Console& console) : con(console) {}

    screen::Console& con;
    std::array<common::ShortString<40>, 101> titles{};
    std::array<std::uint16_t, 101> sums{};
    std::uint8_t film_count = 0;

    // Fills the table from "nfilmov.txt": 201 when a 101st record begins or a
    // number lies outside 0..65535, 215 when a film's sum passes 65535.
    void read_film_counts();
    // Selection sort moving the largest remaining sum to the end; ascending,
    // not stable.
    void sort_film_counts();
    // Clears the screen and lists entries 24 (or film_count) down to 1.
    void list_film_counts();
    // Second pass over "nfilmov.txt": writes the title of every record whose
    // actor is `name` exactly, and returns how many there were.
    std::uint8_t actor_film_count(std::string_view name);
};

// The main block.
void film_counts(screen::Console& con);

} // namespace film_counts
