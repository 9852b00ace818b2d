// Bad film files and key files given to the built film programs: each row
// is the files put into the folder and what a person finds afterwards (the
// last screen, the exit status, every file of the folder byte for byte).
// A file a run must not touch is listed with the bytes it was given.
//
// film_fees rows run with the key "1 1 / 9 2": one group of one entry at
// position 1, so "kfilmy.txt" is the first line of "filmy.txt" with one
// letter in front ('@' below) and "filmy1.txt" that line again.
// film_counts rows find a "kfilmy.txt" of "xHra" and the same key, so a run
// that gets past its key wait leaves "filmy1.txt" holding "Hra".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/bad_input/program_run.h"
#include "tests/support/fifo_feed.h"
#include "tests/support/files.h"

namespace {

using namespace std::string_literals;
using bad_input::fixture;
using Files = std::map<std::string, std::string>;

std::string runtime(int code) {
    std::string digits = std::to_string(code);
    return "Runtime error " + std::string(3 - digits.size(), '0') + digits + " at ####:####.";
}

std::string pad_left(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A row of film_fees' table: the title, one blank at least, the value's field of 10.
std::string fee_row(const std::string& title, const std::string& value) {
    return title + std::string(std::max<std::size_t>(1, 40 - std::min<std::size_t>(40, title.size())), ' ') +
           pad_left(value, 10);
}

// A row of film_counts' table: the title right-aligned in 40, the sum in 10.
std::string count_row(const std::string& title, int sum) {
    return pad_left(title, 40) + pad_left(std::to_string(sum), 10);
}

// Records "Film 1" to "Film n", one per line, each line from `record`.
template <class Record> std::string records(int n, Record record) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "Film " + std::to_string(i) + ";Edo;" + record(i) + "\r\n";
    return text;
}

// Bytes of a fixed seed: the same file in every run (the engine's output is fixed by its definition).
std::string random_bytes(std::size_t n) {
    std::mt19937 engine(20261222);
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(engine() & 0xff);
    return bytes;
}

const std::string long_title(100000, 'a');
const std::string shown_title(255, 'a'); // the second pass keeps 255 characters of a title

// The 255 characters of a long title under the heading, 80 to a row.
std::vector<std::string> wrapped(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < text.size(); at += 80) rows.push_back(text.substr(at, 80));
    return rows;
}

template <class... Parts> std::vector<std::string> rows(const Parts&... parts) {
    std::vector<std::string> all;
    auto add = [&](const auto& part) {
        if constexpr (std::is_same_v<std::decay_t<decltype(part)>, std::vector<std::string>>)
            all.insert(all.end(), part.begin(), part.end());
        else
            all.push_back(part);
    };
    (add(parts), ...);
    return all;
}

struct Row {
    std::string what;
    Files given;                     // the folder before the run
    int status;
    std::vector<std::string> screen; // from row 1, blank rows at the bottom left out
    Files written;                   // the files the run adds (or changes)
    // Links and FIFOs, after the files are put; given the folder and a second one, elsewhere.
    std::function<void(const bad_input::fs::path&, const bad_input::fs::path&)> setup = nullptr;
    Files outside = {}; // the files elsewhere: the same before and after the run
    std::function<void(const bad_input::fs::path&)> feed = nullptr; // a FIFO's writer, given the folder
};

void run_rows(const std::string& program, const std::vector<Row>& table) {
    for (const Row& row : table) {
        common::testing::ScratchFolder folder("dvanast-bad-input");
        common::testing::ScratchFolder outside("dvanast-bad-input-elsewhere");
        for (const auto& [name, bytes] : row.given) folder.put(name, bytes);
        for (const auto& [name, bytes] : row.outside) outside.put(name, bytes);
        if (row.setup) row.setup(folder.path(), outside.path());
        std::optional<test_support::ChildProcess> feeder;
        if (row.feed) feeder.emplace(test_support::feeding([&] { row.feed(folder.path()); }));
        bad_input::Run run = bad_input::run_program(program, folder.path(), "x", false, {.memory = 0, .seconds = 20});
        feeder.reset();
        EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.err;
        EXPECT_EQ(run.screen, row.screen) << row.what;
        EXPECT_EQ(run.out, "") << row.what;
        Files afterwards = row.given;
        for (const auto& [name, bytes] : row.written) afterwards[name] = bytes;
        test_support::expect_files(folder.path(), afterwards, row.what);
        test_support::expect_files(outside.path(), row.outside, row.what + " (elsewhere)");
    }
}

