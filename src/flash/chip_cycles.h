#pragma once
// The single cycles and waits of one erase or program routine call, as its
// ChipContext makes them, for the routines that make millions of them. On
// the flat route with the time-stamp wait (nearly every machine) they go to
// the machine directly: the machine, the chip's base and the wait's rate
// are taken once, when the routine starts, instead of being looked up
// through the bus, its route and the calibration again after every cycle.
// Made anew for every routine call, within which none of them changes; on
// any other route or wait the context makes the cycles, as before.
#include <cstdint>

#include "flash/chip_context.h"
#include "platform/hardware_access.h"

namespace romsmith {

class ChipCycles {
public:
    explicit ChipCycles(ChipContext& chip)
        : chip_(chip),
          machine_(chip.Bus.Hardware().machine()),
          flat_(chip.Bus.FlatRouteInstalled()),
          base_(chip.Bus.ChipBase()),
          tsc_ticks_per_us_(chip.Bus.Hardware().TscDelayTicksPerMicrosecond()) {}
    ChipCycles(const ChipCycles&) = delete;
    ChipCycles& operator=(const ChipCycles&) = delete;

    uint8_t Read(ChipOffset offset) { return flat_ ? machine_.Read8(base_ + offset.value) : chip_.Read(offset); }
    void Write(ChipOffset offset, uint8_t value) {
        if (flat_) return machine_.Write8(base_ + offset.value, value);
        chip_.Write(offset, value);
    }
    void Wait(uint32_t microseconds) {
        if (tsc_ticks_per_us_ != 0) return HardwareAccess::SpinMicroseconds(machine_, microseconds, tsc_ticks_per_us_);
        chip_.Wait(microseconds);
    }
    uint8_t SourceByte(PhysAddr source, uint32_t index) { return machine_.Read8(source + index); }

private:
    ChipContext& chip_;
    Machine& machine_;
    const bool flat_;
    const PhysAddr base_;
    const uint32_t tsc_ticks_per_us_;
};

}  // namespace romsmith
