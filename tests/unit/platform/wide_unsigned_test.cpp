#include "platform/wide_unsigned.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace romsmith {
namespace {

constexpr uint64_t kAllOnes = UINT64_MAX;

// Results worked out by hand, which hold on every host: the carries and
// borrows between the halves, the whole product of the largest halves, a
// division whose dividend leaves 64 bits.
TEST(Uint128, CarriesBorrowsProductsAndQuotientsAcrossTheHalves) {
    EXPECT_EQ(Uint128(kAllOnes) + Uint128(1), Uint128::FromHalves(1, 0));
    EXPECT_EQ(Uint128::FromHalves(1, 0) - Uint128(1), Uint128(kAllOnes));
    EXPECT_EQ(Uint128() - Uint128(1), Uint128::FromHalves(kAllOnes, kAllOnes));
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
    EXPECT_EQ(Uint128(kAllOnes) * Uint128(kAllOnes), Uint128::FromHalves(kAllOnes - 1, 1));
    EXPECT_EQ(Uint128::FromHalves(kAllOnes - 1, 1) / Uint128(kAllOnes), Uint128(kAllOnes));
    EXPECT_EQ(Uint128::FromHalves(kAllOnes - 1, 1) % Uint128(kAllOnes), Uint128(0));
    // 10^12 picoseconds x 1193182 Hz / 10^12: a second of the timer's input.
    const uint64_t per_second = 1'000'000'000'000u;
    EXPECT_EQ(uint64_t(Uint128(per_second) * 1193182u / per_second), 1193182u);
    EXPECT_EQ(Uint128(1) << 64, Uint128::FromHalves(1, 0));
    EXPECT_EQ(Uint128::FromHalves(1, 0) >> 1, Uint128(uint64_t(1) << 63));
    EXPECT_EQ(Uint128::FromHalves(3, 5) >> 127, Uint128(0));
    EXPECT_LT(Uint128(kAllOnes), Uint128::FromHalves(1, 0));
    EXPECT_GT(Uint128::FromHalves(1, 0), Uint128::FromHalves(0, kAllOnes));
    EXPECT_EQ(uint64_t(Uint128::FromHalves(7, 9)), 9u);
}

#ifdef __SIZEOF_INT128__
using Native = unsigned __int128;

Native ToNative(Uint128 value) { return (Native(value.High()) << 64) | value.Low(); }

// Against the compiler's own type where there is one: every operation on
// values at the edges of the halves and on random ones.
TEST(Uint128, AgreesWithTheCompilersType) {
    std::vector<Uint128> values = {
        Uint128(0),
        Uint128(1),
        Uint128(kAllOnes),
        Uint128(uint64_t(1) << 32),
        Uint128::FromHalves(1, 0),
        Uint128::FromHalves(kAllOnes, kAllOnes),
        Uint128::FromHalves(uint64_t(1) << 63, 0),
        Uint128::FromHalves(0xFFFFFFFFu, 0x100000000u),
    };
    std::mt19937_64 random(30);
    for (int i = 0; i < 200; ++i) {
        const uint64_t high = i % 3 == 0 ? 0 : random() >> (random() % 64);
        values.push_back(Uint128::FromHalves(high, random() >> (random() % 64)));
    }
    for (const Uint128& a : values) {
        for (const Uint128& b : values) {
            const Native x = ToNative(a), y = ToNative(b);
            ASSERT_EQ(ToNative(a + b), Native(x + y));
            ASSERT_EQ(ToNative(a - b), Native(x - y));
            ASSERT_EQ(ToNative(a * b), Native(x * y));
            ASSERT_EQ(a < b, x < y);
            ASSERT_EQ(a == b, x == y);
            if (y != 0) {
                ASSERT_EQ(ToNative(a / b), x / y) << uint64_t(x >> 64) << ":" << uint64_t(x) << " / " << uint64_t(y);
                ASSERT_EQ(ToNative(a % b), x % y);
            }
        }
        for (unsigned shift : {0u, 1u, 31u, 63u, 64u, 65u, 127u}) {
            ASSERT_EQ(ToNative(a << shift), Native(ToNative(a) << shift));
            ASSERT_EQ(ToNative(a >> shift), Native(ToNative(a) >> shift));
        }
    }
}
#endif

}  // namespace
}  // namespace romsmith
