// film_counts' record reader on any "nfilmov.txt": the table read, sorted
// and listed, then the actor's pass over the same file. A run ends normally
// or with 106 (a number that is not one), 201 (a 101st record, a number
// outside 0..65535, a 256th film of the actor) or 215 (a sum beyond 65535);
// a normal end leaves at most 100 films in ascending order of their sums.
#include <cstdint>
#include <string_view>

#include "film_records/film_counts.h"
#include "fuzz/fuzz_folder.h"
#include "screen/scripted/scripted_run.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Folder::fresh().put("nfilmov.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    bool read = false;
    auto run = screen::run_scripted(
        [&](screen::Console& con) {
            film_counts::FilmCounts films{con};
            films.read_film_counts();
            films.sort_film_counts();
            check(films.film_count <= 100, "more than 100 films in the table");
            for (int i = 2; i <= films.film_count; ++i)
                check(films.sums[i - 1] <= films.sums[i], "the films are out of order");
            read = true;
            films.list_film_counts();
            films.actor_film_count(film_counts::actor);
        },
        "");
    check(run.status == 0 || run.status == 106 || run.status == 201 || run.status == 215,
          "film_counts ended with an unexpected status");
    check(read || run.status != 0, "the table was not read");
    return 0;
}
