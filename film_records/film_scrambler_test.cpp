// The key-file scrambler on small files: what each key rule does to the
// target's lines, the round trip, the letters, and the errors.
#include "film_records/scrambler.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "film_records/film_test_support.h"

namespace {

using film_test::crlf_lines;
using film_test::run_error_code;
using film_test::ScratchFolder;

const common::TimeOfDay noon{12, 0, 0, 0};

// `pattern` with each "?" standing for one of the letters "a" to "z".
bool matches(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == '?' ? !(text[i] >= 'a' && text[i] <= 'z') : text[i] != pattern[i]) return false;
    }
    return true;
}

struct KeyCase {
    const char* name;
    std::string source;
    std::string key;
    std::string scrambled;                 // "?" for each inserted letter
    std::optional<std::string> descrambled; // none: exactly the scrambled text back
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyRules : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyRules, ScrambleThenDescramble) {
    const KeyCase& c = GetParam();
    ScratchFolder folder;
    folder.put("src.txt", c.source);
    folder.put("key.txt", c.key);
    common::Random random;
    film_records::scramble_file("src.txt", "key.txt", "k.txt", random, noon);
    std::string scrambled = folder.get("k.txt");
    EXPECT_TRUE(matches(scrambled, c.scrambled)) << "scrambled: " << testing::PrintToString(scrambled);

    film_records::descramble_file("k.txt", "key.txt", "back.txt");
    std::string back = folder.get("back.txt");
    if (c.descrambled)
        EXPECT_TRUE(matches(back, *c.descrambled)) << "descrambled: " << testing::PrintToString(back);
    else
        EXPECT_EQ(back, scrambled);
}

const std::string two_lines = crlf_lines({"ABCDE", "XYZ"});

