#include "machine/time_stamp_counter.h"

#include <algorithm>

#include "platform/wide_unsigned.h"

namespace romsmith::machine {

namespace {

constexpr uint64_t kPerMicrosecond = dos_runtime::VirtualClock::kPerMicrosecond;

// value x multiplier / divisor. The product stays in 64 bits while it fits
// (for hours of virtual time), which spares the far slower 128-bit division.
uint64_t MulDiv(uint64_t value, uint64_t multiplier, uint64_t divisor) {
    uint64_t product;
    if (!__builtin_mul_overflow(value, multiplier, &product)) return product / divisor;
    return uint64_t(WideUnsigned(value) * multiplier / divisor);
}

}  // namespace

TimeStampCounter::TimeStampCounter(uint32_t mhz)
    : per_mhz_(std::max<uint32_t>(mhz, 1)), remembers_(per_mhz_.Divisor() <= kPerMicrosecond) {}

uint64_t TimeStampCounter::ClocksAt(Picoseconds t) const { return MulDiv(t, per_mhz_.Divisor(), kPerMicrosecond); }

TimeStampCounter::Picoseconds TimeStampCounter::ClockStart(uint64_t clocks) const {
    const uint64_t mhz = per_mhz_.Divisor();
    uint64_t scaled;
    if (!__builtin_mul_overflow(clocks, kPerMicrosecond, &scaled) && scaled <= UINT64_MAX - (mhz - 1)) {
        return per_mhz_.Divide(scaled + mhz - 1);
    }
    return Picoseconds((WideUnsigned(clocks) * kPerMicrosecond + mhz - 1) / mhz);
}

TimeStampCounter::Picoseconds TimeStampCounter::ComputedWaitEnd(Picoseconds started, uint64_t ticks) {
    const uint64_t clocks = ClocksAt(started) + ticks;
    const Picoseconds instant = ClockStart(clocks);
    if (!remembers_) return instant;
    const uint64_t mhz = per_mhz_.Divisor();
    const WideUnsigned exact = WideUnsigned(clocks) * kPerMicrosecond;
    const WideUnsigned reached = WideUnsigned(instant) * mhz;
    // Remembered only where instant is the true boundary (ClockStart's
    // result did not overflow) and the step's product fits.
    if (reached >= exact && reached - exact < mhz) end_ = {instant, clocks, uint64_t(reached - exact)};
    const WideUnsigned length = WideUnsigned(ticks) * kPerMicrosecond;
    if (length / mhz <= UINT64_MAX / 2) step_ = {ticks, uint64_t(length / mhz), uint64_t(length % mhz)};
    return instant;
}

}  // namespace romsmith::machine
