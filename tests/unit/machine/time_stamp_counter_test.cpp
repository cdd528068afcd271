#include "machine/time_stamp_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wide_unsigned.h"

namespace romsmith::machine {
namespace {

using Picoseconds = TimeStampCounter::Picoseconds;
constexpr WideUnsigned kPerMicrosecond = 1'000'000;

// The counter's definition, in plain 128-bit arithmetic.
uint64_t ClocksAt(uint64_t mhz, Picoseconds t) { return uint64_t(t * WideUnsigned(mhz) / kPerMicrosecond); }
Picoseconds ClockStart(uint64_t mhz, uint64_t clocks) {
    return Picoseconds((clocks * kPerMicrosecond + mhz - 1) / mhz);
}

// A wait of ticks clocks, after the clock was moved on by move picoseconds
// (by anything else: a millisecond wait, a key wait, a delay loop).
struct Wait {
    Picoseconds move;
    uint64_t ticks;
};

struct WaitCase {
    std::string name;
    uint32_t mhz;
    Picoseconds start;
    std::vector<Wait> waits;
};

// Repeated equal waits from where the last ended, broken by a move of the
// clock or a wait of another length, at speeds whose clock length is a
// whole number of picoseconds and speeds where it is not.
const std::vector<WaitCase> kWaitCases = {
    {"equal waits at 100 MHz", 100, 0, {{0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}}},
    {"equal waits at 133 MHz, where a clock is no whole number of picoseconds",
     133,
     0,
     {{0, 1330}, {0, 1330}, {0, 1330}, {0, 1330}, {0, 1330}, {0, 1330}, {0, 1330}}},
    {"waits of a few clocks at 233 MHz", 233, 7, {{0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}}},
    {"the clock moved by one picosecond between two waits",
     133,
     0,
     {{0, 1330}, {0, 1330}, {1, 1330}, {0, 1330}, {1, 1330}}},
    {"the clock moved onto a clock boundary between two waits", 3, 0, {{0, 1}, {0, 1}, {333'333, 1}, {0, 1}}},
    {"a millisecond wait between two waits", 133, 0, {{0, 1330}, {1'000'000'000, 1330}, {0, 1330}}},
    {"a wait of another length between equal ones",
     133,
     0,
     {{0, 1330}, {0, 1330}, {0, 7}, {0, 1330}, {0, 1330}, {0, 1}, {0, 1}}},
    {"waits of no clocks", 133, 5, {{0, 0}, {0, 0}, {3, 0}, {0, 1330}, {0, 0}}},
    {"one clock a microsecond", 1, 0, {{0, 10}, {0, 10}, {999'999, 10}, {0, 10}}},
    {"one clock a picosecond", 1'000'000, 0, {{0, 10}, {0, 10}, {1, 10}, {0, 10}}},
    {"more clocks than picoseconds", 3'000'000, 0, {{0, 10}, {0, 10}, {0, 10}, {1, 10}, {0, 10}}},
    {"the counter wraps past 2^64", 1'000'000, UINT64_MAX - 25, {{0, 10}, {0, 10}, {0, 10}, {0, 10}}},
    // The third wait ends past 2^64 ps, wrapped to 448384; the move then
    // wraps the clock onto that instant.
    {"the clock wraps past 2^64 ps", 1, 18'446'744'073'707'000'000u, {{0, 1}, {0, 1}, {0, 1}, {1'000'000, 1}, {0, 1}}},
    {"a wait whose length overflows the picoseconds", 1, 0, {{0, UINT64_MAX / 2}, {0, UINT64_MAX / 2}}},
    {"a long run of waits of 10 us at 233 MHz", 233, 0, std::vector<Wait>(500, Wait{0, 2330})},
};

TEST(TimeStampCounter, WaitsEndWhereTheCountersDefinitionSays) {
    for (const WaitCase& c : kWaitCases) {
        SCOPED_TRACE(c.name);
        TimeStampCounter counter(c.mhz);
        Picoseconds now = c.start;
        for (size_t i = 0; i < c.waits.size(); ++i) {
            now += c.waits[i].move;
            const Picoseconds expected = ClockStart(c.mhz, ClocksAt(c.mhz, now) + c.waits[i].ticks);
            const Picoseconds end = counter.WaitEnd(now, c.waits[i].ticks);
            // The waits after a wrong end start from another instant: only
            // the first one of a case says something.
            if (end != expected) {
                ADD_FAILURE() << "wait " << i << " ends at " << end << ", not " << expected;
                break;
            }
            if (end > now) now = end;
        }
    }
}

TEST(TimeStampCounter, ConvertsBothWays) {
    for (uint32_t mhz : {1u, 3u, 133u, 233u, 10'000u, 1'000'000u, 3'000'000u}) {
        const TimeStampCounter counter(mhz);
        for (Picoseconds t : {Picoseconds(0), Picoseconds(1), Picoseconds(7'519), Picoseconds(1'000'000),
                              Picoseconds(86'400) * 1'000'000'000'000, UINT64_MAX}) {
            EXPECT_EQ(counter.ClocksAt(t), ClocksAt(mhz, t)) << mhz << " MHz at " << t;
        }
        for (uint64_t clocks : {uint64_t(0), uint64_t(1), uint64_t(2330), uint64_t(1) << 40}) {
            EXPECT_EQ(counter.ClockStart(clocks), ClockStart(mhz, clocks)) << mhz << " MHz, " << clocks;
        }
    }
    EXPECT_EQ(TimeStampCounter(0).ClockStart(5), 5'000'000u) << "0 MHz counts as 1";
}

}  // namespace
}  // namespace romsmith::machine
