/*
 * Checks the layer between the program and the machine: moves and compares of physical memory, the
 * detection of processor and system features, and the microsecond waits with their calibration. An
 * emulated PC with a virtual clock stands underneath, so times can be compared to the picosecond.
 * Small forwarding machines are put between the two where a test has to see a call or replace an
 * answer. Calibration comes before the waits: it picks the time-stamp counter or a counted loop
 * and stores the rates that DelayMicroseconds uses; before it, waits fall back to whole
 * milliseconds.
 */
#include "platform/hardware_access.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/emulated_pc_fixture.h"
#include "support/forwarding_machine.h"

namespace romsmith {
namespace {

using dos_runtime::CpuClass;
using machine::EmulatedPc;
using machine::Profile;
using dos_runtime::VirtualClock;
using testing_pc::ForwardingMachine;
using testing_pc::MakePc;
using testing_pc::TraceCapture;

// --- Physical memory ---------------------------------------------------------

constexpr PhysAddr kSource(0x1001);  // deliberately not doubleword-aligned
// The remainders modulo 4 are 3 here and 1 for the source, so a copy cannot have both addresses
// aligned at once.
constexpr PhysAddr kDestination(0x2003);

class PhysicalMemory : public ::testing::Test {
protected:
    // The source holds 10h to 1Fh. The destination area is filled with EEh from 4 bytes before its
    // start to 11 bytes after it, which leaves untouched bytes on both sides of the longest move
    // of 9. EEh occurs neither in the source nor in the fill value 5Ah, so a stray write shows.
    void SetUp() override {
        for (uint32_t i = 0; i < 16; ++i) {
            hardware.WritePhysByte(kSource + i, uint8_t(0x10 + i));
            hardware.WritePhysByte(PhysAddr(kDestination.value + i - 4), 0xEE);
        }
    }
    std::vector<uint8_t> Bytes(PhysAddr at, int from, int to) {
        std::vector<uint8_t> bytes;
        // A negative index works through unsigned wrap-around: adding uint32_t(-1) gives the
        // address one below.
        for (int i = from; i < to; ++i) bytes.push_back(hardware.ReadPhysByte(PhysAddr(at.value + uint32_t(i))));
        return bytes;
    }
    // Destination bytes -1 .. count: the moved ones and one untouched on each side.
    std::vector<uint8_t> Expected(uint32_t count, const std::function<uint8_t(uint32_t)>& moved) {
        std::vector<uint8_t> bytes{0xEE};
        for (uint32_t i = 0; i < count; ++i) bytes.push_back(moved(i));
        bytes.push_back(0xEE);
        return bytes;
    }

    // The test framework makes a new fixture object for each test, so each one starts on a fresh
    // machine. The PC has to stand before the hardware layer, which is built from it.
    std::unique_ptr<EmulatedPc> pc = MakePc();
    HardwareAccess hardware{*pc};
};

enum class Move { Copy, CopyByteByByte, Fill };

struct MoveCase {
    Move move;
    uint32_t count;
};

// Each case on fresh memory: the moved bytes and one untouched on each side,
// for every remainder of a doubleword move.
class PhysicalMemoryMove : public PhysicalMemory, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PhysicalMemoryMove, WritesExactlyCountBytes) {
    const auto [move, count] = GetParam();
    switch (move) {
        case Move::Copy: hardware.CopyPhys(kSource, kDestination, count); break;
        case Move::CopyByteByByte: hardware.CopyPhysBytes(kSource, kDestination, count); break;
        case Move::Fill: hardware.FillPhys(kDestination, count, 0x5A); break;
    }
    // A copy of 5 bytes, for example, must give EE 10 11 12 13 14 EE, and a count of 0 must leave
    // the two EEh bytes side by side.
    EXPECT_EQ(Bytes(kDestination, -1, int(count) + 1),
              Expected(count, [move](uint32_t i) { return move == Move::Fill ? uint8_t(0x5A) : uint8_t(0x10 + i); }));
}

std::vector<MoveCase> MoveCases() {
    std::vector<MoveCase> cases;
    // As doublewords plus a rest, 4 is 1 + 0, 5 is 1 + 1, 7 is 1 + 3 and 9 is 2 + 1 bytes; counts
    // below 4 have no whole doubleword.
    for (uint32_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 9u}) cases.push_back({Move::Copy, count});
    for (uint32_t count : {0u, 1u, 3u, 5u}) cases.push_back({Move::CopyByteByByte, count});
    for (uint32_t count : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) cases.push_back({Move::Fill, count});
    return cases;
}

