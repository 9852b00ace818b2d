// The one number syntax of typed lines and text files. Both parsers check the
// whole run by hand before converting it, so that nothing a library converter
// would accept on its own ("0x1F", "inf", " 5", "5.") slips through.
#include "common/numbers.h"

#include <cstdlib>
#include <locale.h>
#include <string>

namespace common {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Skips a run of decimal digits from i; returns how many there were.
std::size_t skip_digits(std::string_view run, std::size_t& i) {
    std::size_t start = i;
    while (i < run.size() && is_digit(run[i])) ++i;
    return i - start;
}

// The C locale, so that the decimal point is "." whatever the process's locale is.
locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

std::optional<std::int32_t> parse_whole(std::string_view run) {
    bool negative = false;
    if (!run.empty() && (run[0] == '+' || run[0] == '-')) {
        negative = run[0] == '-';
        run.remove_prefix(1);
    }
    if (!run.empty() && run[0] == '$') {
        // Hexadecimal is the 32-bit pattern: $FFFFFFFF is -1, and a sign negates
        // that pattern within 32 bits.
        run.remove_prefix(1);
        if (run.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : run) {
            int v = hex_value(c);
            if (v < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(v);
            if (value > 0xFFFFFFFFull) return std::nullopt;
        }
        auto bits = static_cast<std::uint32_t>(value);
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    if (run.empty()) return std::nullopt;
    // Magnitudes up to 2^31 (the most negative value); positive ones to 2^31 - 1.
    std::uint64_t magnitude = 0;
    for (char c : run) {
        if (!is_digit(c)) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > 2147483648ull) return std::nullopt;
    }
    if (!negative && magnitude > 2147483647ull) return std::nullopt;
    long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return static_cast<std::int32_t>(value);
}

std::optional<double> parse_real(std::string_view run) {
    std::size_t i = 0;
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
    std::size_t digits = skip_digits(run, i);
    if (i < run.size() && run[i] == '.') {
        ++i;
        if (skip_digits(run, i) == 0) return std::nullopt;
        digits = 1;
    }
    if (digits == 0) return std::nullopt;
    if (i < run.size() && (run[i] == 'e' || run[i] == 'E')) {
        ++i;
        if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
        if (skip_digits(run, i) == 0) return std::nullopt;
    }
    if (i != run.size()) return std::nullopt;

    // The run is valid; the converter gives the nearest double, infinity
    // beyond the double's range (so the caller's range check catches it) and
    // zero below it.
    std::string text(run);
    return strtod_l(text.c_str(), nullptr, c_locale());
}

} // namespace common
