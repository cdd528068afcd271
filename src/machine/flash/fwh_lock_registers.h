#pragma once
// The block-lock registers of a firmware-hub / LPC flash chip.
//
// Models: one register per lock unit at the unit's start + 2 within a
// register space the size of the chip, mapped 4 MB below the chip (Atmel's
// parts have a second plane 8 MB below); bit 0 write lock, bit 1 lock-down
// (once set, the register ignores writes until power is removed), bit 2 read
// lock where the part has one. Every block is write-locked at power-up.
// Not modelled: the effect of the read-lock bit, the general-purpose input
// and ID registers of the register space (other addresses read FFh and
// ignore writes).
#include <cstdint>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "machine/flash/unit_map.h"

namespace romsmith::machine {

class FwhLockRegisters final : public dos_runtime::MemoryDevice {
public:
    static constexpr uint8_t kWriteLock = 0x01;
    static constexpr uint8_t kLockDown = 0x02;
    static constexpr uint8_t kReadLock = 0x04;

    // implemented_bits: 03h for parts without a read lock, 07h otherwise;
    // locked_down: the firmware set the lock-down bit of every register
    // before the program ran, so none can be opened until reset.
    FwhLockRegisters(UnitMap units, uint8_t implemented_bits, bool locked_down = false);

    uint8_t Read(uint32_t offset) override;
    void Write(uint32_t offset, uint8_t value) override;

    bool WriteLocked(uint32_t chip_offset) const;
    // True when any unit touching [start, start + length) is write-locked.
    bool AnyWriteLocked(uint32_t start, uint32_t length) const;
    const UnitMap& Units() const { return units_; }

private:
    UnitMap units_;
    uint8_t implemented_bits_;
    std::vector<uint8_t> registers_;
};

}  // namespace romsmith::machine