std::string MoveCaseName(const ::testing::TestParamInfo<MoveCase>& info) {
    // The names are indexed by the enum's value, so both lists must keep the same order. The count
    // is added because test names within a suite must be unique.
    const char* const names[] = {"Copy", "CopyByteByByte", "Fill"};
    return std::string(names[int(info.param.move)]) + "_" + std::to_string(info.param.count);
}

// The test framework finds this function through the argument's namespace and uses it in failure
// messages in place of a raw byte dump.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << int(c.move) << " of " << c.count << " bytes"; }

INSTANTIATE_TEST_SUITE_P(EveryRemainder, PhysicalMemoryMove, ::testing::ValuesIn(MoveCases()), MoveCaseName);

TEST_F(PhysicalMemory, ComparesExactlyCountBytes) {
    struct Case {
        uint32_t count;
        int differs_at;  // -1: the ranges are equal throughout
        bool equal;
    };
    // Where the differing position equals the count, the difference lies just past the range and
    // must not be seen; at count - 1 it is the last byte compared and must be. The first case has
    // length 0, which is equal whatever the memory holds.
    const Case cases[] = {
        {0, 0, true},  {1, -1, true}, {1, 0, false}, {1, 1, true},  {2, 1, false},
        {2, 2, true},  {3, 2, false}, {3, 3, true},  {4, 3, false}, {4, 4, true},
        {5, 4, false}, {5, 5, true},  {5, 0, false}, {9, 8, false}, {9, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " differs at " << c.differs_at);
        // Copying again removes the difference planted by the case before.
        hardware.CopyPhys(kSource, kDestination, 16);
        // 00h does not occur in the source pattern of 10h to 1Fh, so the byte is sure to differ.
        if (c.differs_at >= 0) hardware.WritePhysByte(kDestination + uint32_t(c.differs_at), 0x00);
        EXPECT_EQ(hardware.ComparePhys(kSource, kDestination, c.count), c.equal);
    }
}

TEST_F(PhysicalMemory, ReadsWordsLittleEndian) {
    hardware.WritePhysByte(PhysAddr(0x3001), 0x34);
    hardware.WritePhysByte(PhysAddr(0x3002), 0x12);
    EXPECT_EQ(hardware.ReadPhysWord(PhysAddr(0x3001)), 0x1234);
}

TEST(PhysicalMemoryFlat, MovesWholeChipImagesBetweenTheFlashWindowAndExtendedMemory) {
    // A 256 KB flash image with a pattern that differs in every doubleword.
    const std::string path = ::testing::TempDir() + "hardware_access_flash.bin";
    std::vector<uint8_t> image(256 * 1024);
    // i * 7 alone repeats after 256 bytes. The second term moves the pattern on by one at each
    // 512-byte step: bytes 0 and 256 are both 0, byte 512 is 1.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + (i >> 9));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    auto pc = MakePc([&](Profile& p) {
        p.flash.contents = path;
        p.dos.a20 = dos_runtime::A20State::On;  // the chip window has address bit 20 set
    });
    // Both the chip window and the buffer lie beyond the 64 KB limit, so the flat segment has to
    // be loaded before the first access.
    pc->LoadFlatDataSegment(true);
    HardwareAccess hardware(*pc);

    // The window ends at 4 GB: 100000000h less the chip's 40000h bytes is FFFC0000h.
    const PhysAddr chip(0xFFFC0000);
    const PhysAddr buffer(0x200000);
    hardware.CopyPhys(chip, buffer, uint32_t(image.size()));
    EXPECT_TRUE(hardware.ComparePhys(chip, buffer, uint32_t(image.size())));
    EXPECT_EQ(hardware.ReadPhysByte(buffer + 0x2A5FF), image[0x2A5FF]);
    // The last word of the address space, at FFFFFFFEh. Its upper byte comes from the last byte of
    // the image.
    EXPECT_EQ(hardware.ReadPhysWord(chip + 0x3FFFE), image[0x3FFFE] | image[0x3FFFF] << 8);

    // The complement differs from the original in all eight bits. With the changed byte at the
    // very end, a compare over the full size must fail and one that is a byte shorter must still
    // succeed.
    hardware.WritePhysByte(buffer + 0x3FFFF, uint8_t(~image[0x3FFFF]));
    EXPECT_FALSE(hardware.ComparePhys(chip, buffer, uint32_t(image.size())));
    EXPECT_TRUE(hardware.ComparePhys(chip, buffer, uint32_t(image.size()) - 1));
    EXPECT_EQ(pc->Faults().count, 0u) << pc->Faults().last;
}

