/*
 * Programs the timer and speaker through ports 42h, 43h and 61h as software would, and moves the
 * virtual clock to see the results. Since time passes by simulation and not by the host's speed,
 * the tests demand exact counts and durations. Channel 2 serves both halves: its count is read
 * through LatchChannel2 for calibration and gate tests, and its output drives the tones. A gate or
 * a control word has to be set before the count it governs is loaded.
 */
#include "machine/pit_speaker.h"

#include <gtest/gtest.h>

#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;

constexpr Picoseconds kUs = dos_runtime::VirtualClock::kPerMicrosecond;

uint16_t LatchChannel2(EmulatedPc& pc) {
    // Channel 2 with access bits 00 freezes the count without changing the mode.
    pc.Out8(Port(0x43), 0x80);
    // Low byte first, in a statement of its own, because the operands of | have no fixed order.
    // Both bytes must be read, or the latch stays pending.
    const uint8_t low = pc.In8(Port(0x42));
    return uint16_t(low | pc.In8(Port(0x42)) << 8);
}

// The timer calibration of the delay loop, port by port as the program
// does it: gate on, mode 2 with both bytes, count from 65 536 while the
// loop runs, latch, read, gate off.
uint16_t MeasureLoopSpeed(EmulatedPc& pc) {
    // Gate on, speaker data off: the channel counts without a sound.
    pc.Out8(Port(0x61), uint8_t((pc.In8(Port(0x61)) & ~3) | 1));
    pc.Out8(Port(0x43), 0xB4);
    pc.Out8(Port(0x42), 0x00);
    const uint32_t counter = 0x40000;
    pc.DisableInterrupts();
    // This high byte completes the count of 0, meaning 65 536, and starts it; interrupts are
    // already off so that nothing but the loop is timed.
    pc.Out8(Port(0x42), 0x00);
    pc.RunDelayLoop(counter);
    const uint16_t latched = LatchChannel2(pc);
    pc.EnableInterrupts();
    pc.Out8(Port(0x61), uint8_t(pc.In8(Port(0x61)) & ~3));
    // At 450 MHz the latch reads 64841, giving 695. The modulo turns a latched 0, a count that has
    // not moved, into 0 and not 65 536.
    const uint16_t elapsed = uint16_t((65536 - latched) % 65536);
    // Never 0, because the caller divides by it.
    return elapsed == 0 ? 1 : elapsed;
}

struct CalibrationCase {
    uint32_t mhz;
    // Timer clocks during 262144 passes at one pass per processor cycle: at 100 MHz 2621.44 us x
    // 1.193182 = 3127.8, cut to 3127.
    uint16_t ticks;
};

class Calibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, LoopAndTimeStampWaitsOfTenMicrosecondsTakeTenMicroseconds) {
    Profile profile = MemoryProfile();
    profile.cpu.mhz = GetParam().mhz;
    auto pc = MakePc(profile);

    const uint16_t ticks = MeasureLoopSpeed(*pc);
    EXPECT_EQ(ticks, GetParam().ticks);
    // 312785 is 262144 passes x 1.193182 clocks per microsecond; 312785 / 695 = 450.05, cut to
    // 450.
    const uint16_t loops_per_us = uint16_t(312785u / ticks);
    EXPECT_EQ(loops_per_us, GetParam().mhz);

    Picoseconds before = pc->Clock().Now();
    pc->RunDelayLoop(10 * loops_per_us);
    // Exact even at 33 MHz, where a cycle is not a whole number of picoseconds: 330 passes rounded
    // one by one would fall short of 10 us.
    EXPECT_EQ(pc->Clock().Now() - before, 10 * kUs) << "LoopDelay";

    const uint64_t t0 = pc->ReadTimeStampCounter();
    pc->WaitMilliseconds(100);
    const uint32_t per_100ms = uint32_t(pc->ReadTimeStampCounter() - t0);
    // 100 ms is 100000 us: 45000000 cycles at 450 MHz give 450.
    const uint32_t per_us = per_100ms / 100000;
    EXPECT_EQ(per_us, GetParam().mhz);

    before = pc->Clock().Now();
    pc->SpinUntilTimeStamp(pc->ReadTimeStampCounter() + uint64_t(10) * per_us);
    EXPECT_EQ(pc->Clock().Now() - before, 10 * kUs) << "TscDelay";

    before = pc->Clock().Now();
    pc->SpinUntilTimeStamp(pc->ReadTimeStampCounter());
    EXPECT_EQ(pc->Clock().Now(), before) << "a wait of 0 returns at once";
}

INSTANTIATE_TEST_SUITE_P(Processors, Calibration,
                         ::testing::Values(CalibrationCase{450, 695}, CalibrationCase{33, 9478},
                                           CalibrationCase{200, 1563}, CalibrationCase{100, 3127}),
                         [](const auto& instance) { return std::to_string(instance.param.mhz) + "MHz"; });

TEST(Pit, CountFollowsVirtualTimeAndTheGate) {
    auto pc = MakePc();
    pc->Out8(Port(0x61), 0x01);
    pc->Out8(Port(0x43), 0xB4);  // channel 2, both bytes, mode 2
    pc->Out8(Port(0x42), 0xE8);
    pc->Out8(Port(0x42), 0x03);  // 1000: counting starts here
    EXPECT_EQ(LatchChannel2(*pc), 1000);
    pc->Clock().Advance(100 * kUs);  // 119.3 input clocks
    EXPECT_EQ(LatchChannel2(*pc), 1000 - 119);
    pc->Clock().Advance(1000 * kUs);  // past one period of 838 us
    // 1100 us in total is 1312 clocks; mode 2 has reloaded once, so 1000 - 312 = 688 is left.
    EXPECT_EQ(LatchChannel2(*pc), 1000 - (1312 % 1000));

    pc->Out8(Port(0x61), 0x00);  // gate low: the count stops
    const uint16_t held = LatchChannel2(*pc);
    pc->Clock().Advance(500 * kUs);
    EXPECT_EQ(LatchChannel2(*pc), held);
    pc->Out8(Port(0x61), 0x01);  // gate high again: mode 2 reloads
    // The 500 us with the gate low leave no trace, and the count restarts in full instead of going
    // on from the held value.
    EXPECT_EQ(LatchChannel2(*pc), 1000);
}

