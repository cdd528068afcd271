#pragma once
// Unsigned 64-bit division by a divisor fixed when the divider is made, by
// multiplication and shifts (Granlund and Montgomery, "Division by invariant
// integers using multiplication", 1994, figure 4.1): exact for every
// dividend, and several times faster than the processor's divide, which the
// emulated PC would otherwise run on every timed wait of a flash run.
#include <bit>
#include <cstdint>

#include "platform/wide_unsigned.h"

namespace romsmith::machine {

class FixedDivisor {
public:
    // divisor must not be 0.
    explicit FixedDivisor(uint64_t divisor)
        : divisor_(divisor), shift_(divisor <= 1 ? 0u : 64u - unsigned(std::countl_zero(divisor - 1))) {
        // m = floor(2^64 x (2^shift - divisor) / divisor) + 1; shift is the
        // ceiling of log2(divisor), so the quotient stays below 2^64.
        const WideUnsigned excess = (WideUnsigned(1) << shift_) - divisor;
        multiplier_ = uint64_t((excess << 64) / divisor) + 1;
    }

    uint64_t Divisor() const { return divisor_; }

    uint64_t Divide(uint64_t dividend) const {
        if (shift_ == 0) return dividend;
        const auto high = uint64_t((WideUnsigned(multiplier_) * dividend) >> 64);
        return (high + ((dividend - high) >> 1)) >> (shift_ - 1);
    }

private:
    uint64_t divisor_;
    unsigned shift_;
    uint64_t multiplier_ = 0;
};

}  // namespace romsmith::machine