// --- Machine facts -------------------------------------------------------------

TEST(MachineFacts, TimeStampCounterOnlyWhereCpuidReportsIt) {
    const std::pair<CpuClass, bool> cases[] = {
        {CpuClass::I286, false},
        {CpuClass::I386, false},
        {CpuClass::I486, false},
        {CpuClass::Pentium, true},
    };
    for (const auto& [cpu_class, expected] : cases) {
        SCOPED_TRACE(int(cpu_class));
        // The copy named cls is needed because a structured binding cannot be captured by a lambda
        // directly in C++17.
        auto pc = MakePc([cls = cpu_class](Profile& p) { p.cpu.cpu_class = cls; });
        HardwareAccess hardware(*pc);
        // Looking for CPUID means toggling the ID bit in the flags, so the flags are compared
        // before and after.
        const uint32_t flags = pc->ReadFlags();
        EXPECT_EQ(hardware.HasTimeStampCounter(), expected);
        EXPECT_EQ(pc->ReadFlags(), flags) << "the flags are restored";
        EXPECT_EQ(pc->Faults().count, 0u) << "no CPUID without the ID bit: " << pc->Faults().last;
    }
}

TEST(MachineFacts, ExpandedMemoryDriverIsTheEmmDevice) {
    for (bool ems : {false, true}) {
        auto pc = MakePc([&](Profile& p) { p.dos.ems = ems; });
        EXPECT_EQ(HardwareAccess(*pc).IsEmsDriverPresent(), ems);
    }
}

// A machine whose multiplex interrupt answers the Windows check with a
// chosen AL.
class WindowsAnswer : public ForwardingMachine {
public:
    WindowsAnswer(Machine& inner, uint8_t al) : ForwardingMachine(inner), al_(al) {}
    CpuRegs Interrupt(uint8_t vector, CpuRegs regs) override {
        // Interrupt 2Fh with AX = 1600h is the check for Windows in enhanced mode. Just AL is
        // replaced; the rest of EAX goes back as the caller passed it.
        if (vector == 0x2F && regs.ax() == 0x1600) {
            ++checks;
            regs.eax = (regs.eax & ~0xFFu) | al_;
            return regs;
        }
        return inner_.Interrupt(vector, regs);
    }
    int checks = 0;

private:
    uint8_t al_;
};

TEST(MachineFacts, WindowsRunsUnlessTheCheckAnswersZeroOr80h) {
    const std::pair<uint8_t, bool> cases[] = {
        {0x00, false}, {0x80, false}, {0x01, true}, {0x03, true}, {0x04, true}, {0xFF, true}, {0x7F, true},
    };
    auto pc = MakePc();
    for (const auto& [al, running] : cases) {
        SCOPED_TRACE(int(al));
        WindowsAnswer machine(*pc, al);
        EXPECT_EQ(HardwareAccess(machine).IsWindowsRunning(), running);
        // The answer has to come from a single call, not from repeated asking.
        EXPECT_EQ(machine.checks, 1);
    }
}

// --- Calibration and waits -------------------------------------------------------

struct CalibrationCase {
    const char* name;
    CpuClass cpu_class;
    uint32_t mhz;
    bool windows;
    bool ems;
    DelayKind expected;
};

// Windows and expanded memory outrank the counter: a Pentium with either of them gets the loop.
// The clock speed does not enter into the choice, as the slow machines show.
const CalibrationCase kCalibrationCases[] = {
    {"pentium", CpuClass::Pentium, 450, false, false, DelayKind::TscDelay},
    {"slow pentium", CpuClass::Pentium, 75, false, false, DelayKind::TscDelay},
    {"windows, even with a TSC", CpuClass::Pentium, 450, true, false, DelayKind::LoopDelay},
    {"expanded memory, even with a TSC", CpuClass::Pentium, 450, false, true, DelayKind::LoopDelay},
    {"486 without a TSC", CpuClass::I486, 100, false, false, DelayKind::LoopDelay},
    {"slow 486", CpuClass::I486, 25, false, false, DelayKind::LoopDelay},
};

