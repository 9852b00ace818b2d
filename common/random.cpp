/*
 * Both methods work on the one 32-bit seed: a draw advances it and then scales it through a 64-bit
 * product, while clock seeding replaces it outright.
 */
#include "common/random.h"

#include <cassert>

namespace common {

std::uint32_t Random::random_below(std::uint32_t n) {
    assert(n >= 1 && n <= 65535);
    seed_ = seed_ * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed_) * n) >> 32);
}

void Random::seed_random_from_clock(const TimeOfDay& now) {
    auto low = static_cast<std::uint32_t>(now.hour * 256 + now.minute) & 0xFFFFu;
    auto high = static_cast<std::uint32_t>(now.second * 256 + now.hundredths) & 0xFFFFu;
    seed_ = (high << 16) | low;
}

} // namespace common