INSTANTIATE_TEST_SUITE_P(
    Scrambler, KeyRules,
    testing::Values(
        // Each letter stands before the character at its position; the fourth
        // entry only ends the second group.
        KeyCase{"four_entries", two_lines, crlf_lines({"2 7", "4 7", "1 3", "9 5"}),
                crlf_lines({"A?BC?DE", "?XYZ"}), two_lines},
        // The last group of one entry ends the key file: never applied, its line not written.
        KeyCase{"last_group_of_one", two_lines, crlf_lines({"2 7", "4 7", "1 3"}),
                crlf_lines({"A?BC?DE"}), crlf_lines({"ABCDE"})},
        KeyCase{"empty_line_after_last_group", two_lines, crlf_lines({"2 7", "4 7", "1 3", ""}),
                crlf_lines({"A?BC?DE", "?XYZ"}), two_lines},
        KeyCase{"last_group_of_two", two_lines, crlf_lines({"1 4", "2 5", "3 5"}),
                crlf_lines({"?ABCDE", "X?Y?Z"}), two_lines},
        // Anything after an entry's two numbers is ignored.
        KeyCase{"text_after_entries", two_lines, crlf_lines({"2 7 junk", "  1\t3 more", "1 4"}),
                crlf_lines({"A?BCDE", "?XYZ"}), two_lines},
        KeyCase{"marks_that_come_back", crlf_lines({"AB", "CD", "EF"}),
                crlf_lines({"1 1", "2 2", "3 1", "0 9"}), crlf_lines({"?AB", "C?D", "EF?"}),
                crlf_lines({"AB", "CD", "EF"})},
        KeyCase{"empty_key", two_lines, "", "", ""},
        KeyCase{"only_entry_on_last_line", two_lines, "1 1\r\n", "", ""},
        KeyCase{"only_entry_without_line_end", two_lines, "1 1", "", ""},
        // Position 0: the letter goes to the front, and descrambling leaves it.
        KeyCase{"position_zero", crlf_lines({"ABC"}), crlf_lines({"0 1", "0 2"}), crlf_lines({"?ABC"}),
                std::nullopt},
        // Past the line's end + 1: appended, and descrambling leaves it.
        KeyCase{"position_past_end", crlf_lines({"AB"}), crlf_lines({"5 1", "0 2"}), crlf_lines({"AB?"}),
                std::nullopt},
        KeyCase{"position_just_past_end", crlf_lines({"AB"}), crlf_lines({"3 1", "0 2"}), crlf_lines({"AB?"}),
                crlf_lines({"AB"})},
        KeyCase{"equal_positions", crlf_lines({"AB"}), crlf_lines({"2 1", "2 1", "0 2"}), crlf_lines({"A??B"}),
                crlf_lines({"AB"})},
        // Decreasing positions (5 then 3) are not undone.
        KeyCase{"decreasing_positions", crlf_lines({"ABCDEFG"}), crlf_lines({"5 1", "3 1", "0 2"}),
                crlf_lines({"ABC?D?EFG"}), crlf_lines({"AB??EFG"})},
        // Fewer source lines than groups: further groups work on empty lines.
        KeyCase{"fewer_source_lines", crlf_lines({"AB"}),
                crlf_lines({"1 1", "2 2", "3 2", "1 3", "5 3", "0 4"}), crlf_lines({"?AB", "??", "??"}),
                crlf_lines({"AB", "?", "?"})},
        KeyCase{"empty_source", "", crlf_lines({"1 1", "1 2", "0 3"}), crlf_lines({"?", "?"}),
                crlf_lines({"", ""})},
        // Source lines after the last group processed are not copied.
        KeyCase{"source_longer_than_key", crlf_lines({"AB", "CD", "EF"}), crlf_lines({"1 1", "0 2"}),
                crlf_lines({"?AB"}), crlf_lines({"AB"})},
        // A line over 255 characters: its first 255, the letter cutting the last off.
        KeyCase{"long_line", crlf_lines({std::string(300, 'X'), "AB"}), crlf_lines({"1 1", "1 2", "0 3"}),
                crlf_lines({"?" + std::string(254, 'X'), "?AB"}),
                crlf_lines({std::string(254, 'X'), "AB"})},
        // A line feed alone is a character of the line, a Ctrl-Z ends the source.
        KeyCase{"bare_line_feed_and_ctrl_z", "A\nB\r\nC\x1a" "D\r\n", crlf_lines({"3 1", "1 2", "0 3"}),
                crlf_lines({"A\n?B", "?C"}), crlf_lines({"A\nB", "C"})},
        // A key ending inside a group of mark 0 ends the group there.
        KeyCase{"mark_zero_group_at_end", two_lines, crlf_lines({"1 0", "3 0"}), crlf_lines({"?AB?CDE"}),
                crlf_lines({"ABCDE"})},
        KeyCase{"mark_zero_group_then_empty_lines", two_lines, crlf_lines({"1 0", "3 0", "", "  "}),
                crlf_lines({"?AB?CDE"}), crlf_lines({"ABCDE"})},
        KeyCase{"mark_zero_group_without_line_end", two_lines, "1 9\r\n1 0\r\n3 0",
                crlf_lines({"?ABCDE", "?XY?Z"}), two_lines},
        KeyCase{"mark_zero_then_other_marks", two_lines, crlf_lines({"1 0", "1 1", "1 1"}),
                crlf_lines({"?ABCDE", "??XYZ"}), two_lines}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// The letters are the generator's, seeded from the clock at each call:
// with every position 1 in one group, they stand in the line in the order drawn.
TEST(Scrambler, LettersComeFromTheSeededGenerator) {
    ScratchFolder folder;
    folder.put("src.txt", crlf_lines({""}));
    std::string key;
    for (int i = 0; i < 200; ++i) key += "1 1\r\n";
    key += "0 2\r\n";
    folder.put("key.txt", key);

    for (common::TimeOfDay now : {common::TimeOfDay{12, 0, 0, 0}, common::TimeOfDay{23, 59, 59, 99}}) {
        common::Random random;
        random.set_seed(777); // seeding replaces whatever the generator held
        film_records::scramble_file("src.txt", "key.txt", "k.txt", random, now);

        common::Random expected_random;
        expected_random.seed_random_from_clock(now);
        std::string expected;
        for (int i = 0; i < 200; ++i) expected += static_cast<char>('a' + expected_random.random_below(26));
        EXPECT_EQ(folder.get("k.txt"), expected + "\r\n");
    }
}

TEST(Scrambler, LettersChangeWithTheClock) {
    ScratchFolder folder;
    folder.put("src.txt", crlf_lines({"ABCDEFGH"}));
    folder.put("key.txt", crlf_lines({"1 1", "3 1", "5 1", "7 1", "0 2"}));
    common::Random random;
    film_records::scramble_file("src.txt", "key.txt", "a.txt", random, common::TimeOfDay{8, 15, 30, 10});
    film_records::scramble_file("src.txt", "key.txt", "b.txt", random, common::TimeOfDay{8, 15, 30, 11});
    EXPECT_TRUE(matches(folder.get("a.txt"), crlf_lines({"?AB?CD?EF?GH"})));
    EXPECT_TRUE(matches(folder.get("b.txt"), crlf_lines({"?AB?CD?EF?GH"})));
    EXPECT_NE(folder.get("a.txt"), folder.get("b.txt"));
}

// The letters of one line are counted in 8 bits: a group of 256 entries
// is a range error when scrambling; descrambling counts nothing.
TEST(Scrambler, GroupOf256EntriesOverflowsTheLetterCount) {
    for (int entries : {255, 256}) {
        ScratchFolder folder;
        folder.put("src.txt", crlf_lines({""}));
        std::string key;
        for (int i = 0; i < entries; ++i) key += "1 1\r\n";
        folder.put("key.txt", key + "0 2\r\n");
        common::Random random;
        int code = run_error_code([&] { film_records::scramble_file("src.txt", "key.txt", "k.txt", random, noon); });
        EXPECT_EQ(code, entries == 255 ? 0 : 201) << entries;
        if (code == 0) {
            EXPECT_TRUE(matches(folder.get("k.txt"), std::string(255, '?') + "\r\n"));
        }
        EXPECT_EQ(run_error_code([] { film_records::descramble_file("src.txt", "key.txt", "back.txt"); }), 0);
    }
}

struct KeyErrorCase {
    const char* name;
    std::optional<std::string> source; // none: missing
    std::optional<std::string> key;
    int code;
    friend void PrintTo(const KeyErrorCase& c, std::ostream* os) { *os << c.name; }
};

class KeyErrors : public testing::TestWithParam<KeyErrorCase> {};

// Each error has its code; a missing source or key leaves the target as it was.
TEST_P(KeyErrors, StopWithTheirCode) {
    const KeyErrorCase& c = GetParam();
    for (bool scramble : {true, false}) {
        ScratchFolder folder;
        if (c.source) folder.put("src.txt", *c.source);
        if (c.key) folder.put("key.txt", *c.key);
        folder.put("out.txt", "kept\r\n");
        int code = run_error_code([&] {
            common::Random random;
            if (scramble)
                film_records::scramble_file("src.txt", "key.txt", "out.txt", random, noon);
            else
                film_records::descramble_file("src.txt", "key.txt", "out.txt");
        });
        EXPECT_EQ(code, c.code) << (scramble ? "scramble" : "descramble");
        if (!c.source || !c.key) {
            EXPECT_EQ(folder.get("out.txt"), "kept\r\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scrambler, KeyErrors,
    testing::Values(KeyErrorCase{"source_missing", std::nullopt, crlf_lines({"1 1", "0 2"}), 2},
                    KeyErrorCase{"key_missing", crlf_lines({"AB"}), std::nullopt, 2},
                    KeyErrorCase{"both_missing", std::nullopt, std::nullopt, 2},
                    KeyErrorCase{"position_256", crlf_lines({"AB"}), crlf_lines({"256 1", "0 2"}), 201},
                    KeyErrorCase{"negative_position", crlf_lines({"AB"}), crlf_lines({"-1 1", "0 2"}), 201},
                    KeyErrorCase{"mark_300_later", crlf_lines({"AB"}), crlf_lines({"1 1", "1 300"}), 201},
                    KeyErrorCase{"letters", crlf_lines({"AB"}), crlf_lines({"x 1", "0 2"}), 106},
                    KeyErrorCase{"decimal_comma", crlf_lines({"AB"}), crlf_lines({"1,2 1", "0 2"}), 106},
                    KeyErrorCase{"semicolon_after_mark", crlf_lines({"AB"}), crlf_lines({"1 1;", "0 2"}), 106}),
    [](const testing::TestParamInfo<KeyErrorCase>& p) { return std::string(p.param.name); });

} // namespace