// A machine of one case, calibrated.
class Calibrated : public ::testing::TestWithParam<CalibrationCase> {
protected:
    void SetUp() override { hardware.CalibrateDelay(); }

    // This reference must stay the first member: the profile change passed to MakePc below reads
    // it while the PC is being built.
    const CalibrationCase& c = GetParam();
    std::unique_ptr<EmulatedPc> pc = MakePc([this](Profile& p) {
        p.cpu.cpu_class = c.cpu_class;
        p.cpu.mhz = c.mhz;
        p.dos.windows = c.windows;
        p.dos.ems = c.ems;
    });
    HardwareAccess hardware{*pc};
};

TEST_P(Calibrated, ChoosesTheDelayByWindowsEmsAndTheTimeStampCounter) {
    const DelayCalibration& calibration = hardware.Calibration();
    EXPECT_EQ(calibration.Kind, std::optional<DelayKind>(c.expected));
    if (c.expected == DelayKind::TscDelay) {
        // 450 MHz over 100 ms is 45,000,000 ticks, and 450 for one microsecond.
        EXPECT_EQ(calibration.TscTicksPer100ms, c.mhz * 100'000);
        EXPECT_EQ(calibration.TscTicksPerMicrosecond, c.mhz);
    } else {
        // One loop iteration per clock on the emulated processor.
        EXPECT_EQ(calibration.LoopsPerMicrosecond, c.mhz);
    }
    EXPECT_TRUE(pc->InterruptsEnabled());
    EXPECT_EQ(pc->Faults().count, 0u) << pc->Faults().last;
}

TEST_P(Calibrated, EveryWaitTheCallersUseLastsAtLeastItsTime) {
    for (uint32_t us : {1u, 6u, 10u, 50u, 100u, 250u, 300u, 1000u, 5000u, 10000u}) {
        SCOPED_TRACE(us);
        const VirtualClock::Picoseconds before = pc->Clock().Now();
        hardware.DelayMicroseconds(us);
        const VirtualClock::Picoseconds waited = pc->Clock().Now() - before;
        // For 1 us the upper bound leaves 10 ns, less than one 40 ns clock at 25 MHz. A single
        // extra loop iteration per wait would therefore fail the slow 486.
        EXPECT_GE(waited, us * VirtualClock::kPerMicrosecond);
        // The calibration is exact on the emulated machine: within 1 %.
        EXPECT_LE(waited, us * VirtualClock::kPerMicrosecond * 101 / 100);
    }
    EXPECT_TRUE(pc->InterruptsEnabled());
}

TEST_P(Calibrated, TenMicrosecondsAdvanceTheMachineByTenMicroseconds) {
    const VirtualClock::Picoseconds before = pc->Clock().Now();
    hardware.DelayMicroseconds(10);
    // Exact here, not within bounds: 10 us is a whole number of clocks at the speeds of the table.
    // At 75 MHz it is 750 clocks, although one clock, 13333.3 ps, is no whole number of
    // picoseconds.
    EXPECT_EQ(pc->Clock().Now() - before, 10 * VirtualClock::kPerMicrosecond);
}

void PrintTo(const CalibrationCase& c, std::ostream* out) { *out << c.name; }

std::string CalibrationCaseName(const ::testing::TestParamInfo<CalibrationCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        // Test names may hold just letters, digits and underscores, so "slow 486" becomes
        // "slow_486". The cast matters because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Machines, Calibrated, ::testing::ValuesIn(kCalibrationCases), CalibrationCaseName);

TEST(DelayMicroseconds, ZeroReturnsAtOnceWithTheTimeStampCounter) {
    auto pc = MakePc();
    HardwareAccess hardware(*pc);
    hardware.CalibrateDelay();
    ASSERT_EQ(hardware.Calibration().Kind, DelayKind::TscDelay);
    const VirtualClock::Picoseconds before = pc->Clock().Now();
    hardware.DelayMicroseconds(0);
    EXPECT_EQ(pc->Clock().Now(), before);
}

TEST(DelayMicroseconds, BeforeCalibrationWaitsWholeMillisecondsRoundedUp) {
    auto pc = MakePc();
    HardwareAccess hardware(*pc);
    TraceCapture trace(*pc);
    const VirtualClock::Picoseconds before = pc->Clock().Now();
    hardware.DelayMicroseconds(1001);
    // 1001 us must not be cut down to 1 ms, so the wait is rounded up to 2 ms. The empty port
    // trace shows that it does not quietly calibrate with the timer first.
    EXPECT_EQ(pc->Clock().Now() - before, 2 * VirtualClock::kPerMillisecond);
    EXPECT_TRUE(trace.PortLines().empty());
}

// Records the interrupt flag whenever a busy wait runs.
class WaitObserver : public ForwardingMachine {
public:
    using ForwardingMachine::ForwardingMachine;
    void RunDelayLoop(uint32_t iterations) override {
        // The flag is read before the call is passed on, so it shows the state in which the wait
        // begins. The other two methods do the same with lists of their own, which keeps the kinds
        // of wait apart.
        loop_interrupts.push_back(inner_.InterruptsEnabled());
        loop_iterations.push_back(iterations);
        inner_.RunDelayLoop(iterations);
    }
    void SpinUntilTimeStamp(uint64_t target) override {
        spin_interrupts.push_back(inner_.InterruptsEnabled());
        inner_.SpinUntilTimeStamp(target);
    }
    void WaitMilliseconds(uint16_t milliseconds) override {
        millisecond_interrupts.push_back(inner_.InterruptsEnabled());
        inner_.WaitMilliseconds(milliseconds);
    }
    std::vector<bool> loop_interrupts, spin_interrupts, millisecond_interrupts;
    std::vector<uint32_t> loop_iterations;
};

TEST(DelayMicroseconds, LoopDelayRunsWithInterruptsOffAndRestoresTheFlag) {
    auto pc = MakePc([](Profile& p) { p.cpu.cpu_class = CpuClass::I486; });
    WaitObserver machine(*pc);
    HardwareAccess hardware(machine);
    hardware.CalibrateDelay();
    ASSERT_EQ(hardware.Calibration().Kind, DelayKind::LoopDelay);
    // Calibration ran the loop itself to measure its speed, so those entries are dropped first.
    machine.loop_interrupts.clear();
    machine.loop_iterations.clear();

    hardware.DelayMicroseconds(10);
    // The middle wait starts with interrupts already off. A wait that ended by simply switching
    // them on would pass the first and third calls and fail here.
    pc->DisableInterrupts();
    hardware.DelayMicroseconds(10);
    EXPECT_FALSE(pc->InterruptsEnabled()) << "a wait does not switch interrupts on";
    pc->EnableInterrupts();
    hardware.DelayMicroseconds(10);
    EXPECT_TRUE(pc->InterruptsEnabled());

    EXPECT_EQ(machine.loop_interrupts, (std::vector<bool>{false, false, false}));
    // The whole wait is one run of the loop, 10 times the iterations of a microsecond, and not ten
    // short runs whose call overhead would add up.
    const uint32_t n = 10u * hardware.Calibration().LoopsPerMicrosecond;
    EXPECT_EQ(machine.loop_iterations, (std::vector<uint32_t>{n, n, n}));
}

TEST(DelayMicroseconds, TscDelayLeavesInterruptsAsTheyAre) {
    auto pc = MakePc();
    WaitObserver machine(*pc);
    HardwareAccess hardware(machine);
    hardware.CalibrateDelay();
    ASSERT_EQ(hardware.Calibration().Kind, DelayKind::TscDelay);
    hardware.DelayMicroseconds(10);
    pc->DisableInterrupts();
    hardware.DelayMicroseconds(10);
    // The flag is as the caller left it in both waits. Two entries also mean that the calibration
    // did not use this kind of wait.
    EXPECT_EQ(machine.spin_interrupts, (std::vector<bool>{true, false}));
}

TEST(DelayMicroseconds, LongLoopWaitsDoNotWrapIntoShortOnes) {
    auto pc = MakePc([](Profile& p) {
        p.cpu.cpu_class = CpuClass::I486;
        p.cpu.mhz = 100;
    });
    HardwareAccess hardware(*pc);
    hardware.CalibrateDelay();
    ASSERT_EQ(hardware.Calibration().LoopsPerMicrosecond, 100);
    // 50 000 000 us x 100 loops does not fit in 32 bits.
    const VirtualClock::Picoseconds before = pc->Clock().Now();
    // The product is 5,000,000,000 iterations. Cut to 32 bits it would be 705,032,704, a wait of
    // about 7 seconds in place of 50.
    hardware.DelayMicroseconds(50'000'000);
    EXPECT_GE(pc->Clock().Now() - before, 50'000'000ull * VirtualClock::kPerMicrosecond);
}

TEST(MeasureTscRate, CountsTicksOver100msWithInterruptsOff) {
    auto pc = MakePc([](Profile& p) { p.cpu.mhz = 233; });
    WaitObserver machine(*pc);
    HardwareAccess hardware(machine);
    hardware.MeasureTscRate();
    // 233,000,000 clocks a second over a tenth of a second.
    EXPECT_EQ(hardware.Calibration().TscTicksPer100ms, 23'300'000u);
    // One wait, with interrupts off: a handler running between the two counter readings would
    // stretch the interval and make the processor seem faster than it is.
    EXPECT_EQ(machine.millisecond_interrupts, std::vector<bool>{false});
    EXPECT_TRUE(pc->InterruptsEnabled());
}

// --- The loop-speed measurement -----------------------------------------------------

TEST(MeasureLoopSpeed, TimesTheLoopWithTimerChannel2) {
    auto pc = MakePc([](Profile& p) {
        p.cpu.cpu_class = CpuClass::I486;
        p.cpu.mhz = 66;
    });
    WaitObserver machine(*pc);
    HardwareAccess hardware(machine);
    // Bit 0 of port 61h is the gate of timer channel 2 and bit 1 the speaker data. F2h has them
    // the wrong way round for the measurement, so both must change. The write stands before the
    // trace begins and so does not appear in it.
    pc->Out8(Port(0x61), 0xF2);  // speaker data on, gate off, other bits set
    TraceCapture trace(*pc);
    const uint16_t ticks = hardware.MeasureLoopSpeed();

    // 262144 iterations at 66 MHz take 3971.9 us: 4739 ticks of 1.193182 MHz.
    EXPECT_NEAR(ticks, 4739, 1);
    EXPECT_EQ(machine.loop_iterations, std::vector<uint32_t>{0x40000});
    EXPECT_EQ(machine.loop_interrupts, std::vector<bool>{false});
    EXPECT_TRUE(pc->InterruptsEnabled());

    std::vector<std::string> ports = trace.PortLines();
    ASSERT_EQ(ports.size(), 10u);
    EXPECT_EQ(ports[0].substr(0, 9), "IN8 0061 ");
    const auto before = unsigned(std::stoul(ports[0].substr(9), nullptr, 16));
    char gate_on[16];
    // The speaker is silenced, the gate opened and the other bits kept: a reading of F2h leads to
    // a write of F1h. The expected value is built from the reading in the trace, as some bits of
    // this port are status bits.
    std::snprintf(gate_on, sizeof gate_on, "%02X", (before & ~3u) | 1u);
    EXPECT_EQ(ports[1], std::string("OUT8 0061 ") + gate_on);
    // B4h selects channel 2, low byte then high byte, mode 2 and binary counting. The two zero
    // bytes after it load a count of 0, which the timer takes as 65536.
    EXPECT_EQ(ports[2], "OUT8 0043 B4");
    EXPECT_EQ(ports[3], "OUT8 0042 00");
    EXPECT_EQ(ports[4], "OUT8 0042 00");
    // 80h latches the count of channel 2, so the two reads that follow give the halves of one and
    // the same value while the timer runs on.
    EXPECT_EQ(ports[5], "OUT8 0043 80");
    EXPECT_EQ(ports[6].substr(0, 9), "IN8 0042 ");
    EXPECT_EQ(ports[7].substr(0, 9), "IN8 0042 ");
    EXPECT_EQ(ports[8].substr(0, 9), "IN8 0061 ");
    const auto after = unsigned(std::stoul(ports[8].substr(9), nullptr, 16));
    char gate_off[16];
    // The port is read again at the end, then both bits are cleared, which leaves gate and speaker
    // off whatever they were before.
    std::snprintf(gate_off, sizeof gate_off, "%02X", after & ~3u);
    EXPECT_EQ(ports[9], std::string("OUT8 0061 ") + gate_off);
}

// A timer channel 2 whose latched count reads a fixed value.
class FrozenTimer : public ForwardingMachine {
public:
    FrozenTimer(Machine& inner, uint16_t count) : ForwardingMachine(inner), count_(count) {}
    uint8_t In8(Port port) override {
        if (port.value != 0x42) return inner_.In8(port);
        // The timer gives the low byte first, so FFFCh reads as FCh and then FFh. The reads must
        // come in pairs, or the halves are swapped from then on.
        const uint8_t byte = low_next_ ? uint8_t(count_) : uint8_t(count_ >> 8);
        low_next_ = !low_next_;
        return byte;
    }

private:
    uint16_t count_;
    bool low_next_ = true;
};

TEST(MeasureLoopSpeed, ElapsedTicksWrapAt65536AndZeroBecomesOne) {
    // The timer counts down from 65536, so the elapsed ticks are 0 minus the latched count in 16
    // bits: FF00h gives 100h, and 0001h gives FFFFh.
    const std::pair<uint16_t, uint16_t> cases[] = {
        {0x0000, 1},  // 65536 ticks, or none: never 0, so the division cannot fail
        {0xFFFF, 1},
        {0xFF00, 0x100},
        {0x0001, 0xFFFF},
    };
    auto pc = MakePc([](Profile& p) { p.cpu.cpu_class = CpuClass::I486; });
    for (const auto& [latched, elapsed] : cases) {
        SCOPED_TRACE(latched);
        FrozenTimer machine(*pc, latched);
        EXPECT_EQ(HardwareAccess(machine).MeasureLoopSpeed(), elapsed);
    }
}

TEST(CalibrateDelay, LoopTooFastToTimeSaturatesInsteadOfWrapping) {
    // The rate is 262144 iterations times 1.193182 ticks per microsecond, divided by the elapsed
    // ticks. FFFBh means 5 ticks, and 312785 / 5 is 62557. Above 65535 the result stays at FFFFh;
    // wrapped, it would be far too small and make the waits too short.
    const std::pair<uint16_t, uint16_t> cases[] = {
        {0xFFFF, 0xFFFF},  // 1 tick: 312785 does not fit in 16 bits
        {0xFFFC, 0xFFFF},  // 4 ticks: 78196 does not either
        {0xFFFB, 62557},   // 5 ticks: fits
    };
    for (const auto& [latched, loops] : cases) {
        SCOPED_TRACE(latched);
        auto pc = MakePc([](Profile& p) { p.cpu.cpu_class = CpuClass::I486; });
        FrozenTimer machine(*pc, latched);
        HardwareAccess hardware(machine);
        hardware.CalibrateDelay();
        EXPECT_EQ(hardware.Calibration().LoopsPerMicrosecond, loops);
    }
}

// A time-stamp counter running at 1/1000 of the processor clock.
class SlowCounter : public ForwardingMachine {
public:
    using ForwardingMachine::ForwardingMachine;
    // At 200 MHz this counter gains 0.2 ticks per microsecond, less than a whole tick.
    uint64_t ReadTimeStampCounter() override { return inner_.ReadTimeStampCounter() / 1000; }
};

TEST(CalibrateDelay, CounterSlowerThanOneMegahertzFallsBackToTheLoop) {
    auto pc = MakePc([](Profile& p) { p.cpu.mhz = 200; });
    SlowCounter machine(*pc);
    HardwareAccess hardware(machine);
    hardware.CalibrateDelay();
    // 20,000 ticks in 100 ms divided by 100,000 us gives 0 in whole numbers. Waits based on that
    // rate would end at once, so the loop is chosen even though the processor reports a counter.
    EXPECT_EQ(hardware.Calibration().TscTicksPer100ms, 20'000u);
    EXPECT_EQ(hardware.Calibration().Kind, DelayKind::LoopDelay);
    EXPECT_EQ(hardware.Calibration().LoopsPerMicrosecond, 200);
}

}  // namespace
}  // namespace romsmith
