// Run-time errors: the report's form, and the code each checked operation
// ends the program with.
#include "common/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using common::RunError;

// The cases fix the padding, three decimal digits for the code and four upper-case hexadecimal
// digits for each half of the location, at both the lowest and highest 16-bit values.
TEST(RunErrorReport, MessageForm) {
    struct Case {
        RunError error;
        std::string message;
    };
    const Case cases[] = {
        {{2, 0x1A2B, 0x002A}, "Runtime error 002 at 1A2B:002A."},
        {{201, 0x0000, 0x0000}, "Runtime error 201 at 0000:0000."},
        {{106, 0xFFFF, 0xFFFF}, "Runtime error 106 at FFFF:FFFF."},
        {{28, 0x00AB, 0x0C0D}, "Runtime error 028 at 00AB:0C0D."},
    };
    for (const auto& c : cases) EXPECT_EQ(common::run_error_message(c.error), c.message);
}

// The code of a failed file operation is Linux's number for it on every
// system the programs run on (the web page's C library numbers its own
// otherwise); here, on Linux, each is the system's own value, and a code
// the table does not name passes as it is.
TEST(RunErrorReport, SystemCodesAreLinuxNumbers) {
    struct Case {
        int value;
        int number;
    };
    // EHOSTDOWN is the one entry outside the table in system_code, so it is expected back
    // unchanged.
    const Case cases[] = {
        {ENOENT, 2}, {EIO, 5},     {EACCES, 13},  {EEXIST, 17},       {ENOTDIR, 20}, {EISDIR, 21},
        {EINVAL, 22}, {EMFILE, 24}, {EFBIG, 27},  {ENOSPC, 28},       {ESPIPE, 29},  {EROFS, 30},
        {ENAMETOOLONG, 36}, {ELOOP, 40}, {EDQUOT, 122}, {EHOSTDOWN, EHOSTDOWN},
    };
    for (const auto& c : cases) EXPECT_EQ(common::system_code(c.value), c.number) << c.value;
    // The overload without an argument reads errno, so it is set by hand just before each call.
    // Zero is replaced by EIO, which maps to 5.
    errno = 0;
    EXPECT_EQ(common::system_code(), 5) << "no code left behind is an input/output error";
    errno = ENOENT;
    EXPECT_EQ(common::system_code(), 2);
}

TEST(RunErrorReport, LocatedAtTheCaller) {
    // The next line's number, matched against the location that the default argument captures at
    // the call. Inserting a line between the two breaks the check, and the same holds for the pair
    // inside the try block.
    unsigned line = __LINE__ + 1;
    RunError here = common::make_run_error(215);
    EXPECT_EQ(here.code, 215);
    EXPECT_EQ(here.offset, line);
    try {
        line = __LINE__ + 1;
        common::fail(200);
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 200);
        EXPECT_EQ(e.offset, line);
        EXPECT_EQ(e.segment, here.segment); // the same source file
    }
}

// The code the operation ends the program with, or 0 when it goes through.
int code_of(const std::function<void()>& operation) {
    // Only RunError is turned into a code. Another exception type passes through and fails the
    // test that called this.
    try {
        operation();
    } catch (const RunError& e) {
        return e.code;
    }
    return 0;
}

