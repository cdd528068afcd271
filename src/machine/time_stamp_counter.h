#pragma once
// The processor's time-stamp counter over the virtual clock: a processor at
// mhz MHz counts a clock every 10^6 / mhz picoseconds. Conversions both ways
// and the end of a time-stamp wait.
//
// A flash routine waits the same number of clocks between the cycles of
// nearly every byte, each wait starting where the one before ended. The
// counter remembers where the last wait ended (the instant, the clocks
// counted there and how far that instant lies past the clocks' exact
// boundary) and the last wait's length in whole picoseconds and remainder,
// so that such a wait is an addition and a compare instead of two
// multiplications and divisions. Both records are exact facts about the
// counter alone, so whatever else moves the clock cannot make them stale:
// a wait that starts anywhere else, or is of another length, is computed.
#include <cstdint>

#include "dos_runtime/virtual_clock.h"
#include "machine/fixed_divisor.h"

namespace romsmith::machine {

class TimeStampCounter {
public:
    using Picoseconds = dos_runtime::VirtualClock::Picoseconds;

    explicit TimeStampCounter(uint32_t mhz);  // 0 counts as 1

    // Clocks elapsed at t.
    uint64_t ClocksAt(Picoseconds t) const;
    // The first instant at which that many clocks have elapsed.
    Picoseconds ClockStart(uint64_t clocks) const;

    // Where a wait for ticks clocks from started ends: ClockStart(ClocksAt(
    // started) + ticks), the sum wrapping as the counter's does.
    Picoseconds WaitEnd(Picoseconds started, uint64_t ticks) {
        Picoseconds end;
        return RememberedWaitEnd(started, ticks, end) ? end : ComputedWaitEnd(started, ticks);
    }
    // The same, when it is the remembered step from where the last wait
    // ended; false (and end untouched) when it has to be computed.
    bool RememberedWaitEnd(Picoseconds started, uint64_t ticks, Picoseconds& end) {
        if (started != end_.instant || ticks != step_.ticks) return false;
        const bool carry = step_.remainder > end_.lag;
        Picoseconds instant = 0;
        // At most one clock a picosecond, the count wraps only after the
        // instant would have.
        if (__builtin_add_overflow(end_.instant, step_.whole + (carry ? 1 : 0), &instant)) return false;
        end_ = {instant, end_.clocks + ticks,
                carry ? end_.lag + per_mhz_.Divisor() - step_.remainder : end_.lag - step_.remainder};
        end = instant;
        return true;
    }

private:
    // An instant at a clock boundary or past it: instant = ClockStart(clocks),
    // and lag = instant x mhz - clocks x 10^6, below mhz.
    struct Edge {
        Picoseconds instant = 0;
        uint64_t clocks = 0;
        uint64_t lag = 0;
    };
    // ticks x 10^6 = whole x mhz + remainder.
    struct Step {
        uint64_t ticks = 0;
        uint64_t whole = 0;
        uint64_t remainder = 0;
    };

    [[gnu::noinline]] Picoseconds ComputedWaitEnd(Picoseconds started, uint64_t ticks);

    FixedDivisor per_mhz_;
    // At more than one clock a picosecond several counts share an instant,
    // and an instant no longer tells the count: nothing is remembered.
    bool remembers_;
    Edge end_;  // 0 clocks at 0: true at any speed
    Step step_;
};

}  // namespace romsmith::machine
