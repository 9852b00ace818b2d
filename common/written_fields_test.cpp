// Written fields: right alignment in a width, whole numbers, and Reals in
// fixed-point form rounded half away from zero on the double's exact value.
#include "common/fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(WrittenFields, ItemsInAWidth) {
    struct Case {
        std::string item;
        int width;
        std::string written;
    };
    const Case cases[] = {
        {"ab", 0, "ab"},   {"ab", 1, "ab"},   {"ab", 2, "ab"},     {"ab", 5, "   ab"},
        {"", 3, "   "},    {"", 0, ""},       {"abcdef", 3, "abcdef"}, {"ab", -4, "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::pad_left(c.item, c.width), c.written) << '"' << c.item << "\" in " << c.width;
}

TEST(WrittenFields, WholeNumbers) {
    struct Case {
        long long value;
        int width;
        std::string written;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {42, 5, "   42"},
        {-42, 5, "  -42"},
        {-42, 0, "-42"},
        {123456, 3, "123456"},
        {2147483647, 12, "  2147483647"},
        {LLONG_MIN, 0, "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::format_whole(c.value, c.width), c.written) << c.value << " in " << c.width;
}

TEST(WrittenFields, RealsInFixedPoint) {
    struct Case {
        double value;
        int width;
        int decimals;
        std::string written;
    };
    const Case cases[] = {
        {0.25, 0, 1, "0.3"},       // an exact half rounds away from zero
        {0.125, 0, 2, "0.13"},
        {-0.125, 0, 2, "-0.13"},
        {2.5, 0, 0, "3"},
        {-2.5, 0, 0, "-3"},
        {3.5, 0, 0, "4"},
        {0.5, 0, 0, "1"},
        {0.49, 0, 0, "0"},
        {1e-3, 0, 2, "0.00"},
        {1e-3, 0, 3, "0.001"},
        {1e-3, 0, 5, "0.00100"},
        {0.0005, 0, 3, "0.001"},   // the double lies just above the half
        {9.995, 0, 2, "9.99"},     // and this one just below it
        {1.005, 0, 2, "1.00"},
        {2.675, 0, 2, "2.67"},
        {0.15, 0, 1, "0.1"},       // decimal halves are seldom halves in binary:
        {0.35, 0, 1, "0.3"},       // these lie just below theirs,
        {0.95, 0, 1, "0.9"},
        {0.45, 0, 1, "0.5"},       // this one just above
        {9.96, 0, 1, "10.0"},      // rounding carries into a new digit
        {99.5, 0, 0, "100"},
        {-99.96, 0, 1, "-100.0"},
        {-0.04, 0, 1, "-0.0"},     // a negative item keeps its sign
        {0.0, 5, 2, " 0.00"},
        {123.456, 3, 2, "123.46"}, // a longer item takes the room it needs
        {123.456, 10, 2, "    123.46"},
        {-7.0, 6, 1, "  -7.0"},
        {1e20, 0, 0, "100000000000000000000"},
        {1.7e38, 10, 1, "169999999999999998061923293023115935744.0"}, // every digit of the double
        {1234.5, 0, 0, "1235"},
        {0.1, 0, 20, "0.10000000000000000555"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::format_real(c.value, c.width, c.decimals), c.written)
            << c.value << " in " << c.width << " with " << c.decimals << " decimals";
}

} // namespace
