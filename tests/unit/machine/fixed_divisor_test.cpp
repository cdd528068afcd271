#include "machine/fixed_divisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace romsmith::machine {
namespace {

// The quotients the processor's divide gives, for divisors of every kind
// (1, powers of two, their neighbours, clock rates, the largest) and
// dividends at the edges and spread over the whole range.
TEST(FixedDivisor, QuotientsEqualPlainDivision) {
    std::vector<uint64_t> divisors{1, 2, 3, 7, 9, 10, 25, 33, 66, 100, 450, 1000, 1'000'000, 999'999'937};
    for (unsigned bit = 1; bit < 64; ++bit) {
        const uint64_t power = uint64_t(1) << bit;
        divisors.insert(divisors.end(), {power - 1, power, power + 1});
    }
    divisors.push_back(UINT64_MAX);

    std::vector<uint64_t> dividends{0, 1, 2, 3, UINT64_MAX, UINT64_MAX - 1, uint64_t(1) << 63, (uint64_t(1) << 63) - 1};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        dividends.push_back(x >> (i % 64));
    }

    for (uint64_t d : divisors) {
        const FixedDivisor divider(d);
        std::vector<uint64_t> around_multiples = dividends;
        for (uint64_t k : {uint64_t(1), uint64_t(12345), UINT64_MAX / d}) {
            if (k == 0 || k > UINT64_MAX / d) continue;
            around_multiples.insert(around_multiples.end(), {k * d - 1, k * d, k * d + (k * d < UINT64_MAX ? 1 : 0)});
        }
        const auto wrong = std::find_if(around_multiples.begin(), around_multiples.end(),
                                        [&](uint64_t n) { return divider.Divide(n) != n / d; });
        if (wrong != around_multiples.end()) {
            ADD_FAILURE() << *wrong << " / " << d << " gives " << divider.Divide(*wrong) << ", not " << *wrong / d;
        }
    }
}

}  // namespace
}  // namespace romsmith::machine
