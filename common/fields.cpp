// Fixed-point Reals are rounded on the exact decimal expansion of the double,
// not by printf's rounding (which rounds ties to even).
#include "common/fields.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

namespace common {

std::string pad_left(std::string_view item, int width) {
    std::string out;
    if (width > 0 && static_cast<std::size_t>(width) > item.size())
        out.assign(static_cast<std::size_t>(width) - item.size(), ' ');
    out.append(item);
    return out;
}

std::string format_whole(long long value, int width) {
    return pad_left(std::to_string(value), width);
}

std::string format_real(double value, int width, int decimals) {
    assert(decimals >= 0 && decimals <= 60);
    assert(std::isfinite(value));
    bool negative = value < 0.0;
    double magnitude = std::fabs(value);

    // Every finite double has a finite decimal expansion; 1100 places hold all of it.
    std::vector<char> buf(1500);
    std::snprintf(buf.data(), buf.size(), "%.1100f", magnitude);
    std::string digits(buf.data());
    auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1);

    std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
    // The first dropped digit decides: 5 or more rounds away from zero.
    if (fraction[static_cast<std::size_t>(decimals)] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    std::size_t whole_len = kept.size() - static_cast<std::size_t>(decimals);
    std::string text = kept.substr(0, whole_len);
    if (decimals > 0) text += "." + kept.substr(whole_len);
    if (negative) text.insert(text.begin(), '-');
    return pad_left(text, width);
}

} // namespace common
