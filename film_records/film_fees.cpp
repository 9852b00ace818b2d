// The routines of film_fees in the order of its flow, then the flow itself.
#include "film_records/film_fees.h"

#include <algorithm>
#include <string>

#include "common/run_error.h"
#include "common/text_file.h"
#include "film_records/record_fields.h"
#include "film_records/scrambler.h"

namespace film_fees {

void FilmFees::read_films() {
    common::TextFile file{std::string(films_file)};
    file.open_for_reading();
    int k = 1;
    while (!file.at_end()) {
        // Checked before anything is stored, so a 101st record stops the run even if it would turn
        // out to be cut off.
        auto entry = static_cast<std::size_t>(common::in_bounds(k, 1, 100));
        titles[entry].clear();
        differences[entry] = 0;
        // Cut off by the end of the file: not a record, and nothing follows it.
        if (!film_records::read_field(file, titles[entry]) || !film_records::skip_field(file)) break;
        file.read_real(); // the fee, summed by the second pass only
        double second = file.read_real();
        double third = file.read_real();
        // Third number less second: a record ending in 10 4 6.5 gives 2.5, and a larger second
        // number gives a negative difference.
        differences[entry] = common::checked_real(third - second);
        file.skip_line();
        ++k;
    }
    film_count = static_cast<std::uint8_t>(k - 1);
    file.close();
}

// Insertion sort, ascending: entries 1 to i - 1 are already in order when entry i is taken out.
// Differences 3, 5, 1 become 3, 5, 5, then 3, 3, 5, and the saved 1 goes into entry 1.
void FilmFees::sort_films() {
    for (int i = 2; i <= film_count; ++i) {
        double x = differences[i];
        // Copied out because the shifting below overwrites entry i.
        common::ShortString<40> s = titles[i];
        int j = i - 1;
        // The strict comparison stops at an equal difference, so such films keep their file order.
        // Testing j first ends the search at entry 1.
        while (j >= 1 && differences[j] > x) {
            differences[j + 1] = differences[j];
            titles[j + 1] = titles[j];
            --j;
        }
        differences[j + 1] = x;
        titles[j + 1] = s;
    }
}

void FilmFees::list_films() {
    con.clear_screen();
    // With more than 24 films, those with the largest differences are not shown.
    int rows = std::min<int>(film_count, 24);
    for (int i = 1; i <= rows; ++i) {
        con.write(titles[i]);
        // The value's field starts in column 41, after a title of 40 in column 42.
        int blanks = std::max(1, 40 - static_cast<int>(titles[i].length()));
        con.write(std::string(static_cast<std::size_t>(blanks), ' '));
        con.write_real(differences[i], 10, 1);
        con.write_line_end();
    }
}

double FilmFees::actor_fee_total(std::string_view name) {
    common::TextFile file{std::string(films_file)};
    file.open_for_reading();
    double total = 0;
    while (!file.at_end()) {
        common::ShortString<255> title;
        common::ShortString<255> second_field;
        if (!film_records::read_field(file, title) || !film_records::read_field(file, second_field)) break;
        if (second_field == name) {
            con.write(title);
            con.write_line_end();
            // The fee is the first number after the actor and is read for matching records only;
            // the numbers of other records are skipped unparsed.
            total = common::checked_real(total + file.read_real());
        }
        file.skip_line();
    }
    file.close();
    return total;
}

void film_fees(screen::Console& con) {
    FilmFees run{con};
    con.set_text_colour(15);
    con.set_background_colour(0);
    con.clear_screen();
    run.read_films();
    run.sort_films();
    run.list_films();
    con.write_line_end();
    con.write_line("Honore Eda Vlkolinskeho za filmy:");
    // The total is worked out before it is written, so the actor's titles come out first, under
    // the heading.
    con.write_real(run.actor_fee_total(actor), 3, 1);
    con.read_key();
    // Must come before the descrambling, which reads the file written here. The time of day is
    // taken only after the key press.
    film_records::scramble_file(films_file, key_file, scrambled_file, run.random, con.time_of_day());
    film_records::descramble_file(scrambled_file, key_file, descrambled_file);
}

} // namespace film_fees
