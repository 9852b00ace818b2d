// The number syntax of typed lines and text files, run by run.
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// One row of the table below: the text handed to parse_whole and the exact answer expected. An
// empty optional equals only another empty one, so a refused run can't pass as 0.
struct WholeCase {
    std::string run;
    std::optional<std::int32_t> value; // nullopt: not a whole number (106)
};

// Decimal runs are bounded by the signed 32-bit range, while $ runs may fill all 32 bits and are
// read as two's complement: $FFFFFFFF is -1, and a minus before it negates that to 1. Leading
// zeros don't count towards the size, so $0000000FF is 255 but $100000000 is refused. A sign goes
// before the $, never after it.
TEST(ParseWhole, RunsAndTheirValues) {
    const WholeCase cases[] = {
        {"0", 0},
        {"7", 7},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"00000000000000000000042", 42},
        {"$0", 0},
        {"$1F", 31},
        {"$1f", 31},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1},
        {"$0000000FF", 255},
        {"$100000000", std::nullopt},
        {"-$1", -1},
        {"+$10", 16},
        {"-$FFFFFFFF", 1},
        {"$", std::nullopt},
        {"-$", std::nullopt},
        {"$G", std::nullopt},
        {"$-5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"12abc", std::nullopt},
        {"1,5", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x1F", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5-", std::nullopt},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the quotes make an empty run or a stray
    // space visible in the message.
    for (const auto& c : cases) EXPECT_EQ(common::parse_whole(c.run), c.value) << '"' << c.run << '"';
}

struct RealCase {
    std::string run;
    std::optional<double> value; // nullopt: not a Real (106)
};

// A digit is required after the point but not before it: .5 is read, 5. is refused. An exponent
// needs a digit of its own, and the $ form is for whole numbers only.
TEST(ParseReal, RunsAndTheirValues) {
    const RealCase cases[] = {
        {"0", 0.0},
        {"5", 5.0},
        {"-5", -5.0},
        {"+5", 5.0},
        {"1.5", 1.5},
        {"-0.25", -0.25},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+.5", 0.5},
        {"1e3", 1000.0},
        {"1E3", 1000.0},
        {"1e+3", 1000.0},
        {"2.5e-2", 0.025},
        {".5e1", 5.0},
        {"007.50", 7.5},
        {"1.7e38", 1.7e38},
        {"0.1", 0.1},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"5.", std::nullopt},
        {"1,5", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {".e5", std::nullopt},
        {"1.5.2", std::nullopt},
        {"1e5.0", std::nullopt},
        {"$10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1 ", std::nullopt},
        {"--1", std::nullopt},
    };
    // The doubles are compared exactly, without tolerance, so 2.5e-2 must give the very double the
    // compiler makes of 0.025.
    for (const auto& c : cases) EXPECT_EQ(common::parse_real(c.run), c.value) << '"' << c.run << '"';
}

// Overflow gives a signed infinity and underflow gives zero; neither is reported as a syntax
// error, so a caller has to test the range itself.
TEST(ParseReal, MagnitudesBeyondTheDoubleAreReturnedForTheCallerToCheck) {
    auto huge = common::parse_real("1e400");
    // ASSERT ends the test here on an empty result, before the dereference below.
    ASSERT_TRUE(huge.has_value());
    EXPECT_TRUE(std::isinf(*huge) && *huge > 0);
    auto negative_huge = common::parse_real("-1e400");
    ASSERT_TRUE(negative_huge.has_value());
    EXPECT_TRUE(std::isinf(*negative_huge) && *negative_huge < 0);
    auto tiny = common::parse_real("1e-400");
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(*tiny, 0.0);
    // Beyond the Real's range but within a double's: returned as it is.
    EXPECT_EQ(common::parse_real("1e39"), 1e39);
}

} // namespace
