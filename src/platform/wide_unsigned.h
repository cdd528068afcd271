#pragma once
// Unsigned 128-bit arithmetic, for the emulated clocks' products (a time in
// picoseconds times a frequency leaves 64 bits after a few seconds). The
// compiler's own 128-bit type where it has one (x86-64); 32-bit x86 has
// none, and there Uint128 does the same in two 64-bit halves.
#include <compare>
#include <cstdint>

namespace romsmith {

class Uint128 {
public:
    constexpr Uint128() = default;
    // Implicit, as an integer widens.
    constexpr Uint128(uint64_t value) : high_(0), low_(value) {}
    static constexpr Uint128 FromHalves(uint64_t high, uint64_t low) {
        Uint128 value;
        value.high_ = high;
        value.low_ = low;
        return value;
    }

    constexpr uint64_t High() const { return high_; }
    constexpr uint64_t Low() const { return low_; }
    // The low 64 bits, as a cast of the compiler's type gives them.
    explicit constexpr operator uint64_t() const { return low_; }

    friend constexpr bool operator==(const Uint128&, const Uint128&) = default;
    // The high half first, then the low: members in that order.
    friend constexpr std::strong_ordering operator<=>(const Uint128&, const Uint128&) = default;

    friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
        const uint64_t low = a.low_ + b.low_;
        return FromHalves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }
    friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
        return FromHalves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    // Modulo 2^128, as the compiler's type wraps.
    friend constexpr Uint128 operator*(Uint128 a, Uint128 b) {
        Uint128 product = MultiplyHalves(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    friend constexpr Uint128 operator|(Uint128 a, Uint128 b) { return FromHalves(a.high_ | b.high_, a.low_ | b.low_); }
    // b must not be 0.
    friend constexpr Uint128 operator/(Uint128 a, Uint128 b) {
        Uint128 remainder;
        return Divide(a, b, remainder);
    }
    friend constexpr Uint128 operator%(Uint128 a, Uint128 b) {
        Uint128 remainder;
        Divide(a, b, remainder);
        return remainder;
    }
    friend constexpr Uint128 operator<<(Uint128 a, unsigned shift) {
        if (shift == 0) return a;
        if (shift >= 128) return {};
        if (shift >= 64) return FromHalves(a.low_ << (shift - 64), 0);
        return FromHalves((a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift);
    }
    friend constexpr Uint128 operator>>(Uint128 a, unsigned shift) {
        if (shift == 0) return a;
        if (shift >= 128) return {};
        if (shift >= 64) return Uint128(a.high_ >> (shift - 64));
        return FromHalves(a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift)));
    }

private:
    // The whole product of two 64-bit numbers, from their 32-bit halves.
    static constexpr Uint128 MultiplyHalves(uint64_t a, uint64_t b) {
        const uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
        const uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
        const uint64_t low_low = a_low * b_low;
        const uint64_t high_low = a_high * b_low;
        const uint64_t low_high = a_low * b_high;
        const uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFFu) + (low_high & 0xFFFFFFFFu);
        return FromHalves(a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                          (middle << 32) | (low_low & 0xFFFFFFFFu));
    }

    // The quotient; the remainder goes to remainder.
    static constexpr Uint128 Divide(Uint128 a, Uint128 b, Uint128& remainder);

    uint64_t high_ = 0;
    uint64_t low_ = 0;
};

constexpr Uint128 Uint128::Divide(Uint128 a, Uint128 b, Uint128& remainder) {
    if (a.high_ == 0 && b.high_ == 0) {
        remainder = Uint128(a.low_ % b.low_);
        return Uint128(a.low_ / b.low_);
    }
    remainder = Uint128();
    Uint128 quotient;
    // Long division, one bit at a time from the dividend's highest.
    for (int bit = 127; bit >= 0; --bit) {
        remainder = (remainder << 1) | ((a >> unsigned(bit)).low_ & 1);
        if (remainder >= b) {
            remainder = remainder - b;
            quotient = quotient | (Uint128(1) << unsigned(bit));
        }
    }
    return quotient;
}

#ifdef __SIZEOF_INT128__
using WideUnsigned = unsigned __int128;
#else
using WideUnsigned = Uint128;
#endif

}  // namespace romsmith