const std::string heading_fees = "Honore Eda Vlkolinskeho za filmy:";

// The film file's rows; the key is the one-group key unless a row gives its own.
Files fees_given(const std::string& films, const std::string& key = fixture("key_one_line.txt")) {
    return {{"filmy.txt", films}, {"kodovanie.txt", key}};
}

// What a run that reaches the scrambler writes: the first line's first 255
// characters up to its line end (13, or 26, or the end of the file).
Files fees_written(const std::string& first_line) {
    return {{"kfilmy.txt", "@" + first_line + "\r\n"}, {"filmy1.txt", first_line + "\r\n"}};
}

// A file of a run before, which a failed run must leave as it was.
const Files old_scrambled = {{"kfilmy.txt", "xstare\r\n"}};

Files with(Files files, const Files& more) {
    files.insert(more.begin(), more.end());
    return files;
}

// Each name in the run's folder a link to the file of that name elsewhere.
auto links_elsewhere(std::initializer_list<const char*> names) {
    std::vector<std::string> linked(names.begin(), names.end());
    return [linked](const bad_input::fs::path& folder, const bad_input::fs::path& elsewhere) {
        for (const auto& name : linked) bad_input::fs::create_symlink(elsewhere / name, folder / name);
    };
}
const Files files_elsewhere = {{"kfilmy.txt", "cudzi subor\r\n"}, {"filmy1.txt", "cudzi subor\r\n"}};

// A FIFO in the folder.
void make_fifo(const bad_input::fs::path& folder, const char* name) { ::mkfifo((folder / name).c_str(), 0600); }

