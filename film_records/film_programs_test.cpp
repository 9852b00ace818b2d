// film_fees and then film_counts in one folder, as the data come: film_fees
// scrambles "filmy.txt" into "kfilmy.txt", and film_counts alone
// unscrambles it into "filmy1.txt", which holds the lines the key processed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "film_records/film_counts.h"
#include "film_records/film_fees.h"
#include "film_records/film_test_support.h"
#include "screen/scripted/scripted_run.h"

namespace {

using film_test::crlf_lines;
using film_test::ScratchFolder;

struct Case {
    const char* name;
    std::string films;
    std::string key;
    std::string processed; // the lines of filmy.txt that the key's groups reach
};

TEST(FilmPrograms, FilmCountsUnscramblesWhatFilmFeesScrambled) {
    std::string sample_films;
    std::string sample_key;
    {
        ScratchFolder folder;
        folder.put_sample("filmy.txt");
        folder.put_sample("kodovanie.txt");
        sample_films = folder.get("filmy.txt");
        sample_key = folder.get("kodovanie.txt");
    }
    const std::string three = crlf_lines({"A;x;1 2 3", "B;y;4 5 6", "C;z;7 8 9"});
    const Case cases[] = {
        {"sample", sample_films, sample_key, sample_films},
        // Two groups and a last entry that only ends the second: the third line is not reached.
        {"two_of_three_lines", three, crlf_lines({"1 1", "3 1", "2 2", "9 3"}), crlf_lines({"A;x;1 2 3", "B;y;4 5 6"})},
        // A key ending inside a group of mark 0: that group's line is the last.
        {"mark_zero_group_last", three, crlf_lines({"4 1", "1 0", "5 0", "10 0"}), crlf_lines({"A;x;1 2 3", "B;y;4 5 6"})},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.put("filmy.txt", c.films);
        folder.put("kodovanie.txt", c.key);
        folder.put("nfilmov.txt", "");
        EXPECT_EQ(screen::run_scripted(film_fees::film_fees, "x").status, 0) << c.name;
        std::string scrambled = folder.get("kfilmy.txt");
        EXPECT_NE(scrambled, c.processed) << c.name;
        std::filesystem::remove("filmy1.txt");

        EXPECT_EQ(screen::run_scripted(film_counts::film_counts, "x").status, 0) << c.name;
        EXPECT_EQ(folder.get("filmy1.txt"), c.processed) << c.name;
        EXPECT_EQ(folder.get("kfilmy.txt"), scrambled) << c.name;
        EXPECT_EQ(folder.get("filmy.txt"), c.films) << c.name;
    }
}

} // namespace
