// What film_fees and film_counts show on the sample data of sample/: the
// rows of each table as a person reads them (trailing blanks dropped), the
// same in a scripted run and in a real terminal.
#pragma once

#include <string>
#include <vector>

namespace film_test {

// film_fees: the films by difference, then the actor's films and fee total.
inline const std::vector<std::string> sample_fee_screen{
    "Leto v Tatrach                               -54.5",
    "Zimna noc na Orave                           -50.0",
    "Cesta domov                                   -5.0",
    "Most cez Hron                                  0.0",
    "Hviezda nad mestom                            10.0",
    "Stopy v snehu                                 70.0",
    "Pisen o doline                                82.3",
    "Dom pri rieke                                100.0",
    "Tajomstvo starej kovacskej dielne pod Si      100.0",
    "Vlci hlas                                    100.0",
    "Posledny vlak do Breziec                     190.0",
    "Kamenne srdce                                225.5",
    "",
    "Honore Eda Vlkolinskeho za filmy:",
    "Posledny vlak do Breziec",
    "Tajomstvo starej kovacskej dielne pod Sitnom",
    "Kamenne srdce",
    "Vlci hlas",
    "5725.8",
};

// film_counts: the films by sum, largest first, then the actor's films and count.
inline const std::vector<std::string> sample_count_screen{
    "                             Cesta domov     10000",
    "                           Kamenne srdce       900",
    "                Posledny vlak do Breziec       765",
    "Tajomstvo starej kovacskej dielne pod Si       680",
    "                               Vlci hlas       500",
    "                           Dom pri rieke       500",
    "                           Most cez Hron       500",
    "                      Zimna noc na Orave       305",
    "                           Stopy v snehu       300",
    "                          Leto v Tatrach       130",
    "",
    "Filmy Eda Vlkolinskeho:",
    "Posledny vlak do Breziec",
    "Tajomstvo starej kovacskej dielne pod Sitnom",
    "Kamenne srdce",
    "Vlci hlas",
    "4",
};

} // namespace film_test
