// Short strings: what a title of 40, a label of 10 or a line of 255 holds
// after each assignment, append, insertion and deletion.
#include "common/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using common::ShortString;

TEST(ShortString, AssigningKeepsTheFirstCharacters) {
    struct Case {
        std::string text;
        std::string kept; // in a ShortString<10>
    };
    const Case cases[] = {
        {"", ""},
        {"Ostrov", "Ostrov"},
        {"0123456789", "0123456789"},
        {"0123456789A", "0123456789"},
        {std::string(300, 'x'), std::string(10, 'x')},
        {"ab\0cd\r\n\x1a"s, "ab\0cd\r\n\x1a"s},
    };
    for (const auto& c : cases) {
        ShortString<10> assigned;
        assigned = c.text;
        ShortString<10> constructed(c.text);
        EXPECT_EQ(assigned.str(), c.kept) << c.text;
        EXPECT_EQ(constructed.str(), c.kept) << c.text;
        EXPECT_EQ(assigned.full(), c.kept.size() == 10) << c.text;
    }
    ShortString<255> line(std::string(256, 'y'));
    EXPECT_EQ(line.length(), 255u);
}

TEST(ShortString, AppendingStopsWhenFull) {
    ShortString<3> s;
    for (char c : "abcdef"s) s.append(c);
    EXPECT_EQ(s.str(), "abc");
    s.clear();
    EXPECT_TRUE(s.empty());
    s.append('z');
    EXPECT_EQ(s.str(), "z");
}

TEST(ShortString, InsertingAtAPosition) {
    struct Case {
        std::string before;
        std::size_t position;
        std::string after; // in a ShortString<5>, 'X' inserted
    };
    const Case cases[] = {
        {"abc", 1, "Xabc"},
        {"abc", 2, "aXbc"},
        {"abc", 4, "abcX"},  // just after the end
        {"abc", 9, "abcX"},  // far past the end: appended
        {"abc", 0, "Xabc"},  // before the first acts as the first
        {"", 7, "X"},
        {"abcd", 5, "abcdX"},
        {"abcde", 1, "Xabcd"}, // full: the last character falls off
        {"abcde", 6, "abcde"}, // full, appended: falls off at once
    };
    for (const auto& c : cases) {
        ShortString<5> s(c.before);
        s.insert_at(c.position, 'X');
        EXPECT_EQ(s.str(), c.after) << c.before << " at " << c.position;
    }
}

TEST(ShortString, DeletingAtAPosition) {
    struct Case {
        std::string before;
        std::size_t position;
        std::string after;
    };
    const Case cases[] = {
        {"abc", 1, "bc"}, {"abc", 3, "ab"}, {"abc", 4, "abc"}, {"abc", 0, "abc"}, {"", 1, ""}, {"a", 1, ""},
    };
    for (const auto& c : cases) {
        ShortString<5> s(c.before);
        s.delete_at(c.position);
        EXPECT_EQ(s.str(), c.after) << c.before << " at " << c.position;
    }
}

TEST(ShortString, ComparesAsItsText) {
    ShortString<14> actor("Edo Vlkolinsky, and more");
    EXPECT_EQ(actor, std::string_view("Edo Vlkolinsky"));
    EXPECT_FALSE(actor == std::string_view("Edo Vlkolinsk"));
    EXPECT_EQ(actor, ShortString<14>("Edo Vlkolinsky"));
}

} // namespace
