// The routines of film_counts in the order of its flow, then the flow itself.
#include "film_records/film_counts.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/fields.h"
#include "common/run_error.h"
#include "common/text_file.h"
#include "film_records/record_fields.h"
#include "film_records/scrambler.h"

namespace film_counts {

// k is the entry being filled, so it counts a record only once the whole record has been read.
void FilmCounts::read_film_counts() {
    common::TextFile file{std::string(films_file)};
    file.open_for_reading();
    int k = 1;
    while (!file.at_end()) {
        auto entry = static_cast<std::size_t>(common::in_bounds(k, 1, 100));
        titles[entry].clear();
        sums[entry] = 0;
        // Cut off by the end of the file: not a record, and nothing follows it.
        if (!film_records::read_field(file, titles[entry]) || !film_records::skip_field(file)) break;
        for (int n = 0; n < 4; ++n) {
            auto value = common::in_range<std::uint16_t>(file.read_whole_number());
            // The addition is done in int, so 65535 + 1 reaches the check as 65536 instead of
            // wrapping to 0.
            sums[entry] = common::checked_result<std::uint16_t>(sums[entry] + value);
        }
        file.skip_line();
        ++k;
    }
    // k stands one past the last whole record; a dropped one leaves its partial title in entry k,
    // outside the count.
    film_count = static_cast<std::uint8_t>(k - 1);
    file.close();
}

// Equal sums can change order: A, B, C all of 4 become C, B, A at i = 3, then B, C, A at i = 2.
void FilmCounts::sort_film_counts() {
    for (int i = film_count; i >= 2; --i) {
        int m = 1; // among equal largest sums, the lowest position
        for (int j = 2; j <= i; ++j)
            if (sums[j] > sums[m]) m = j;
        if (m != i) {
            std::swap(sums[i], sums[m]);
            std::swap(titles[i], titles[m]);
        }
    }
}

void FilmCounts::list_film_counts() {
    con.clear_screen();
    // The smallest sums come first in the table, so with 30 films the six largest are left out.
    int rows = std::min<int>(film_count, 24);
    for (int i = rows; i >= 1; --i) {
        con.write(common::pad_left(titles[i], 40));
        con.write_whole(sums[i], 10);
        con.write_line_end();
    }
}

// Reads the file again because the table keeps no actor and cuts titles to 40 characters.
std::uint8_t FilmCounts::actor_film_count(std::string_view name) {
    common::TextFile file{std::string(films_file)};
    file.open_for_reading();
    std::uint8_t count = 0;
    while (!file.at_end()) {
        common::ShortString<255> title;
        common::ShortString<255> second_field;
        if (!film_records::read_field(file, title) || !film_records::read_field(file, second_field)) break;
        if (second_field == name) {
            con.write(title);
            con.write_line_end();
            // A 256th match fails the range check rather than wrapping the count to 0.
            count = common::in_range<std::uint8_t>(count + 1);
        }
        file.skip_line(); // the numbers are not read
    }
    file.close();
    return count;
}

void film_counts(screen::Console& con) {
    FilmCounts run{con};
    run.read_film_counts();
    run.sort_film_counts();
    run.list_film_counts();
    con.write_line_end();
    con.write_line("Filmy Eda Vlkolinskeho:");
    // The argument is evaluated first, so the matching titles appear above their count.
    con.write_whole(run.actor_film_count(actor));
    con.read_key();
    film_records::descramble_file(scrambled_file, key_file, descrambled_file);
}

} // namespace film_counts
