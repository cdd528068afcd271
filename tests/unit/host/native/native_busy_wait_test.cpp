/*
 * Checks that busy waits and hardware delays never end early. A scripted clock first shows at
 * which reading spinning stops; the later tests time real waits with steady_clock, directly and
 * then through HardwareAccess on a fake machine. Real time is held only to lower bounds, because
 * preemption can stretch a wait without limit.
 */
#include "host/native/busy_wait.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hardware_access.h"
#include "support/native_fakes.h"

namespace romsmith::host {
namespace {

using std::chrono::steady_clock;

// A clock that moves in uneven steps, as a preempted process sees it, and
// keeps every reading it gave.
std::vector<uint64_t> g_readings;
uint64_t FakeClock() {
    // The first readings are 0, 1, 2, 702, 703, 704, 1404: the jump comes whenever the count so
    // far is a multiple of three.
    const uint64_t now = g_readings.empty() ? 0 : g_readings.back() + (g_readings.size() % 3 == 0 ? 700 : 1);
    g_readings.push_back(now);
    return now;
}

TEST(NativeBusyWait, ReturnsOnlyOnceTheDeadlineIsReached) {
    for (uint64_t deadline : {0ull, 1ull, 5ull, 1000ull, 1001ull, 12345ull}) {
        g_readings.clear();
        SpinUntil(deadline, FakeClock);
        ASSERT_FALSE(g_readings.empty());
        EXPECT_GE(g_readings.back(), deadline);
        // The readings before the last must all fall short, so spinning stops at the first one
        // that reaches the deadline: 1000 ends at 1404, and 0 after a single reading.
        for (size_t i = 0; i + 1 < g_readings.size(); ++i) EXPECT_LT(g_readings[i], deadline) << deadline;
    }
    g_readings.clear();
    SpinFor(2000, FakeClock);
    EXPECT_GE(g_readings.back() - g_readings.front(), 2000u);
}

TEST(NativeBusyWait, RealWaitsAreNeverShort) {
    for (uint64_t ns : {0ull, 1'000ull, 50'000ull, 2'000'000ull}) {
        const auto start = steady_clock::now();
        SpinFor(ns);
        EXPECT_GE(uint64_t(std::chrono::nanoseconds(steady_clock::now() - start).count()), ns);
    }
}

TEST(NativeBusyWait, TheProgramsDelaysOnTheNativeMachineAreNeverShort) {
    testing::FakeMachine fake = testing::MakeFakeMachine();
    ASSERT_TRUE(fake.created.ok()) << fake.created.message();
    HardwareAccess hardware(**fake.created);
    hardware.CalibrateDelay();
    // Pins the path under test: with another delay kind the waits below would say nothing about
    // the counter.
    ASSERT_EQ(hardware.Calibration().Kind, DelayKind::TscDelay);
    // The counter runs at 1 GHz: at least 1000 ticks per microsecond.
    EXPECT_GE(hardware.Calibration().TscTicksPerMicrosecond, 1000u);

    for (uint32_t us : {1u, 10u, 250u, 1000u, 10'000u}) {
        const auto start = steady_clock::now();
        hardware.DelayMicroseconds(us);
        EXPECT_GE(std::chrono::nanoseconds(steady_clock::now() - start).count(), int64_t(us) * 1000) << us;
    }
    const auto start = steady_clock::now();
    hardware.DelayMilliseconds(3);
    EXPECT_GE(std::chrono::nanoseconds(steady_clock::now() - start).count(), 3'000'000);
    // The calibration loop, were it chosen, waits in real time too.
    const auto loop_start = steady_clock::now();
    (*fake.created)->RunDelayLoop(200'000);
    EXPECT_GE(std::chrono::nanoseconds(steady_clock::now() - loop_start).count(), 200'000);
}

}  // namespace
}  // namespace romsmith::host
