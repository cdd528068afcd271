#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/emulated_pc_fixture.h"

namespace romsmith {
namespace {

using machine::Tone;
using dos_runtime::VirtualClock;
using testing_pc::MakePc;
using testing_pc::TraceCapture;

TEST(Speaker, BeepSoundsTheToneForItsDurationThenStops) {
    struct Case {
        uint16_t frequency, duration;
        uint32_t heard_hz;  // what timer channel 2 makes of 1193182 div frequency
    };
    const Case cases[] = {
        {500, 100, 1193182 / 2386},
        {1000, 100, 1193182 / 1193},
        {1500, 100, 1193182 / 795},
        {1000, 500, 1193182 / 1193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        auto pc = MakePc();
        HardwareAccess hardware(*pc);
        Speaker speaker(hardware);
        const VirtualClock::Picoseconds start = pc->Clock().Now();
        speaker.Beep(c.frequency, c.duration);
        const std::vector<Tone> tones = pc->Tones();
        EXPECT_EQ(tones.size(), 1u);
        if (tones.empty()) continue;
        EXPECT_NEAR(tones[0].frequency_hz, c.heard_hz, 1);
        EXPECT_EQ(tones[0].start, start);
        EXPECT_EQ(tones[0].duration, c.duration * VirtualClock::kPerMillisecond);
        EXPECT_EQ(pc->In8(Port(0x61)) & 0x03, 0) << "speaker off afterwards";
    }
}

TEST(Speaker, ThreeRisingBeepsAreThreeTones) {
    auto pc = MakePc();
    HardwareAccess hardware(*pc);
    Speaker speaker(hardware);
    for (uint16_t f : std::initializer_list<uint16_t>{500, 1000, 1500}) speaker.Beep(f, 100);
    const std::vector<Tone> tones = pc->Tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_LT(tones[0].frequency_hz, tones[1].frequency_hz);
    EXPECT_LT(tones[1].frequency_hz, tones[2].frequency_hz);
}

TEST(Speaker, ProgramsChannel2InSquareWaveModeAndKeepsTheOtherPort61Bits) {
    auto pc = MakePc();
    HardwareAccess hardware(*pc);
    Speaker speaker(hardware);
    pc->Out8(Port(0x61), 0x0C);  // parity and channel checks disabled
    TraceCapture trace(*pc);
    speaker.SpeakerOn(1000);
    // 1000 Hz gives 1193 = 0x04A9, sent low byte first after the control word. The prefix leaves
    // the port 61h writes out of the comparison.
    EXPECT_EQ(trace.LinesStartingWith("OUT8 004"),
              (std::vector<std::string>{"OUT8 0043 B6", "OUT8 0042 A9", "OUT8 0042 04"}));
    EXPECT_EQ(pc->In8(Port(0x61)) & 0x0F, 0x0F);
    speaker.SpeakerOff();
    EXPECT_EQ(pc->In8(Port(0x61)) & 0x0F, 0x0C);
}

TEST(Speaker, ContinuousToneLastsUntilSwitchedOff) {
    auto pc = MakePc();
    HardwareAccess hardware(*pc);
    Speaker speaker(hardware);
    speaker.SpeakerOn(800);
    hardware.DelayMilliseconds(2000);
    // A second delay must lengthen the same tone, not start another.
    hardware.DelayMilliseconds(3000);
    speaker.SpeakerOff();
    const std::vector<Tone> tones = pc->Tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].duration, 5000 * VirtualClock::kPerMillisecond);
}

TEST(Speaker, DivisorStaysWithinTheCounter) {
    // The counter has 16 bits: 19 Hz still fits with 62799, while 18 Hz would need 66287 and is
    // held at 0xFFFF.
    const std::pair<uint16_t, uint16_t> cases[] = {
        {1000, 1193}, {19, 62799}, {18, 0xFFFF}, {1, 0xFFFF}, {0xFFFF, 18},
    };
    for (const auto& [frequency, divisor] : cases) {
        EXPECT_EQ(Speaker::TimerDivisor(frequency), divisor) << frequency;
    }
}

TEST(Speaker, FrequencyZeroIsSilenceForTheDuration) {
    auto pc = MakePc();
    HardwareAccess hardware(*pc);
    Speaker speaker(hardware);
    const VirtualClock::Picoseconds start = pc->Clock().Now();
    speaker.Beep(0, 100);
    EXPECT_TRUE(pc->Tones().empty());
    // No tone is recorded, yet the time must pass, so a pause in a tune keeps its length.
    EXPECT_EQ(pc->Clock().Now() - start, 100 * VirtualClock::kPerMillisecond);
}

}  // namespace
}  // namespace romsmith
