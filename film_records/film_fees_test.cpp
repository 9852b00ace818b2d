// film_fees on small films files: the table as read and sorted, the list's
// rows and columns, the actor's titles and fee total, the errors with their
// codes, and a whole scripted run on the sample data.
#include "film_records/film_fees.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "film_records/film_test_support.h"
#include "film_records/sample_screens.h"
#include "screen/scripted/scripted_run.h"

namespace {

using film_test::columns;
using film_test::crlf_lines;
using screen::testing::trimmed_row;
using screen::testing::trimmed_rows;
using film_test::ScratchFolder;

screen::ScriptedRun run_with(const std::function<void(film_fees::FilmFees&)>& block, std::string_view script = "") {
    return film_test::run_with<film_fees::FilmFees>(block, script);
}

const std::string title_40 = "Tajomstvo starej kovacskej dielne pod Si";
const std::string title_60 = title_40 + "tnom a dalsie pribeh";

struct TableCase {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, double>> films; // title and difference, in sorted order
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class ReadAndSort : public testing::TestWithParam<TableCase> {};

TEST_P(ReadAndSort, GiveTheTableInOrder) {
    const TableCase& c = GetParam();
    ScratchFolder folder;
    folder.put("filmy.txt", c.file);
    std::vector<std::pair<std::string, double>> table;
    auto result = run_with([&](film_fees::FilmFees& f) {
        f.read_films();
        f.sort_films();
        for (int i = 1; i <= f.film_count; ++i) table.emplace_back(f.titles[i].str(), f.differences[i]);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(table, c.films);
}

INSTANTIATE_TEST_SUITE_P(
    FilmFees, ReadAndSort,
    testing::Values(
        TableCase{"negative_first_ties_in_file_order",
                  crlf_lines({"B;x;0 10 15", "A;x;0 5 0", "C;x;0 0 5", "D;x;0 1 1"}),
                  {{"A", -5}, {"D", 0}, {"B", 5}, {"C", 5}}},
        TableCase{"three_equal_stay", crlf_lines({"A;x;0 0 1", "B;x;0 0 1", "C;x;0 0 1"}),
                  {{"A", 1}, {"B", 1}, {"C", 1}}},
        TableCase{"descending_input", crlf_lines({"A;x;0 0 3", "B;x;0 0 2.5", "C;x;0 0 -1"}),
                  {{"C", -1}, {"B", 2.5}, {"A", 3}}},
        TableCase{"empty_file", "", {}},
        TableCase{"ctrl_z_first", "\x1a" "A;x;1 2 3\r\n", {}},
        TableCase{"ctrl_z_after_a_record", "A;x;1 2 3\r\n\x1a" "B;x;1 2 3\r\n", {{"A", 1}}},
        TableCase{"ctrl_z_inside_a_title", "A\x1a" "B;x;1 2 3\r\n", {{"A\x1a" "B", 1}}},
        // An empty line is not skipped: its 13 and 10 open the next title.
        TableCase{"empty_line_between_records", crlf_lines({"A;x;1 2 3", "", "B;x;1 2 4"}),
                  {{"A", 1}, {"\r\nB", 2}}},
        TableCase{"line_end_inside_a_title", crlf_lines({"Dlhy", "nazov;x;0 1 2"}), {{"Dlhy\r\nnazov", 1}}},
        // Cut off by the end of the file inside its title or actor: dropped.
        TableCase{"trailing_empty_line", crlf_lines({"A;x;1 2 3", ""}), {{"A", 1}}},
        TableCase{"last_line_with_one_semicolon", "A;x;1 2 3\r\nB;y 1 2 3", {{"A", 1}}},
        TableCase{"last_line_without_semicolon", "A;x;1 2 3\r\nB", {{"A", 1}}},
        TableCase{"extra_numbers_ignored", crlf_lines({"A;x;1 2 3 4 5", "B;x;0 0 0.5"}), {{"B", 0.5}, {"A", 1}}},
        TableCase{"third_number_missing_at_end", "A;x;1 2", {{"A", -2}}},
        TableCase{"last_line_without_line_end", "A;x;1 2 7", {{"A", 5}}},
        TableCase{"blanks_belong_to_the_title", crlf_lines({" A ; x ;1 2 3"}), {{" A ", 1}}},
        TableCase{"title_kept_to_40", crlf_lines({title_60 + ";x;0 0 1"}), {{title_40, 1}}},
        TableCase{"number_forms", crlf_lines({"A;x;1e2 -2.5E1 +.5", "B;x;0 1.5e+1 16"}), {{"B", 1}, {"A", 25.5}}},
        // Numbers are found across blanks, tabs and line ends.
        TableCase{"numbers_over_lines", crlf_lines({"A;x;1", "\t2", "  3 rest", "B;x;0 0 1"}),
                  {{"A", 1}, {"B", 1}}}),
    [](const testing::TestParamInfo<TableCase>& p) { return std::string(p.param.name); });

// Films with the differences given, one a line, titled F<difference>.
std::string films_with(const std::vector<int>& differences) {
    std::string text;
    for (int d : differences) text += "F" + std::to_string(d) + ";x;0 0 " + std::to_string(d) + "\r\n";
    return text;
}

TEST(FilmFees, HundredRecordsAreReadAndTheSmallest24Listed) {
    ScratchFolder folder;
    std::vector<int> differences;
    for (int d = 100; d >= 1; --d) differences.push_back(d);
    folder.put("filmy.txt", films_with(differences));
    int count = 0;
    std::vector<double> sorted;
    auto result = run_with([&](film_fees::FilmFees& f) {
        f.read_films();
        f.sort_films();
        f.list_films();
        count = f.film_count;
        for (int i = 1; i <= f.film_count; ++i) sorted.push_back(f.differences[i]);
    });
    EXPECT_EQ(count, 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
    for (int y = 1; y <= 24; ++y) {
        std::string title = "F" + std::to_string(y);
        EXPECT_EQ(trimmed_row(result.text, y), title + std::string(40 - title.size(), ' ') + common::format_real(y, 10, 1));
    }
    EXPECT_EQ(trimmed_row(result.text, 25), "");
    EXPECT_EQ(result.text.cursor_y(), 25);
}

TEST(FilmFees, ListShowsEveryFilmUpTo24) {
    for (int n : {0, 1, 3, 23, 24, 25, 30}) {
        ScratchFolder folder;
        std::vector<int> differences;
        for (int d = n; d >= 1; --d) differences.push_back(d % 2 == 0 ? d : -d);
        folder.put("filmy.txt", films_with(differences));
        auto result = run_with([](film_fees::FilmFees& f) {
            f.read_films();
            f.sort_films();
            f.list_films();
        });
        int listed = 0;
        while (listed < 25 && !trimmed_row(result.text, listed + 1).empty()) ++listed;
        EXPECT_EQ(listed, std::min(n, 24)) << n << " films";
        if (n > 0) {
            EXPECT_EQ(trimmed_row(result.text, 1).substr(0, 1), "F") << n << " films";
        }
    }
}

struct ColumnCase {
    std::string title;
    std::string numbers;
    std::string shown_title; // columns 1..40
    int value_column;        // where the value's field of 10 starts
    std::string value;       // that field
};

// The value's field starts in column 41, in 42 after a title of 40, and a
// longer value takes the room it needs.
TEST(FilmFees, ListColumns) {
    const std::vector<ColumnCase> cases = {
        {std::string(39, 'a'), "0 0 12.5", std::string(39, 'a') + " ", 41, "      12.5"},
        {title_40, "0 0 12.5", title_40, 42, "      12.5"},
        {title_60, "0 0 12.5", title_40, 42, "      12.5"},
        {"Ab", "0 10 7", "Ab" + std::string(38, ' '), 41, "      -3.0"},
        {"Ab", "0 0.5 0.75", "Ab" + std::string(38, ' '), 41, "       0.3"},
        {"Ab", "0 0.75 0.5", "Ab" + std::string(38, ' '), 41, "      -0.3"},
        // Rounded on the exact binary value: 0.15 lies just below its half.
        {"Ab", "0 0 0.15", "Ab" + std::string(38, ' '), 41, "       0.1"},
        {"Ab", "0 0.04 0", "Ab" + std::string(38, ' '), 41, "      -0.0"},
        {"Ab", "0 0 123456789.5", "Ab" + std::string(38, ' '), 41, "123456789.5"},
        {"", "0 0 1", std::string(40, ' '), 41, "       1.0"},
        // An escape in a title is a glyph on the screen like any other byte.
        {"A\x1b[2JB", "0 0 1", "A\x1b[2JB" + std::string(34, ' '), 41, "       1.0"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.put("filmy.txt", crlf_lines({c.title + ";x;" + c.numbers}));
        auto result = run_with([](film_fees::FilmFees& f) {
            f.read_films();
            f.list_films();
        });
        std::string r(result.text.row_codes(1));
        EXPECT_EQ(r.substr(0, 40), c.shown_title) << c.title;
        EXPECT_EQ(columns(result.text, 1, 41, c.value_column - 1), std::string(static_cast<std::size_t>(c.value_column - 41), ' '));
        EXPECT_EQ(r.substr(static_cast<std::size_t>(c.value_column - 1), c.value.size()), c.value) << c.title;
        EXPECT_EQ(trimmed_row(result.text, 1).size(), static_cast<std::size_t>(c.value_column - 1) + c.value.size());
        EXPECT_EQ(result.text.cursor_y(), 2);
        EXPECT_EQ(result.text.cursor_x(), 1);
    }
}

// Only the second field "Edo Vlkolinsky" exactly counts; the titles come whole, in file order.
TEST(FilmFees, ActorFeeTotalMatchesExactly) {
    ScratchFolder folder;
    folder.put("filmy.txt", crlf_lines({
                                "A;Edo Vlkolinsky;10 0 0",
                                "B;Edo Vlkolinsky ;20 0 0",
                                "C;edo vlkolinsky;40 0 0",
                                "D; Edo Vlkolinsky;80 0 0",
                                "E;Edo  Vlkolinsky;160 0 0",
                                "F;EDO VLKOLINSKY;320 0 0",
                                "G;Edo Vlkolinsk;640 0 0",
                                title_60 + ";Edo Vlkolinsky;0.25 99 99 99",
                                "H;Edo Vlkolinsky;1280.5",
                                "I;Edo\r\nVlkolinsky;2560 0 0",
                            }));
    double total = 0;
    auto result = run_with([&](film_fees::FilmFees& f) { total = f.actor_fee_total(film_fees::actor); });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(total, 10 + 0.25 + 1280.5);
    EXPECT_EQ(trimmed_rows(result.text, 4), (std::vector<std::string>{"A", title_60, "H", ""}));
}

struct RunCase {
    const char* name;
    std::optional<std::string> films; // none: no filmy.txt
    int status;
    std::vector<std::string> rows;    // the screen's first rows; "!NNN" a run-time error NNN's message
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class Runs : public testing::TestWithParam<RunCase> {};

// A whole run with one key pressed: the screen as a person sees it, and the exit status.
TEST_P(Runs, ShowTheirScreen) {
    const RunCase& c = GetParam();
    ScratchFolder folder;
    if (c.films) folder.put("filmy.txt", *c.films);
    folder.put("kodovanie.txt", "");
    auto result = screen::run_scripted(film_fees::film_fees, "start 14 1 7 9 x");
    EXPECT_EQ(result.status, c.status);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        std::string shown = trimmed_row(result.text, static_cast<int>(i) + 1);
        const std::string& want = c.rows[i];
        if (want.starts_with("!")) {
            EXPECT_TRUE(shown.starts_with("Runtime error " + want.substr(1) + " at ") && shown.ends_with("."))
                << "row " << i + 1 << ": " << shown;
            EXPECT_EQ(shown.size(), std::string("Runtime error 000 at 0000:0000.").size());
        } else {
            EXPECT_EQ(shown, want) << "row " << i + 1;
        }
    }
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(result.text.at(x, y).fg, 15) << x << "," << y;
            ASSERT_EQ(result.text.at(x, y).bg, 0) << x << "," << y;
        }
}

std::string hundred_and_one() {
    std::string text;
    for (int i = 1; i <= 101; ++i) text += "F;x;0 0 1\r\n";
    return text;
}

// 30 films of differences 1 to 30 in mixed order, F5 and F27 the actor's.
std::string thirty_films() {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        int d = (i * 7) % 30 + 1;
        text += "F" + std::to_string(d) + (d == 5 || d == 27 ? ";Edo Vlkolinsky;" : ";x;") + std::to_string(d * 10) +
                " 0 " + std::to_string(d) + "\r\n";
    }
    return text;
}

const std::string heading = "Honore Eda Vlkolinskeho za filmy:";

// The 24 listed rows of thirty_films() less the four that scroll away, then what follows them.
std::vector<std::string> thirty_films_screen() {
    std::vector<std::string> r;
    for (int d = 5; d <= 24; ++d) {
        std::string title = "F" + std::to_string(d);
        r.push_back(title + std::string(40 - title.size(), ' ') + common::format_real(d, 10, 1));
    }
    for (const char* line : {"", heading.c_str(), "F27", "F5", "320.0"}) r.emplace_back(line);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    FilmFees, Runs,
    testing::Values(
        RunCase{"empty_file", "", 0, {"", heading, "0.0", ""}},
        RunCase{"ctrl_z_first", "\x1a" "A;Edo Vlkolinsky;1 2 3\r\n", 0, {"", heading, "0.0", ""}},
        RunCase{"one_film_of_the_actor", crlf_lines({"Vlci hlas;Edo Vlkolinsky;1500 210 310"}), 0,
                {"Vlci hlas" + std::string(31, ' ') + "     100.0", "", heading, "Vlci hlas", "1500.0", ""}},
        // 24 listed, and the empty row, the heading, two titles and the total
        // scroll the four smallest away.
        RunCase{"thirty_films_two_of_the_actor", thirty_films(), 0, thirty_films_screen()},
        // The empty line's 13 and 10 open the next title: its row stays blank
        // and the title follows, its value two columns early.
        RunCase{"empty_line_between_records", crlf_lines({"Dom;x;1 2 3", "", "Hra;Edo Vlkolinsky;4 5 7"}), 0,
                {"Dom" + std::string(37, ' ') + "       1.0", "", "Hra" + std::string(35, ' ') + "       2.0", "",
                 heading, "", "Hra", "4.0", ""}},
        // Every digit of the largest Real: 41 characters, so the row wraps.
        RunCase{"difference_of_the_largest_real", crlf_lines({"A;x;0 0 1.7e38"}), 0,
                {"A" + std::string(39, ' ') + "169999999999999998061923293023115935744.", "0", "", heading, "0.0", ""}},
        RunCase{"missing_file", std::nullopt, 2, {"!002", ""}},
        RunCase{"hundred_and_one_records", hundred_and_one(), 201, {"!201", ""}},
        RunCase{"decimal_comma", crlf_lines({"A;x;1,5 2 3"}), 106, {"!106", ""}},
        RunCase{"semicolon_after_a_number", crlf_lines({"A;x;1;2 3"}), 106, {"!106", ""}},
        RunCase{"letters", crlf_lines({"A;x;1 2 tri"}), 106, {"!106", ""}},
        // The numbers missing in the middle: the next line's start is read as one.
        RunCase{"numbers_missing_midway", crlf_lines({"A;x;", "B;x;1 2 3"}), 106, {"!106", ""}},
        // The first pass reads "3" as A's third number; the second pass finds
        // "3 B" the actor's and cannot read his fee.
        RunCase{"bad_fee_in_the_second_pass", crlf_lines({"A;x;1 2", "3 B;Edo Vlkolinsky;zle"}), 106,
                {"A" + std::string(39, ' ') + "       1.0", "", heading, "3 B", "!106", ""}},
        RunCase{"difference_out_of_range", crlf_lines({"A;x;0 -1e38 1.5e38"}), 205, {"!205", ""}},
        RunCase{"fee_total_out_of_range", crlf_lines({"A;Edo Vlkolinsky;1e38 0 0", "B;Edo Vlkolinsky;1e38 0 0"}), 205,
                {"A" + std::string(39, ' ') + "       0.0", "B" + std::string(39, ' ') + "       0.0", "", heading,
                 "A", "B", "!205", ""}}),
    [](const testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

// The sample data: the list, the actor's titles and total; after the key,
// "kfilmy.txt" holds every line with the key's letters and "filmy1.txt" the lines back.
TEST(FilmFees, SampleRun) {
    ScratchFolder folder;
    folder.put_sample("filmy.txt");
    folder.put_sample("kodovanie.txt");
    auto result = screen::run_scripted(film_fees::film_fees, "start 7 0 1 1 wait 1000 x");
    EXPECT_EQ(result.status, 0);
    // The table, then one blank row below it.
    std::vector<std::string> expected = film_test::sample_fee_screen;
    expected.push_back("");
    EXPECT_EQ(trimmed_rows(result.text, 20), expected);
    EXPECT_EQ(result.text.cursor_x(), 7);
    EXPECT_EQ(result.text.cursor_y(), 19);

    std::string films = folder.get("filmy.txt");
    EXPECT_EQ(folder.get("filmy1.txt"), films);
    // Each line with its group's letters inserted, and nothing else changed.
    const std::vector<int> letters = {3, 2, 3, 2, 1, 3, 2, 2, 2, 1, 3, 2};
    std::string scrambled = folder.get("kfilmy.txt");
    std::size_t at = 0, scrambled_at = 0;
    for (int n : letters) {
        std::size_t end = films.find("\r\n", at), scrambled_end = scrambled.find("\r\n", scrambled_at);
        ASSERT_NE(scrambled_end, std::string::npos);
        std::string line = films.substr(at, end - at);
        std::string with_letters = scrambled.substr(scrambled_at, scrambled_end - scrambled_at);
        EXPECT_EQ(with_letters.size(), line.size() + static_cast<std::size_t>(n)) << line;
        std::size_t i = 0;
        for (char c : with_letters) {
            if (i < line.size() && c == line[i]) ++i;
            else EXPECT_TRUE(c >= 'a' && c <= 'z') << with_letters;
        }
        EXPECT_EQ(i, line.size()) << with_letters;
        at = end + 2;
        scrambled_at = scrambled_end + 2;
    }
    EXPECT_EQ(scrambled_at, scrambled.size());
}

} // namespace
