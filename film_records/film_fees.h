// film_fees: the film table of "filmy.txt" sorted by the difference of each
// film's third and second number and listed on the text screen, then the
// titles of Edo Vlkolinsky's films and the sum of his fees, a key wait, and
// the scrambling of "filmy.txt" into "kfilmy.txt" and back into "filmy1.txt".
//
// A record of "filmy.txt" is one line: title;actor;fee second third. The
// title and the actor are read up to their ";" (see record_fields.h); a
// record cut off by the end of the file inside them is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/random.h"
#include "common/short_string.h"
#include "screen/console/console.h"

namespace film_fees {

inline constexpr std::string_view films_file = "filmy.txt";
inline constexpr std::string_view key_file = "kodovanie.txt";
inline constexpr std::string_view scrambled_file = "kfilmy.txt";
inline constexpr std::string_view descrambled_file = "filmy1.txt";
inline constexpr std::string_view actor = "Edo Vlkolinsky";

// One run's state: the film table (entries 1 to film_count of the parallel
// arrays; index 0 is unused) and the program's random generator.
struct FilmFees {
    explicit FilmFees(screen::Console& console) : con(console) {}

    screen::Console& con;
    std::array<common::ShortString<40>, 101> titles{};
    std::array<double, 101> differences{};
    std::uint8_t film_count = 0;
    common::Random random;

    // Fills the table from "filmy.txt"; 201 when a 101st record begins.
    void read_films();
    // Insertion sort, ascending by difference, stable.
    void sort_films();
    // Clears the screen and lists the first 24 entries at most.
    void list_films();
    // Second pass over "filmy.txt": writes the title of every record whose
    // actor is `name` exactly, and returns the sum of their fees.
    double actor_fee_total(std::string_view name);
};

// The main block.
void film_fees(screen::Console& con);

} // namespace film_fees
