// The two film tables in a real terminal on the sample data: film_fees
// sorted by difference with the actor's fee total, then film_counts by sum,
// largest first, with the actor's film count, reading the scrambled file
// that film_fees left. Each ends on its key with the table still shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "film_records/sample_screens.h"
#include "tests/terminal/tmux_run.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;

bool rows_shown(const PaneScreen& s, const std::vector<std::string>& rows) {
    for (int y = 1; y <= 25; ++y)
        if (s.row(y) != (y <= static_cast<int>(rows.size()) ? rows[y - 1] : "")) return false;
    return true;
}

// Every written character of the rows in this colour, on black.
void expect_colours(const PaneScreen& s, int rows, int fg) {
    for (int y = 1; y <= rows; ++y)
        for (int x = 1; x <= 80; ++x) {
            if (!s.at(x, y).written) continue;
            if (s.at(x, y).glyph != " ") {
                EXPECT_EQ(s.fg(x, y), fg) << x << "," << y;
            }
            EXPECT_EQ(s.bg(x, y), 0) << x << "," << y;
        }
}


TEST(FilmTablesInTerminal, FeesThenCountsOnTheSampleData) {
    TmuxRun fees({.program = "film_fees", .files = {sample("filmy.txt"), sample("kodovanie.txt")}});
    ASSERT_TRUE(fees.wait_for([](const PaneScreen& s) { return rows_shown(s, film_test::sample_fee_screen); }))
        << fees.last().dump();
    const PaneScreen fee_table = fees.last();
    expect_colours(fee_table, 19, 15);
    fees.keys({"x"});
    expect_clean_end(fees, 0, &fee_table);
    EXPECT_TRUE(fs::exists(fees.folder() / "filmy1.txt"));

    // film_counts unscrambles the kfilmy.txt that film_fees wrote.
    TmuxRun counts(
        {.program = "film_counts",
         .files = {sample("nfilmov.txt"), sample("kodovanie.txt"), fees.folder() / "kfilmy.txt"}});
    ASSERT_TRUE(counts.wait_for([](const PaneScreen& s) { return rows_shown(s, film_test::sample_count_screen); }))
        << counts.last().dump();
    const PaneScreen count_table = counts.last();
    // No colour of its own: light grey on black, as the terminal starts.
    expect_colours(count_table, 17, 7);
    counts.keys({"x"});
    expect_clean_end(counts, 0, &count_table);
    EXPECT_EQ(counts.stty_after(), fees.stty_before());
    EXPECT_TRUE(fs::exists(counts.folder() / "filmy1.txt"));
}

} // namespace
} // namespace terminal_test
