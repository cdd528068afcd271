#include "platform/hardware_access.h"

#include <algorithm>
#include <limits>

namespace romsmith {
namespace {

constexpr Port kSystemControlB{0x61};  // timer 2 gate (bit 0), speaker data (bit 1)
constexpr Port kTimer2Data{0x42};
constexpr Port kTimerCommand{0x43};
constexpr uint8_t kTimer2GateAndSpeaker = 0x03;
constexpr uint8_t kTimer2Gate = 0x01;
constexpr uint8_t kTimer2LowHighMode2 = 0xB4;  // channel 2, low then high byte, mode 2, binary
constexpr uint8_t kTimer2Latch = 0x80;

// The ID bit of EFLAGS, which can be changed only on processors that have CPUID.
constexpr uint32_t kFlagsId = 1u << 21;
constexpr uint32_t kCpuidTimeStampCounter = 1u << 4;

}  // namespace

uint16_t HardwareAccess::ReadPhysWord(PhysAddr address) {
    const uint8_t low = machine_.Read8(address);
    const uint8_t high = machine_.Read8(address + 1);
    return uint16_t(low | (high << 8));
}

void HardwareAccess::CopyPhys(PhysAddr source, PhysAddr destination, uint32_t count) {
    machine_.Copy(source, destination, count);
}

void HardwareAccess::CopyPhysBytes(PhysAddr source, PhysAddr destination, uint32_t count) {
    machine_.Copy(source, destination, count);
}

void HardwareAccess::FillPhys(PhysAddr destination, uint32_t count, uint8_t value) {
    machine_.Fill(destination, count, value);
}

bool HardwareAccess::ComparePhys(PhysAddr first, PhysAddr second, uint32_t count) {
    return machine_.Compare(first, second, count);
}

void HardwareAccess::DelayWithoutTsc(uint32_t microseconds) {
    if (!calibration_.Kind) {
        // Uncalibrated: whole milliseconds, rounded up; no ports are touched
        // and the interrupt flag is left alone.
        uint64_t milliseconds = (uint64_t(microseconds) + 999) / 1000;
        while (milliseconds > 0) {
            const auto step = uint16_t(std::min<uint64_t>(milliseconds, 0xFFFF));
            machine_.WaitMilliseconds(step);
            milliseconds -= step;
        }
        return;
    }
    switch (*calibration_.Kind) {
        case DelayKind::TscDelay: TscDelay(microseconds); return;
        case DelayKind::LoopDelay: LoopDelay(microseconds); return;
    }
}

void HardwareAccess::LoopDelay(uint32_t microseconds) {
    // The full product: a long wait must not wrap into a short one.
    uint64_t iterations = uint64_t(microseconds) * calibration_.LoopsPerMicrosecond;
    if (iterations == 0) return;  // a decrement loop started at 0 would run 2^32 times
    // Taken after the zero test, so an empty wait leaves the interrupt flag alone; otherwise
    // interrupts stay off across all steps.
    InterruptGuard no_interrupts(machine_);
    while (iterations > 0) {
        const auto step = uint32_t(std::min<uint64_t>(iterations, 0xFFFFFFFFu));
        machine_.RunDelayLoop(step);
        iterations -= step;
    }
}

void HardwareAccess::CalibrateDelay() {
    if (IsWindowsRunning() || IsEmsDriverPresent() || !HasTimeStampCounter()) {
        CalibrateLoopDelay();
        return;
    }
    MeasureTscRate();
    // A 3 GHz counter gives 300,000,000 ticks in 100 ms, hence 3,000 per microsecond.
    calibration_.TscTicksPerMicrosecond = calibration_.TscTicksPer100ms / 100'000;
    if (calibration_.TscTicksPerMicrosecond == 0) {
        // A counter slower than 1 MHz would make every TSC wait return at once.
        CalibrateLoopDelay();
        return;
    }
    calibration_.Kind = DelayKind::TscDelay;
}

void HardwareAccess::CalibrateLoopDelay() {
    const uint32_t loops = kLoopTicksScale / MeasureLoopSpeed();
    // Kept in 16 bits; a loop too fast for that saturates rather than wraps
    // to a smaller (shorter-waiting) value.
    calibration_.LoopsPerMicrosecond = uint16_t(std::min<uint32_t>(loops, std::numeric_limits<uint16_t>::max()));
    calibration_.Kind = DelayKind::LoopDelay;
}

bool HardwareAccess::IsWindowsRunning() {
    CpuRegs regs;
    regs.set_ax(0x1600);
    // Multiplex call 1600h answers 00h or 80h in AL when enhanced-mode Windows is not running.
    const uint8_t al = machine_.Interrupt(0x2F, regs).al();
    return al != 0x00 && al != 0x80;
}

bool HardwareAccess::IsEmsDriverPresent() { return machine_.OpenDosDevice("EMMXXXX0"); }

bool HardwareAccess::HasTimeStampCounter() {
    const uint32_t saved = machine_.ReadFlags();
    // This test must come first: CPUID is an invalid instruction on processors where the bit does
    // not stick. Leaf 1 is then read only if leaf 0 reports a higher leaf.
    const bool has_id = (machine_.LoadFlags(saved | kFlagsId) & kFlagsId) != 0;
    bool answer = false;
    if (has_id && machine_.Cpuid(0).eax != 0) {
        answer = (machine_.Cpuid(1).edx & kCpuidTimeStampCounter) != 0;
    }
    machine_.LoadFlags(saved);
    return answer;
}

uint16_t HardwareAccess::MeasureLoopSpeed() {
    uint8_t control = machine_.In8(kSystemControlB);
    machine_.Out8(kSystemControlB, uint8_t((control & ~kTimer2GateAndSpeaker) | kTimer2Gate));
    machine_.Out8(kTimerCommand, kTimer2LowHighMode2);
    machine_.Out8(kTimer2Data, 0x00);
    // Counting starts once the high byte is written, so interrupts go off before it and no
    // handler's time is counted with the loop.
    machine_.DisableInterrupts();
    machine_.Out8(kTimer2Data, 0x00);  // the channel now counts down from 65536

    machine_.RunDelayLoop(kCalibrationLoops);

    // Latching freezes a copy of the running count, so both bytes read below belong to the same
    // moment.
    machine_.Out8(kTimerCommand, kTimer2Latch);
    const uint8_t low = machine_.In8(kTimer2Data);
    const uint8_t high = machine_.In8(kTimer2Data);
    machine_.EnableInterrupts();

    control = machine_.In8(kSystemControlB);
    machine_.Out8(kSystemControlB, uint8_t(control & ~kTimer2GateAndSpeaker));

    const uint16_t latched = uint16_t(low | (high << 8));
    // A latched FC18h (64,536) means 1,000 ticks passed.
    const auto elapsed = uint16_t(0x10000u - latched);  // mod 65536
    return elapsed == 0 ? 1 : elapsed;
}

void HardwareAccess::MeasureTscRate() {
    InterruptGuard no_interrupts(machine_);
    const uint64_t start = machine_.ReadTimeStampCounter();
    // The millisecond wait needs no calibration, unlike DelayMicroseconds, whose rate is being
    // measured here.
    DelayMilliseconds(100);
    const uint64_t end = machine_.ReadTimeStampCounter();
    calibration_.TscTicksPer100ms = uint32_t(end - start);
}

}  // namespace romsmith