TEST(BadFilmFiles, FilmFees) {
    const std::string hundred = records(100, [](int i) { return "0 0 " + std::to_string(101 - i); });
    // 24 rows of the 100, then the empty line and the heading scroll the first two away.
    const std::vector<std::string> hundred_shown = rows(
        [] {
            std::vector<std::string> r;
            for (int d = 3; d <= 24; ++d) r.push_back(fee_row("Film " + std::to_string(101 - d), std::to_string(d) + ".0"));
            return r;
        }(),
        "", heading_fees, "0.0");
    const std::vector<Row> table = {
        {"a decimal comma", fees_given(fixture("filmy_decimal_comma.txt")), 106, {runtime(106)}, {}},
        {"a ; right after a number", fees_given(fixture("filmy_semicolon_after_number.txt")), 106,
         {runtime(106)}, {}},
        {"a letter in a number", fees_given(fixture("filmy_letter_in_number.txt")), 106, {runtime(106)}, {}},
        // The actor's field runs over the line end into "Dom"; "Edo;4" is no number.
        {"a field missing mid-file", fees_given(fixture("filmy_field_missing_mid_file.txt")), 106,
         {runtime(106)}, {}},
        // "Dom 4 5 6" has no ";": the end of the file cuts it off, and it is dropped.
        {"fields missing at the end", fees_given(fixture("filmy_fields_missing_at_end.txt")), 0,
         {fee_row("Hra", "3.0"), "", heading_fees, "0.0"}, fees_written("Hra;Edo;1 2 5")},
        // The third number's reader goes on into the next line and finds "Dom;Edo;4".
        {"a number missing mid-file", fees_given(fixture("filmy_number_missing_mid_file.txt")), 106,
         {runtime(106)}, {}},
        // The last record's third number is missing at the end: 0, so 0 - 7.
        {"a number missing at the end", fees_given(fixture("filmy_number_missing_at_end.txt")), 0,
         {fee_row("Dom", "-7.0"), fee_row("Hra", "3.0"), "", heading_fees, "Dom", "4.0"},
         fees_written("Hra;Edo;1 2 5")},
        {"100 records", fees_given(hundred), 0, hundred_shown, fees_written("Film 1;Edo;0 0 100")},
        {"101 records", fees_given(hundred + "Film 101;Edo;0 0 0\r\n"), 201, {runtime(201)}, {}},
        // An empty last line begins a record that the end cuts off: dropped
        // below 100 films, but after the 100th it is a 101st. A Ctrl-Z there
        // is the end of the file, and begins none.
        {"an empty last line", fees_given("Hra;Edo;1 2 5\r\nDom;Edo;4 5 6\r\n\r\n"), 0,
         {fee_row("Dom", "1.0"), fee_row("Hra", "3.0"), "", heading_fees, "0.0"}, fees_written("Hra;Edo;1 2 5")},
        {"100 records and an empty last line", fees_given(hundred + "\r\n"), 201, {runtime(201)}, {}},
        {"100 records and a last line with one ;", fees_given(hundred + "Film;Edo\r\n"), 201, {runtime(201)}, {}},
        {"100 records and a Ctrl-Z", fees_given(hundred + "\x1a\r\n"), 0, hundred_shown,
         fees_written("Film 1;Edo;0 0 100")},
        {"a line of 100 000 characters", fees_given(long_title + ";Edo Vlkolinsky;5 1 2\r\n"), 0,
         rows(fee_row(std::string(40, 'a'), "1.0"), "", heading_fees, wrapped(shown_title), "5.0"),
         // 255 characters and the inserted letter are cut to 255: one "a" fewer comes back.
         {{"kfilmy.txt", "@" + std::string(254, 'a') + "\r\n"}, {"filmy1.txt", std::string(254, 'a') + "\r\n"}}},
        // A Real is read from at most 64 characters: 64 digits are far beyond its range.
        {"a number of 100 000 digits", fees_given("Hra;Edo;1 2 " + std::string(100000, '3') + "\r\n"), 205,
         {runtime(205)}, {}},
        {"random bytes", fees_given(random_bytes(4096)), 106, {runtime(106)}, {}},
        {"lone carriage returns", fees_given(fixture("filmy_lone_carriage_returns.txt")), 0,
         {fee_row("Dom", "1.0"), fee_row("Hra", "3.0"), "", heading_fees, "0.0"}, fees_written("Hra;Edo;1 2 5")},
        // One record: the rest of its "line" is the whole file. The scrambler's line is the whole file too.
        {"line feeds without carriage returns", fees_given(fixture("filmy_line_feeds_only.txt")), 0,
         {fee_row("Hra", "3.0"), "", heading_fees, "0.0"}, fees_written("Hra;Edo;1 2 5\nDom;Edo;4 5 6\n")},
        {"Ctrl-Z between records", fees_given(fixture("filmy_ctrl_z_mid_file.txt")), 0,
         {fee_row("Hra", "3.0"), "", heading_fees, "0.0"}, fees_written("Hra;Edo;1 2 5")},
        // Inside a title the 26 is a character, shown as its glyph; the scrambler's line ends at it.
        {"Ctrl-Z inside a title", fees_given(fixture("filmy_ctrl_z_in_title.txt")), 0,
         {"H\u2192ra" + std::string(36, ' ') + pad_left("3.0", 10), "", heading_fees, "0.0"},
         fees_written("H")},
        {"an empty file", fees_given(fixture("filmy_empty.txt")), 0, {"", heading_fees, "0.0"}, fees_written("")},
        // The film file is read three times (the table, the fees, the
        // scrambler), each time as its writer writes it, in pieces that cut
        // a record, a number and a line end.
        {"a FIFO, fed for each of its three reads", fees_given(""), 0,
         {fee_row("Hra", "3.0"), fee_row("Dom", "4.0"), "", heading_fees, "Dom", "9.0"},
         {{"filmy.txt", "<fifo>"}, {"kfilmy.txt", "@Hra;Edo;1 2 5\r\n"}, {"filmy1.txt", "Hra;Edo;1 2 5\r\n"}},
         [](const bad_input::fs::path& f, const bad_input::fs::path&) {
             bad_input::fs::remove(f / "filmy.txt");
             make_fifo(f, "filmy.txt");
         },
         {}, [](const bad_input::fs::path& f) {
             test_support::feed_fifo_each_open(f / "filmy.txt", {"Hra;Edo;1 2", " 5\r", "\nDom;Edo Vlkolinsky;9 1 5\r\n"}, 3);
         }},
    };
    run_rows("film_fees", table);
}

