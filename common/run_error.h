// Run-time errors: the one way a program stops on a fault of its data or of
// the world. A failing operation throws RunError with its code and location;
// the program's entry (common/run_main.h, screen/entry/entry.h) catches it in one
// place, writes "Runtime error NNN at SSSS:OOOO." and exits with the code.
//
// The location is the source file (a 16-bit number derived from its name)
// and the line of the failing operation, both as four hexadecimal digits,
// so a report points at the line that failed.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <source_location>
#include <string>

namespace common {

// The codes of the run-time errors the programs can end with.
namespace error {
inline constexpr int file_not_found = 2;
inline constexpr int bad_number = 106;
inline constexpr int division_by_zero = 200;
inline constexpr int range = 201;
inline constexpr int heap_overflow = 203; // the memory ran out
inline constexpr int real_overflow = 205;
inline constexpr int integer_overflow = 215;
} // namespace error

struct RunError {
    int code;
    std::uint16_t segment; // the source file
    std::uint16_t offset;  // the line in it
};

// The location of a failing operation, as RunError holds it.
RunError make_run_error(int code, std::source_location where = std::source_location::current());

// Throws RunError with the code, located at the caller.
[[noreturn]] void fail(int code, std::source_location where = std::source_location::current());

// The operating system's code of the failure just seen (errno), for a
// failed file operation; never 0, so a failure is never taken for success
// even when the system left no code behind (then 5, an input/output error).
// Codes are numbered as Linux numbers them wherever the programs run, so
// that a missing file is 2 in the web page as on the machine.
int system_code();
// The code of the failure `e` (an errno value such as ENOENT), as above.
int system_code(int e);

// Running out of memory, as the entry that caught it reports it: the
// allocation that failed is not known, so the location is the entry's own
// (the line that passes this default), where every such run ends alike.
inline RunError out_of_memory_error(std::source_location where = std::source_location::current()) {
    return make_run_error(error::heap_overflow, where);
}

// "Runtime error 201 at 1A2B:002A." without a line end.
std::string run_error_message(const RunError& e);

// The same message into the caller's buffer, which it always ends with a
// 0; its length. It takes no memory of its own: it also reports running
// out of memory.
std::size_t format_run_error_message(const RunError& e, char* buffer, std::size_t size);

// A whole number assigned to a variable of type T: 201 when it does not fit.
template <class T>
T in_range(long long value, std::source_location where = std::source_location::current()) {
    if (value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        value > static_cast<long long>(std::numeric_limits<T>::max()))
        fail(error::range, where);
    return static_cast<T>(value);
}

// A value checked against a declared range lo..hi (array index, subrange): 201 outside.
inline long long in_bounds(long long value, long long lo, long long hi,
                           std::source_location where = std::source_location::current()) {
    if (value < lo || value > hi) fail(error::range, where);
    return value;
}

// Integer arithmetic whose result is stored in T: 215 when it overflows T.
template <class T>
T checked_result(long long value, std::source_location where = std::source_location::current()) {
    if (value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        value > static_cast<long long>(std::numeric_limits<T>::max()))
        fail(error::integer_overflow, where);
    return static_cast<T>(value);
}

// Integer division and remainder: 200 when the divisor is 0.
inline long long checked_div(long long a, long long b,
                             std::source_location where = std::source_location::current()) {
    if (b == 0) fail(error::division_by_zero, where);
    return a / b;
}
inline long long checked_mod(long long a, long long b,
                             std::source_location where = std::source_location::current()) {
    if (b == 0) fail(error::division_by_zero, where);
    return a % b;
}

// The largest magnitude a Real holds.
inline constexpr double real_max = 1.7e38;

// A Real result: 205 when it lies beyond the range of the Real type (or is not a number).
double checked_real(double value, std::source_location where = std::source_location::current());

// Real division: 200 when the divisor is 0, 205 when the quotient is out of range.
double checked_real_div(double a, double b,
                        std::source_location where = std::source_location::current());

// Round to a whole number, halves away from zero (2.5 gives 3, -2.5 gives -3).
long long round_half_away(double value);

// Truncate toward zero; 201 when the result does not fit T.
template <class T>
T truncate_to(double value, std::source_location where = std::source_location::current()) {
    double t = std::trunc(value);
    if (!(t >= static_cast<double>(std::numeric_limits<T>::min()) &&
          t <= static_cast<double>(std::numeric_limits<T>::max())))
        fail(error::range, where);
    return static_cast<T>(t);
}

} // namespace common
