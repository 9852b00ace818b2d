// film_fees' record reader on any "filmy.txt": the table read, sorted and
// listed, then the actor's pass over the same file. A run ends normally or
// with 106 (a number that is not one), 201 (a 101st record) or 205 (a Real
// beyond range); a normal end leaves at most 100 films in ascending order of
// their differences.
#include <cstdint>
#include <string_view>

#include "film_records/film_fees.h"
#include "fuzz/fuzz_folder.h"
#include "screen/scripted/scripted_run.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Folder::fresh().put("filmy.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    bool read = false;
    auto run = screen::run_scripted(
        [&](screen::Console& con) {
            film_fees::FilmFees films{con};
            films.read_films();
            films.sort_films();
            check(films.film_count <= 100, "more than 100 films in the table");
            for (int i = 2; i <= films.film_count; ++i)
                check(films.differences[i - 1] <= films.differences[i], "the films are out of order");
            read = true;
            films.list_films();
            films.actor_fee_total(film_fees::actor);
        },
        "");
    check(run.status == 0 || run.status == 106 || run.status == 201 || run.status == 205,
          "film_fees ended with an unexpected status");
    check(read || run.status != 0, "the table was not read");
    return 0;
}
