/*
 * Keeps one lock byte per unit and serves it from two sides. Bus cycles reach a register two bytes
 * past its unit's start, while the flash model asks by cell offset whether a write may go ahead.
 */
#include "machine/flash/fwh_lock_registers.h"

#include <utility>

namespace romsmith::machine {

FwhLockRegisters::FwhLockRegisters(UnitMap units, uint8_t implemented_bits, bool locked_down)
    : units_(std::move(units)),
      implemented_bits_(implemented_bits),
      registers_(units_.Count(), uint8_t(locked_down ? kWriteLock | kLockDown : kWriteLock)) {}

uint8_t FwhLockRegisters::Read(uint32_t offset) {
    // Below 2 the subtraction would wrap.
    if (offset < 2) return 0xFF;
    const size_t i = units_.IndexStartingAt(offset - 2);
    return i < registers_.size() ? registers_[i] : 0xFF;
}

void FwhLockRegisters::Write(uint32_t offset, uint8_t value) {
    if (offset < 2) return;
    const size_t i = units_.IndexStartingAt(offset - 2);
    if (i >= registers_.size()) return;
    // The stored value is tested, so the write that sets lock-down still lands: 02h over 01h
    // leaves the unit unlocked for good.
    if (registers_[i] & kLockDown) return;
    registers_[i] = value & implemented_bits_;
}

bool FwhLockRegisters::WriteLocked(uint32_t chip_offset) const {
    if (registers_.empty() || chip_offset >= units_.End()) return false;
    return registers_[units_.IndexOf(chip_offset)] & kWriteLock;
}

bool FwhLockRegisters::AnyWriteLocked(uint32_t start, uint32_t length) const {
    if (registers_.empty() || length == 0) return false;
    const size_t first = units_.IndexOf(start);
    // The last byte, not the end, so a range ending on a unit boundary leaves out the next unit.
    const size_t last = units_.IndexOf(start + length - 1);
    for (size_t i = first; i <= last; ++i) {
        if (registers_[i] & kWriteLock) return true;
    }
    return false;
}

}  // namespace romsmith::machine
