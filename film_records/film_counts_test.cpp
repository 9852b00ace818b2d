// film_counts on small films files: the table as read and sorted, the
// list from the largest sum down, the actor's titles and count, the errors
// with their codes, and a whole scripted run on the sample data.
#include "film_records/film_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "film_records/film_test_support.h"
#include "film_records/sample_screens.h"
#include "screen/scripted/scripted_run.h"

namespace {

using film_test::columns;
using film_test::crlf_lines;
using screen::testing::trimmed_row;
using screen::testing::trimmed_rows;
using film_test::ScratchFolder;

screen::ScriptedRun run_with(const std::function<void(film_counts::FilmCounts&)>& block, std::string_view script = "") {
    return film_test::run_with<film_counts::FilmCounts>(block, script);
}

// A title right-aligned in 40 columns and its sum in the next 10.
std::string list_row(const std::string& title, int sum) {
    std::string s = std::to_string(sum);
    return std::string(40 - title.size(), ' ') + title + std::string(10 - s.size(), ' ') + s;
}

using Table = std::vector<std::pair<std::string, int>>; // title and sum, positions 1..film_count

struct TableCase {
    const char* name;
    std::string file;
    Table table;
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class ReadAndSort : public testing::TestWithParam<TableCase> {};

TEST_P(ReadAndSort, GiveTheAscendingTable) {
    const TableCase& c = GetParam();
    ScratchFolder folder;
    folder.put("nfilmov.txt", c.file);
    Table table;
    auto result = run_with([&](film_counts::FilmCounts& f) {
        f.read_film_counts();
        f.sort_film_counts();
        for (int i = 1; i <= f.film_count; ++i) table.emplace_back(f.titles[i].str(), f.sums[i]);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(table, c.table);
}

const std::string title_40 = "Tajomstvo starej kovacskej dielne pod Si";
const std::string title_60 = title_40 + "tnom a dalsie pribeh";

INSTANTIATE_TEST_SUITE_P(
    FilmCounts, ReadAndSort,
    testing::Values(
        TableCase{"sums_7_3_9_3_5",
                  crlf_lines({"T1;x;7 0 0 0", "T2;x;1 1 1 0", "T3;x;2 3 4 0", "T4;x;0 0 0 3", "T5;x;5 0 0 0"}),
                  {{"T2", 3}, {"T4", 3}, {"T5", 5}, {"T1", 7}, {"T3", 9}}},
        // Not stable: A, B, C of equal sums end as B, C, A.
        TableCase{"three_equal", crlf_lines({"A;x;1 1 1 1", "B;x;4 0 0 0", "C;x;0 0 0 4"}),
                  {{"B", 4}, {"C", 4}, {"A", 4}}},
        TableCase{"empty_file", "", {}},
        TableCase{"ctrl_z_first", "\x1a" "A;x;1 2 3 4\r\n", {}},
        TableCase{"empty_line_between_records", crlf_lines({"A;x;1 2 3 4", "", "B;x;1 1 1 1"}),
                  {{"\r\nB", 4}, {"A", 10}}},
        // Cut off by the end of the file inside its title or actor: dropped.
        TableCase{"trailing_empty_line", crlf_lines({"A;x;1 2 3 4", ""}), {{"A", 10}}},
        TableCase{"last_line_with_one_semicolon", "A;x;1 2 3 4\r\nB;y 1 2 3 4", {{"A", 10}}},
        TableCase{"fourth_number_missing_at_end", "A;x;1 2 3", {{"A", 6}}},
        TableCase{"extra_numbers_ignored", crlf_lines({"A;x;1 2 3 4 500", "B;x;0 0 0 1"}), {{"B", 1}, {"A", 10}}},
        TableCase{"numbers_over_lines", crlf_lines({"A;x;1", "2\t3", "  4 rest", "B;x;0 0 0 1"}),
                  {{"B", 1}, {"A", 10}}},
        TableCase{"signs_and_limits", crlf_lines({"A;x;65535 0 -0 0", "B;x;+7 0 0 0", "C;x;65000 500 35 0"}),
                  {{"B", 7}, {"C", 65535}, {"A", 65535}}},
        TableCase{"title_kept_to_40", crlf_lines({title_60 + ";x;1 1 1 1"}), {{title_40, 4}}},
        // A number is read from at most 32 characters: 32 zeros and a 7 are
        // the numbers 0 and 7, and the fourth "1" is left over.
        TableCase{"a_run_of_33_characters_is_two_numbers", crlf_lines({"A;x;" + std::string(32, '0') + "7 1 1 1"}),
                  {{"A", 9}}},
        TableCase{"hexadecimal", crlf_lines({"A;x;$FFFF 0 0 0", "B;x;$a $A 0 0"}), {{"B", 20}, {"A", 65535}}}),
    [](const testing::TestParamInfo<TableCase>& p) { return std::string(p.param.name); });

TEST(FilmCounts, ListRunsFromTheLargestSumDown) {
    ScratchFolder folder;
    folder.put("nfilmov.txt", crlf_lines({"T1;x;7 0 0 0", "T2;x;1 1 1 0", "T3;x;2 3 4 0", "T4;x;0 0 0 3",
                                          "T5;x;5 0 0 0", "A;x;1 1 1 1", "B;x;4 0 0 0", "C;x;0 0 0 4"}));
    auto result = run_with([](film_counts::FilmCounts& f) {
        f.read_film_counts();
        f.sort_film_counts();
        f.list_film_counts();
    });
    EXPECT_EQ(trimmed_rows(result.text, 9),
              (std::vector<std::string>{list_row("T3", 9), list_row("T1", 7), list_row("T5", 5), list_row("B", 4),
                                        list_row("A", 4), list_row("C", 4), list_row("T4", 3), list_row("T2", 3),
                                        ""}));
}

// Three films of equal sums alone in the file: A, C, B.
TEST(FilmCounts, EqualSumsListedAsACB) {
    ScratchFolder folder;
    folder.put("nfilmov.txt", crlf_lines({"A;x;2 2 0 0", "B;x;0 4 0 0", "C;x;0 0 0 4"}));
    auto result = run_with([](film_counts::FilmCounts& f) {
        f.read_film_counts();
        f.sort_film_counts();
        f.list_film_counts();
    });
    EXPECT_EQ(trimmed_rows(result.text, 4),
              (std::vector<std::string>{list_row("A", 4), list_row("C", 4), list_row("B", 4), ""}));
}

// 30 films of sums 1 to 30 in mixed order: 24 down to 1 are listed.
TEST(FilmCounts, MoreThan24ShowsTheSmallest24LargestFirst) {
    ScratchFolder folder;
    std::string text;
    for (int i = 0; i < 30; ++i) {
        int sum = (i * 7) % 30 + 1;
        text += "F" + std::to_string(sum) + ";x;" + std::to_string(sum) + " 0 0 0\r\n";
    }
    folder.put("nfilmov.txt", text);
    auto result = run_with([](film_counts::FilmCounts& f) {
        f.read_film_counts();
        f.sort_film_counts();
        f.list_film_counts();
    });
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(trimmed_row(result.text, y), list_row("F" + std::to_string(25 - y), 25 - y));
    EXPECT_EQ(trimmed_row(result.text, 25), "");
}

TEST(FilmCounts, ListColumns) {
    struct Case {
        std::string title;
        std::string numbers;
        int title_from;     // the title stands in columns title_from..40
        std::string shown;  // what it shows there
        std::string sum;    // columns 41..50
    };
    const std::vector<Case> cases = {
        {"Dvanast znak", "1 2 3 4", 29, "Dvanast znak", "        10"},
        {title_40, "65535 0 0 0", 1, title_40, "     65535"},
        {title_60, "0 0 0 0", 1, title_40, "         0"},
        {"", "1 0 0 0", 41, "", "         1"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.put("nfilmov.txt", crlf_lines({c.title + ";x;" + c.numbers}));
        auto result = run_with([](film_counts::FilmCounts& f) {
            f.read_film_counts();
            f.list_film_counts();
        });
        EXPECT_EQ(columns(result.text, 1, 1, 40), std::string(static_cast<std::size_t>(c.title_from - 1), ' ') + c.shown);
        EXPECT_EQ(columns(result.text, 1, 41, 50), c.sum) << c.title;
        EXPECT_EQ(trimmed_row(result.text, 1).size(), 50u);
    }
}

TEST(FilmCounts, ActorFilmCountMatchesExactly) {
    ScratchFolder folder;
    folder.put("nfilmov.txt", crlf_lines({
                                  "A;Edo Vlkolinsky;1 1 1 1",
                                  "B;Edo Vlkolinsky ;1 1 1 1",
                                  "C;edo vlkolinsky;1 1 1 1",
                                  "D; Edo Vlkolinsky;1 1 1 1",
                                  title_60 + ";Edo Vlkolinsky;1 1 1 1",
                                  "E;Edo Vlkolinsk;1 1 1 1",
                                  "F;Edo Vlkolinsky;x y z", // the numbers are not read here
                              }));
    int count = -1;
    auto result = run_with([&](film_counts::FilmCounts& f) { count = f.actor_film_count(film_counts::actor); });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(trimmed_rows(result.text, 4), (std::vector<std::string>{"A", title_60, "F", ""}));
}

struct RunCase {
    const char* name;
    std::optional<std::string> films; // none: no nfilmov.txt
    bool scrambled_files;             // kfilmy.txt and kodovanie.txt present
    int status;
    std::vector<std::string> rows;    // "!NNN": a run-time error NNN's message ends the row
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class Runs : public testing::TestWithParam<RunCase> {};

// A whole run with one key pressed, started on a screen in yellow on blue
// with the cursor at column 5, row 7: no colour is set and nothing cleared
// before the list.
TEST_P(Runs, ShowTheirScreen) {
    const RunCase& c = GetParam();
    ScratchFolder folder;
    if (c.films) folder.put("nfilmov.txt", *c.films);
    if (c.scrambled_files) {
        folder.put("kfilmy.txt", crlf_lines({"xAB"}));
        folder.put("kodovanie.txt", crlf_lines({"1 1", "0 2"}));
    }
    auto result = screen::run_scripted(film_counts::film_counts, "start 14 1 5 7 x");
    EXPECT_EQ(result.status, c.status);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        std::string shown = trimmed_row(result.text, static_cast<int>(i) + 1);
        const std::string& want = c.rows[i];
        if (auto mark = want.find('!'); mark != std::string::npos) {
            std::string before = want.substr(0, mark);
            std::string message = shown.substr(std::min(before.size(), shown.size()));
            EXPECT_TRUE(shown.starts_with(before)) << "row " << i + 1 << ": " << shown;
            EXPECT_TRUE(message.starts_with("Runtime error " + want.substr(mark + 1) + " at ") && message.ends_with("."))
                << "row " << i + 1 << ": " << shown;
            EXPECT_EQ(message.size(), std::string("Runtime error 000 at 0000:0000.").size());
        } else {
            EXPECT_EQ(shown, want) << "row " << i + 1;
        }
    }
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(result.text.at(x, y).fg, 14) << x << "," << y;
            ASSERT_EQ(result.text.at(x, y).bg, 1) << x << "," << y;
        }
    if (c.status == 0) {
        EXPECT_EQ(folder.get("filmy1.txt"), crlf_lines({"AB"}));
    }
}

std::string hundred_and_one() {
    std::string text;
    for (int i = 1; i <= 101; ++i) text += "F;x;1 0 0 0\r\n";
    return text;
}

const std::string heading = "Filmy Eda Vlkolinskeho:";

// 30 films of sums 1 to 30 in mixed order, F5 and F27 the actor's.
std::string thirty_films() {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        int sum = (i * 7) % 30 + 1;
        text += "F" + std::to_string(sum) + (sum == 5 || sum == 27 ? ";Edo Vlkolinsky;" : ";x;") +
                std::to_string(sum) + " 0 0 0\r\n";
    }
    return text;
}

// 24 down to 1 listed; the empty row, the heading, two titles and the count
// scroll 24 to 21 away.
std::vector<std::string> thirty_films_screen() {
    std::vector<std::string> r;
    for (int sum = 20; sum >= 1; --sum) r.push_back(list_row("F" + std::to_string(sum), sum));
    for (const char* line : {"", heading.c_str(), "F27", "F5", "2"}) r.emplace_back(line);
    return r;
}

// An error before the list: written where the cursor stood at start
// (column 5, row 7), below the screen as it was.
std::vector<std::string> at_start(const std::string& message) {
    return {"", "", "", "", "", "", "    " + message, ""};
}

INSTANTIATE_TEST_SUITE_P(
    FilmCounts, Runs,
    testing::Values(
        RunCase{"empty_file", "", true, 0, {"", heading, "0", ""}},
        RunCase{"two_films", crlf_lines({"Vlci hlas;Edo Vlkolinsky;1 2 3 4", "Most;Jan;5 5 5 5"}), true, 0,
                {list_row("Most", 20), list_row("Vlci hlas", 10), "", heading, "Vlci hlas", "1", ""}},
        RunCase{"thirty_films_two_of_the_actor", thirty_films(), true, 0, thirty_films_screen()},
        // The empty line's 13 and 10 open the next title: the blanks before
        // it, then its row left blank, and the title and its sum at the left.
        RunCase{"empty_line_between_records", crlf_lines({"Dom;x;1 2 3 4", "", "Hra;Edo Vlkolinsky;4 5 7 8"}), true,
                0, {"", "Hra        24", list_row("Dom", 10), "", heading, "", "Hra", "1", ""}},
        RunCase{"missing_file", std::nullopt, true, 2, at_start("!002")},
        RunCase{"hundred_and_one_records", hundred_and_one(), true, 201, at_start("!201")},
        RunCase{"sum_over_65535", crlf_lines({"A;x;65535 1 0 0"}), true, 215, at_start("!215")},
        RunCase{"number_minus_one", crlf_lines({"A;x;1 -1 0 0"}), true, 201, at_start("!201")},
        RunCase{"number_65536", crlf_lines({"A;x;65536 0 0 0"}), true, 201, at_start("!201")},
        RunCase{"decimal_point", crlf_lines({"A;x;1.5 0 0 0"}), true, 106, at_start("!106")},
        RunCase{"semicolon_after_a_number", crlf_lines({"A;x;1 2 3 4;"}), true, 106, at_start("!106")},
        RunCase{"numbers_missing_midway", crlf_lines({"A;x;", "B;x;1 2 3 4"}), true, 106, at_start("!106")},
        // Missing scrambled files: the error comes after the key, behind the count.
        RunCase{"scrambled_files_missing", crlf_lines({"Vlci hlas;Edo Vlkolinsky;1 2 3 4"}), false, 2,
                {list_row("Vlci hlas", 10), "", heading, "Vlci hlas", "1!002", ""}}),
    [](const testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST(FilmCounts, SampleRun) {
    ScratchFolder folder;
    folder.put_sample("nfilmov.txt");
    folder.put_sample("kodovanie.txt");
    folder.put("kfilmy.txt", "");
    auto result = screen::run_scripted(film_counts::film_counts, "wait 1000 x");
    EXPECT_EQ(result.status, 0);
    // The table, then one blank row below it.
    std::vector<std::string> expected = film_test::sample_count_screen;
    expected.push_back("");
    EXPECT_EQ(trimmed_rows(result.text, 18), expected);
    EXPECT_EQ(result.text.cursor_x(), 2);
    EXPECT_EQ(result.text.cursor_y(), 17);
}

} // namespace