TEST(RunErrorReport, CheckedOperations) {
    // Not a number compares false with everything, so it is caught only because the range checks
    // are written as a negated "within range" test. Turning them into "greater than" would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void()> operation;
        int code;
    };
    // Several pairs fix the order of checks. 0 / 0.0 gives 200, since the divisor is tested before
    // the quotient could become not a number. -32768.9 passes because it is truncated to -32768
    // before the comparison. The same 16-bit limits give 201 on assignment but 215 for an
    // arithmetic result.
    const Case cases[] = {
        {"32767 into 16 bits", [] { common::in_range<std::int16_t>(32767); }, 0},
        {"32768 into 16 bits", [] { common::in_range<std::int16_t>(32768); }, 201},
        {"-32769 into 16 bits", [] { common::in_range<std::int16_t>(-32769); }, 201},
        {"255 into a byte", [] { common::in_range<std::uint8_t>(255); }, 0},
        {"-1 into a byte", [] { common::in_range<std::uint8_t>(-1); }, 201},
        {"index 1 of 1..20", [] { common::in_bounds(1, 1, 20); }, 0},
        {"index 20 of 1..20", [] { common::in_bounds(20, 1, 20); }, 0},
        {"index 0 of 1..20", [] { common::in_bounds(0, 1, 20); }, 201},
        {"index 21 of 1..20", [] { common::in_bounds(21, 1, 20); }, 201},
        {"32767 + 1 in 16 bits", [] { common::checked_result<std::int16_t>(32767 + 1); }, 215},
        {"-32768 in 16 bits", [] { common::checked_result<std::int16_t>(-32768); }, 0},
        {"2^31 in 32 bits", [] { common::checked_result<std::int32_t>(2147483648LL); }, 215},
        {"7 div 0", [] { common::checked_div(7, 0); }, 200},
        {"7 mod 0", [] { common::checked_mod(7, 0); }, 200},
        {"1.7e38", [] { common::checked_real(1.7e38); }, 0},
        {"-1.7e38", [] { common::checked_real(-1.7e38); }, 0},
        {"1.8e38", [] { common::checked_real(1.8e38); }, 205},
        {"-1.8e38", [] { common::checked_real(-1.8e38); }, 205},
        {"infinity", [inf] { common::checked_real(inf); }, 205},
        {"not a number", [nan] { common::checked_real(nan); }, 205},
        {"1 / 0.0", [] { common::checked_real_div(1.0, 0.0); }, 200},
        {"0 / 0.0", [] { common::checked_real_div(0.0, 0.0); }, 200},
        {"1e38 / 0.1", [] { common::checked_real_div(1e38, 0.1); }, 205},
        {"1 / 4", [] { common::checked_real_div(1.0, 4.0); }, 0},
        {"truncating 32767.9 to 16 bits", [] { common::truncate_to<std::int16_t>(32767.9); }, 0},
        {"truncating 32768.0 to 16 bits", [] { common::truncate_to<std::int16_t>(32768.0); }, 201},
        {"truncating -32768.9 to 16 bits", [] { common::truncate_to<std::int16_t>(-32768.9); }, 0},
        {"truncating not a number", [nan] { common::truncate_to<std::int32_t>(nan); }, 201},
    };
    for (const auto& c : cases) EXPECT_EQ(code_of(c.operation), c.code) << c.what;
}

// All the operations run while the table is being built, so one that throws ends the test before
// any value is compared.
TEST(RunErrorReport, ValuesOfTheCheckedOperations) {
    struct Case {
        long long got;
        long long expected;
    };
    // Quotient and remainder belong together: -3 * 2 + -1 is -7 again. 0.49999999999999994 is the
    // largest double below one half; rounding by adding 0.5 and cutting off would give 1, because
    // that sum itself rounds up to 1.
    const Case cases[] = {
        {common::in_range<std::int16_t>(-5), -5},
        {common::checked_div(-7, 2), -3}, // division truncates toward zero
        {common::checked_mod(-7, 2), -1},
        {common::round_half_away(2.5), 3},
        {common::round_half_away(-2.5), -3},
        {common::round_half_away(2.4999999999999996), 2},
        {common::round_half_away(0.49999999999999994), 0},
        {common::round_half_away(-0.5), -1},
        {common::truncate_to<std::int16_t>(-3.9), -3},
        {common::truncate_to<std::int16_t>(3.9), 3},
    };
    // These cases carry no label, so the index identifies the failing one, counted from 0.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    // 0.25 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(common::checked_real_div(1.0, 4.0), 0.25);
}

} // namespace
