#pragma once
// Block-lock registers of firmware-hub and LPC chips. Each lock unit has a
// register 4 MB below the unit's place at the top of 4 GB, at offset 2
// (Atmel's parts a second one 4 MB lower again). The registers are reached
// by physical address, not through the flash bus, so the wrappers work only
// with the chip mapped at the top of the 4 GB space.
#include <array>
#include <cstdint>
#include <span>

#include "flash/chip_context.h"
#include "flash/flash_chip.h"

namespace romsmith {

struct LockRegisterList {
    static constexpr size_t kMaxRegisters = 16;

    std::array<PhysAddr, kMaxRegisters> Registers{};
    uint8_t Count = 0;
    // Opening ANDs the register with this mask: F8h clears write lock,
    // lock-down and read lock; FCh clears write lock and lock-down.
    uint8_t OpenMask = 0xFF;

    std::span<const PhysAddr> Used() const { return {Registers.data(), Count}; }
    void Add(PhysAddr address) { Registers[Count++] = address; }
};

// Physical address of chip offset 0 when the chip ends at FFFFFFFFh.
constexpr PhysAddr ChipTop(const FlashChip& chip) { return PhysAddr(0u - chip.SizeBytes()); }

// The registers that guard the chip's offset, in the order they are opened
// and closed. Empty for chips without lock registers.
LockRegisterList LockRegistersFor(const FlashChip& chip, ChipOffset offset);

// Runs a routine with every register of the offset opened before and closed
// (write lock set) after, also after a failed routine. Opening and closing
// never touch the status; the routine alone reports.
template <typename Routine>
void LockWrapped(ChipContext& chip, ChipOffset offset, Routine routine) {
    const LockRegisterList locks = LockRegistersFor(chip.Chip, offset);
    HardwareAccess& hardware = chip.Bus.Hardware();
    for (PhysAddr reg : locks.Used()) {
        hardware.WritePhysByte(reg, uint8_t(hardware.ReadPhysByte(reg) & locks.OpenMask));
    }
    routine();
    for (PhysAddr reg : locks.Used()) {
        hardware.WritePhysByte(reg, uint8_t(hardware.ReadPhysByte(reg) | 0x01));
    }
}

}  // namespace romsmith