TEST(Pit, LatchHoldsTheValueUntilBothBytesAreRead) {
    auto pc = MakePc();
    pc->Out8(Port(0x61), 0x01);
    pc->Out8(Port(0x43), 0xB4);
    pc->Out8(Port(0x42), 0x00);
    pc->Out8(Port(0x42), 0x00);
    pc->Clock().Advance(1000 * kUs);
    pc->Out8(Port(0x43), 0x80);
    const uint8_t low = pc->In8(Port(0x42));
    pc->Clock().Advance(1000 * kUs);
    pc->Out8(Port(0x43), 0x80);  // ignored: a latch is pending
    // The first latch took FB57h. Had the second one replaced it, this would be F6h, from F6AEh.
    const uint8_t high = pc->In8(Port(0x42));
    EXPECT_EQ(uint16_t(low | high << 8), uint16_t(65536 - 1193));
    // With both bytes read the latch is free again, and the count turns out to have run on
    // meanwhile.
    EXPECT_EQ(LatchChannel2(*pc), uint16_t(65536 - 2386));
}

TEST(Pit, ModeZeroRaisesOutputAtTerminalCountAndReadBackReportsIt) {
    auto pc = MakePc();
    pc->Out8(Port(0x61), 0x01);
    pc->Out8(Port(0x43), 0xB0);  // channel 2, both bytes, mode 0
    pc->Out8(Port(0x42), 100);
    pc->Out8(Port(0x42), 0);
    // Bit 5 of port 61h shows the output of channel 2.
    EXPECT_EQ(pc->In8(Port(0x61)) & 0x20, 0);
    pc->Out8(Port(0x43), 0xE8);  // read-back: status of channel 2 only
    EXPECT_EQ(pc->In8(Port(0x42)), 0x30) << "output low, count loaded, both bytes, mode 0";
    pc->Clock().Advance(84 * kUs);  // 100.2 clocks
    EXPECT_EQ(pc->In8(Port(0x61)) & 0x20, 0x20);
    pc->Out8(Port(0x43), 0xE8);
    // The same status as before plus bit 7, the output, now high.
    EXPECT_EQ(pc->In8(Port(0x42)), 0xB0);
}

TEST(Pit, RefreshBitTogglesWithTime) {
    auto pc = MakePc();
    const uint8_t first = pc->In8(Port(0x61)) & 0x10;
    // Slightly more than a period, so a toggle is passed wherever in the period the first read
    // fell.
    pc->Clock().Advance(15 * kUs + kUs / 10);  // one refresh period, 15.09 us
    EXPECT_NE(pc->In8(Port(0x61)) & 0x10, first);
}

TEST(Speaker, RecordsEachToneAndTellsTheListener) {
    auto pc = MakePc();
    std::vector<SpeakerEvent> events;
    pc->SetSpeakerListener([&](const SpeakerEvent& e) { events.push_back(e); });

    pc->Out8(Port(0x43), 0xB6);  // channel 2, square wave
    pc->Out8(Port(0x42), 0xA9);
    pc->Out8(Port(0x42), 0x04);  // 1193: 1000 Hz
    // Taken before the gate opens; the first tone must start at this very time.
    const Picoseconds start = pc->Clock().Now();
    pc->Out8(Port(0x61), uint8_t(pc->In8(Port(0x61)) | 3));
    pc->WaitMilliseconds(100);
    // The control word alone ends the first tone. The new count 0952h is 2386, and 1193182 / 2386
    // gives 500 Hz.
    pc->Out8(Port(0x43), 0xB6);  // a new note while sounding: 500 Hz
    pc->Out8(Port(0x42), 0x52);
    pc->Out8(Port(0x42), 0x09);
    pc->WaitMilliseconds(50);
    pc->Out8(Port(0x61), uint8_t(pc->In8(Port(0x61)) & ~3));
    // Silence after the gate closes must not lengthen the second tone.
    pc->WaitMilliseconds(50);

    const Picoseconds ms = dos_runtime::VirtualClock::kPerMillisecond;
    const std::vector<Tone> tones = pc->Tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0], (Tone{1000, start, 100 * ms}));
    EXPECT_EQ(tones[1], (Tone{500, start + 100 * ms, 50 * ms}));
    ASSERT_EQ(events.size(), 4u) << "on, off at the control word, on, off";
    EXPECT_TRUE(events[0].on);
    EXPECT_EQ(events[0].frequency_hz, 1000u);
    EXPECT_FALSE(events.back().on);
}

// Each bit of port 61h is tried alone: without data the running timer is not heard, and without
// the gate there is no square wave to pass on.
TEST(Speaker, SilentWithoutTheDataBitOrTheGate) {
    auto pc = MakePc();
    pc->Out8(Port(0x43), 0xB6);
    pc->Out8(Port(0x42), 0xA9);
    pc->Out8(Port(0x42), 0x04);
    pc->Out8(Port(0x61), 0x01);  // gate only: the calibration's setting
    pc->WaitMilliseconds(10);
    pc->Out8(Port(0x61), 0x02);  // data only
    pc->WaitMilliseconds(10);
    EXPECT_TRUE(pc->Tones().empty());
}

}  // namespace
}  // namespace romsmith::machine