// Key files: read after the key wait, when the table and the total stand on
// the screen; the error is written behind the total. The scrambled file is
// written whole or not at all: after a key error there is none where there
// was none, and an old one stays as it was.
TEST(BadFilmFiles, KeyFiles) {
    const std::string films = fixture("filmy_two_films.txt");
    const std::vector<std::string> shown = {fee_row("CD", "1.0"), fee_row("AB", "3.0"), "", heading_fees};
    auto error_row = [&](int code) { return rows(shown, "0.0" + runtime(code)); };
    const std::vector<Row> table = {
        {"a negative position", fees_given(films, fixture("key_negative.txt")), 201, error_row(201), {}},
        {"a position of 256", fees_given(films, fixture("key_256.txt")), 201, error_row(201), {}},
        {"a mark of 256", fees_given(films, fixture("key_mark_256.txt")), 201, error_row(201), {}},
        {"a number too long for 32 bits", fees_given(films, fixture("key_above_32_bits.txt")), 106, error_row(106),
         {}},
        {"2^31, one above the 32-bit range", fees_given(films, fixture("key_just_above_32_bits.txt")), 106,
         error_row(106), {}},
        {"-2^31, a whole number but no position", fees_given(films, fixture("key_lowest_32_bits.txt")), 201,
         error_row(201), {}},
        {"a word", fees_given(films, fixture("key_word.txt")), 106, error_row(106), {}},
        {"a word, the scrambled file of an earlier run there", with(fees_given(films, fixture("key_word.txt")), old_scrambled),
         106, error_row(106), {}},
        // The group ends with the key file: both its letters go in, and come out again.
        {"a group of mark 0 to the end", fees_given(films, fixture("key_mark_zero_to_the_end.txt")), 0,
         rows(shown, "0.0"), {{"kfilmy.txt", "@A@B;Edo;1 2 5\r\n"}, {"filmy1.txt", "AB;Edo;1 2 5\r\n"}}},
        // A link in an output's place is replaced by the file, never followed:
        // the device stays a device, a file elsewhere stays as it was.
        {"filmy1.txt a link to a full device", fees_given(films), 0, rows(shown, "0.0"),
         {{"kfilmy.txt", "@AB;Edo;1 2 5\r\n"}, {"filmy1.txt", "AB;Edo;1 2 5\r\n"}},
         [](const bad_input::fs::path& f, const bad_input::fs::path&) {
             bad_input::fs::create_symlink("/dev/full", f / "filmy1.txt");
         }},
        {"kfilmy.txt and filmy1.txt links to files elsewhere", fees_given(films), 0, rows(shown, "0.0"),
         {{"kfilmy.txt", "@AB;Edo;1 2 5\r\n"}, {"filmy1.txt", "AB;Edo;1 2 5\r\n"}},
         links_elsewhere({"kfilmy.txt", "filmy1.txt"}), files_elsewhere},
        {"no key file, an old scrambled file there", {{"filmy.txt", films}, {"kfilmy.txt", "stare\r\n"}}, 2,
         error_row(2), {}},
    };
    run_rows("film_fees", table);
}

const std::string heading_counts = "Filmy Eda Vlkolinskeho:";

Files counts_given(const std::string& films) {
    return {{"nfilmov.txt", films}, {"kfilmy.txt", "xHra\r\n"}, {"kodovanie.txt", fixture("key_one_line.txt")}};
}

const Files counts_written = {{"filmy1.txt", "Hra\r\n"}};

