#pragma once
// The operations through which every other module touches the machine: ports,
// physical memory on 32-bit addresses, microsecond and millisecond waits, and
// the machine facts the start-up calibration needs.
#include <cstdint>
#include <optional>

#include "platform/addresses.h"
#include "platform/machine.h"

namespace romsmith {

// Which implementation DelayMicroseconds is bound to.
enum class DelayKind { TscDelay, LoopDelay };

// Written once by CalibrateDelay, read by every microsecond wait.
struct DelayCalibration {
    std::optional<DelayKind> Kind;        // empty until CalibrateDelay has run
    uint32_t TscTicksPer100ms = 0;        // low 32 bits of the TSC difference over 100 ms
    uint32_t TscTicksPerMicrosecond = 0;  // TscTicksPer100ms div 100000
    uint16_t LoopsPerMicrosecond = 0;     // calibration-loop iterations per microsecond
};

// Machine::HoldSignals for the guard's life.
class SignalHold {
public:
    explicit SignalHold(Machine& machine) : machine_(machine) { machine_.HoldSignals(); }
    ~SignalHold() { machine_.ReleaseSignals(); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    Machine& machine_;
};

// Interrupts off for the guard's scope; on leaving it the interrupt flag is
// restored as it was found.
class InterruptGuard {
public:
    explicit InterruptGuard(Machine& machine) : machine_(machine), were_enabled_(machine.InterruptsEnabled()) {
        machine_.DisableInterrupts();
    }
    ~InterruptGuard() {
        if (were_enabled_) machine_.EnableInterrupts();
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    Machine& machine_;
    bool were_enabled_;
};

class HardwareAccess {
public:
    // Ticks of timer channel 2 per second.
    static constexpr uint32_t kTimerHz = 1'193'182;
    // Iterations of the calibration loop that MeasureLoopSpeed times.
    static constexpr uint32_t kCalibrationLoops = 0x40000;
    // kCalibrationLoops x 1.193182 timer ticks per microsecond, truncated.
    static constexpr uint32_t kLoopTicksScale = 312'785;

    explicit HardwareAccess(Machine& machine) : machine_(machine) {}

    // The firmware, DOS and processor services beyond these operations.
    Machine& machine() const { return machine_; }

    // --- Ports ----------------------------------------------------------------
    uint8_t PortIn8(Port port) { return machine_.In8(port); }
    uint32_t PortIn32(Port port) { return machine_.In32(port); }
    void PortOut8(Port port, uint8_t value) { machine_.Out8(port, value); }
    void PortOut16(Port port, uint16_t value) { machine_.Out16(port, value); }
    void PortOut32(Port port, uint32_t value) { machine_.Out32(port, value); }
    // Names the ports a method or board step is about to use (Machine::OpenPorts).
    void OpenPorts(Port first, uint16_t count) { machine_.OpenPorts(first, count); }
    // Names a configuration register about to be written (Machine::OpenConfigRegister).
    void OpenConfigRegister(uint8_t bus, DevFn devfn, uint8_t reg) { machine_.OpenConfigRegister(bus, devfn, reg); }

    // --- Physical memory (above 1 MB only while flat real mode is on) --------
    uint8_t ReadPhysByte(PhysAddr address) { return machine_.Read8(address); }
    uint16_t ReadPhysWord(PhysAddr address);  // little-endian
    void WritePhysByte(PhysAddr address, uint8_t value) { machine_.Write8(address, value); }
    // Ascending order, doublewords and then the last count mod 4 bytes; the
    // machine moves host-backed memory in one go and hands device memory the
    // same ascending accesses. Overlapping ranges are not handled specially.
    void CopyPhys(PhysAddr source, PhysAddr destination, uint32_t count);
    // Ascending single-byte accesses on both sides.
    void CopyPhysBytes(PhysAddr source, PhysAddr destination, uint32_t count);
    void FillPhys(PhysAddr destination, uint32_t count, uint8_t value);
    // True when all count bytes are equal; count 0 compares equal.
    bool ComparePhys(PhysAddr first, PhysAddr second, uint32_t count);

    // --- Waits ------------------------------------------------------------------
    // Returns after at least that time. Before CalibrateDelay has run it falls
    // back to the millisecond wait, rounded up, so no wait is ever short.
    // The usual time-stamp wait is inline: the program routines wait
    // between the cycles of nearly every byte they program.
    void DelayMicroseconds(uint32_t microseconds) {
        if (calibration_.Kind == DelayKind::TscDelay) return TscDelay(microseconds);
        DelayWithoutTsc(microseconds);
    }
    void DelayMilliseconds(uint16_t milliseconds) { machine_.WaitMilliseconds(milliseconds); }
    void TscDelay(uint32_t microseconds) {
        SpinMicroseconds(machine_, microseconds, calibration_.TscTicksPerMicrosecond);
    }
    // TscDelay on a machine at a rate: for callers that hold both.
    static void SpinMicroseconds(Machine& machine, uint32_t microseconds, uint32_t ticks_per_microsecond) {
        if (microseconds == 0) return;
        machine.SpinForTimeStampTicks(uint64_t(microseconds) * ticks_per_microsecond);
    }
    // The rate DelayMicroseconds spins at when it is bound to TscDelay, else 0.
    uint32_t TscDelayTicksPerMicrosecond() const {
        return calibration_.Kind == DelayKind::TscDelay ? calibration_.TscTicksPerMicrosecond : 0;
    }
    void LoopDelay(uint32_t microseconds);
    // Chooses and calibrates the microsecond wait; run once at start-up.
    void CalibrateDelay();
    const DelayCalibration& Calibration() const { return calibration_; }

    // --- Machine facts ---------------------------------------------------------
    bool IsWindowsRunning();
    bool IsEmsDriverPresent();
    bool HasTimeStampCounter();
    // Timer ticks taken by kCalibrationLoops iterations of the calibration
    // loop; never 0.
    uint16_t MeasureLoopSpeed();
    // Sets TscTicksPer100ms.
    void MeasureTscRate();

private:
    // DelayMicroseconds before calibration or with the loop delay.
    void DelayWithoutTsc(uint32_t microseconds);
    void CalibrateLoopDelay();

    Machine& machine_;
    DelayCalibration calibration_;
};

}  // namespace romsmith
