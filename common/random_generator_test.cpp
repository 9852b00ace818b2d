// The random generator, bit for bit: the throws a program that never seeds
// it gets in every run, and the seed taken from the time of day.
#include "common/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(RandomGenerator, ThreeDiceFromTheStartingSeed) {
    using Throw = std::array<std::uint32_t, 3>;
    const std::vector<Throw> expected = {
        {1, 1, 6}, {2, 2, 5}, {2, 1, 3}, {3, 1, 3}, {1, 6, 1}, {2, 6, 3}, {5, 2, 5},
        {6, 5, 2}, {1, 2, 3}, {2, 5, 2}, {3, 1, 6}, {2, 5, 6}, {3, 6, 5}, {1, 1, 1},
    };
    common::Random random;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Throw t{};
        for (auto& die : t) die = random.random_below(6) + 1;
        EXPECT_EQ(t, expected[i]) << "throw " << i + 1;
    }
}

TEST(RandomGenerator, SeedSteps) {
    common::Random random;
    EXPECT_EQ(random.seed(), 0u);
    struct Step {
        std::uint32_t n;
        std::uint32_t seed_after;
        std::uint32_t result;
    };
    const Step steps[] = {
        {65535, 1u, 0u},                         // (1 * 65535) >> 32
        {65535, 134775814u, 2056u},              // 134775813 + 1
        {1, 134775814u * 134775813u + 1u, 0u},   // n = 1 is always 0, the seed still moves
    };
    for (const auto& s : steps) {
        EXPECT_EQ(random.random_below(s.n), s.result);
        EXPECT_EQ(random.seed(), s.seed_after);
    }
    // The multiplication wraps at 32 bits.
    random.set_seed(0xFFFFFFFFu);
    EXPECT_EQ(random.random_below(100), 96u);
    EXPECT_EQ(random.seed(), 0xF7F77BFCu);
}

TEST(RandomGenerator, SeedFromTheTimeOfDay) {
    struct Case {
        common::TimeOfDay now;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0x00000000u},
        {{13, 45, 30, 99}, 0x1E630D2Du},  // high 30 * 256 + 99, low 13 * 256 + 45
        {{23, 59, 59, 99}, 0x3B63173Bu},
        {{12, 0, 0, 0}, 0x00000C00u},
        {{0, 1, 2, 3}, 0x02030001u},
    };
    for (const auto& c : cases) {
        common::Random random;
        random.random_below(6);
        random.seed_random_from_clock(c.now);
        EXPECT_EQ(random.seed(), c.seed) << c.now.hour << ':' << c.now.minute << ':' << c.now.second
                                         << '.' << c.now.hundredths;
    }
}

} // namespace