TEST(BadFilmFiles, FilmCounts) {
    const std::string hundred = records(100, [](int i) { return std::to_string(i) + " 0 0 0"; });
    const std::vector<std::string> hundred_shown = rows(
        [] {
            std::vector<std::string> r;
            for (int s = 22; s >= 1; --s) r.push_back(count_row("Film " + std::to_string(s), s));
            return r;
        }(),
        "", heading_counts, "0");
    const std::vector<Row> table = {
        {"a decimal comma", counts_given(fixture("nfilmov_decimal_comma.txt")), 106, {runtime(106)}, {}},
        {"a decimal point", counts_given(fixture("nfilmov_decimal_point.txt")), 106, {runtime(106)}, {}},
        {"a ; right after a number", counts_given(fixture("nfilmov_semicolon_after_number.txt")), 106,
         {runtime(106)}, {}},
        {"a letter in a number", counts_given(fixture("nfilmov_letter_in_number.txt")), 106, {runtime(106)}, {}},
        {"a field missing mid-file", counts_given(fixture("nfilmov_field_missing_mid_file.txt")), 106,
         {runtime(106)}, {}},
        {"fields missing at the end", counts_given(fixture("nfilmov_fields_missing_at_end.txt")), 0,
         {count_row("Hra", 10), "", heading_counts, "0"}, counts_written},
        {"a number missing mid-file", counts_given(fixture("nfilmov_number_missing_mid_file.txt")), 106,
         {runtime(106)}, {}},
        {"numbers missing at the end", counts_given(fixture("nfilmov_number_missing_at_end.txt")), 0,
         {count_row("Dom", 11), count_row("Hra", 10), "", heading_counts, "Dom", "1"}, counts_written},
        {"100 records", counts_given(hundred), 0, hundred_shown, counts_written},
        {"101 records", counts_given(hundred + "Film 101;Edo;0 0 0 0\r\n"), 201, {runtime(201)}, {}},
        {"an empty last line", counts_given("Hra;Edo;1 2 3 4\r\nDom;Edo;1 1 1 1\r\n\r\n"), 0,
         {count_row("Hra", 10), count_row("Dom", 4), "", heading_counts, "0"}, counts_written},
        {"100 records and an empty last line", counts_given(hundred + "\r\n"), 201, {runtime(201)}, {}},
        {"100 records and a last line with one ;", counts_given(hundred + "Film;Edo\r\n"), 201, {runtime(201)}, {}},
        {"100 records and a Ctrl-Z", counts_given(hundred + "\x1a\r\n"), 0, hundred_shown, counts_written},
        {"a line of 100 000 characters", counts_given(long_title + ";Edo Vlkolinsky;1 2 3 4\r\n"), 0,
         rows(count_row(std::string(40, 'a'), 10), "", heading_counts, wrapped(shown_title), "1"), counts_written},
        // A whole number is read from at most 32 characters: 32 digits are beyond 32 bits.
        {"a number of 100 000 digits", counts_given("Hra;Edo;" + std::string(100000, '1') + "\r\n"), 106,
         {runtime(106)}, {}},
        {"random bytes", counts_given(random_bytes(4096)), 106, {runtime(106)}, {}},
        {"lone carriage returns", counts_given(fixture("nfilmov_lone_carriage_returns.txt")), 0,
         {count_row("Dom", 26), count_row("Hra", 10), "", heading_counts, "0"}, counts_written},
        {"line feeds without carriage returns", counts_given(fixture("nfilmov_line_feeds_only.txt")), 0,
         {count_row("Hra", 10), "", heading_counts, "0"}, counts_written},
        {"Ctrl-Z between records", counts_given(fixture("nfilmov_ctrl_z_mid_file.txt")), 0,
         {count_row("Hra", 10), "", heading_counts, "0"}, counts_written},
        {"an empty file", counts_given(fixture("nfilmov_empty.txt")), 0, {"", heading_counts, "0"}, counts_written},
    };
    run_rows("film_counts", table);
}

} // namespace
