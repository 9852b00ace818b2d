// The random generator of every program: one 32-bit seed, 0 at start, so a
// program that never seeds it throws the same sequence in every run.
#pragma once

#include <cstdint>

#include "common/time_of_day.h"

namespace common {

class Random {
public:
    // For n from 1 to 65535: seed := seed * 134775813 + 1 (mod 2^32), then
    // (seed * n) div 2^32, an r with 0 <= r < n.
    std::uint32_t random_below(std::uint32_t n);

    // Low 16 bits hour * 256 + minute, high 16 bits second * 256 + hundredths.
    void seed_random_from_clock(const TimeOfDay& now);

    std::uint32_t seed() const { return seed_; }
    void set_seed(std::uint32_t seed) { seed_ = seed; }

private:
    std::uint32_t seed_ = 0;
};

} // namespace common
