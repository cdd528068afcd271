#pragma once
// Time on the emulated PC (and the native backend's software keyboard).
// Nothing on the emulated machine takes host time: every wait advances this
// clock, and devices (timer, flash chips, keyboard)
// compare their deadlines with it.
#include <cstdint>

namespace romsmith::dos_runtime {

class VirtualClock {
public:
    using Picoseconds = uint64_t;
    static constexpr Picoseconds kPerMicrosecond = 1'000'000;
    static constexpr Picoseconds kPerMillisecond = 1'000'000'000;

    Picoseconds Now() const { return now_; }
    void Advance(Picoseconds delta) { now_ += delta; }
    void AdvanceMicroseconds(uint64_t us) { now_ += us * kPerMicrosecond; }
    // Moves the clock forward to t (never backward).
    void AdvanceTo(Picoseconds t) {
        if (t > now_) now_ = t;
    }

private:
    Picoseconds now_ = 0;
};

}  // namespace romsmith::dos_runtime
