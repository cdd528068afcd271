/*
 * Emulates a flash chip driven by single-byte commands. A write in a read mode goes to Command,
 * which may enter a setup mode; the next write is then taken as data or confirmation. An accepted
 * program or erase is noted in job_ and the op_ fields, and takes full effect once Settle finds
 * the deadline passed. Failed jobs leave their error bits in status_, which reads return outside
 * the array and ID modes.
 */
#include "machine/flash/intel_flash.h"

#include <algorithm>

namespace romsmith::machine {

namespace {
constexpr uint32_t kTopBlock = 0x10000;
}

IntelFlash::IntelFlash(const FlashChipSetup& setup, const IntelFlashConfig& config, std::vector<uint8_t> contents,
                       dos_runtime::VirtualClock& clock)
    : FlashModel(setup, std::move(contents), clock), config_(config) {
    // The lock bits start set, one per erase unit; without sharp_locks the table is not filled and
    // SetSharpLocks has nothing to walk.
    if (config_.sharp_locks) sharp_locked_.assign(EraseUnits().Count(), true);
}

void IntelFlash::Settle() {
    if (mode_ != Mode::Busy || Now() < deadline_) {
        // The base class needs a due time whenever Settle returns; one left in the past would
        // bring each cycle back here.
        SettleDueAt(mode_ == Mode::Busy ? deadline_ : kNothingDue);
        return;
    }
    // The end of a program on a chip without never-programming cells, once
    // a byte, calls nothing and so saves no registers; the rest out of line.
    if (job_ != Job::Program || HasProgramFailures()) return FinishJob();
    // Programming only clears bits: F0h over a cell of 0Fh leaves 00h, which differs from the data
    // and sets the error.
    if (!ProgramCell(op_offset_, op_data_)) status_ |= kProgramError;
    EndJob();
}

void IntelFlash::FinishJob() {
    switch (job_) {
        case Job::Program:
            if (!ProgramCell(op_offset_, op_data_)) status_ |= kProgramError;
            break;
        case Job::Erase:
            if (!EraseRange(op_offset_, op_length_)) status_ |= kEraseError;
            break;
        case Job::LockClear: SetSharpLocks(op_offset_, op_offset_ + op_length_, false); break;
    }
    EndJob();
}

uint8_t IntelFlash::OnRead(uint32_t pin) {
    switch (mode_) {
        case Mode::ReadArray: return ArrayAtPin(pin);
        case Mode::ReadId: return IdByte(pin);
        case Mode::Busy: return status_ & uint8_t(~kReady);
        case Mode::ReadStatus:
        case Mode::ProgramSetup:
        case Mode::EraseSetup:
        case Mode::LockSetup: return status_ | kReady;
    }
    return 0xFF;
}

void IntelFlash::OnWrite(uint32_t pin, uint8_t value) {
    switch (mode_) {
        case Mode::Busy: return;  // the state machine takes no command while it works
        // Whatever its value, this write is data: FFh after 40h programs FFh and does not act as a
        // command.
        case Mode::ProgramSetup: StartProgram(pin, value); return;
        case Mode::EraseSetup:
            if (value == 0xD0) {
                StartErase(pin);
            } else {
                Refuse(kEraseError | kProgramError);
            }
            return;
        case Mode::LockSetup: LockCommand(pin, value); return;
        case Mode::ReadArray:
        case Mode::ReadId:
        case Mode::ReadStatus: Command(pin, value); return;
    }
}

void IntelFlash::Command(uint32_t, uint8_t value) {
    switch (value) {
        case 0x90: mode_ = Mode::ReadId; return;
        case 0x70: mode_ = Mode::ReadStatus; return;
        case 0x50: status_ &= uint8_t(~(kEraseError | kProgramError | kVppLow | kLocked)); return;
        case 0x40:
        case 0x10: mode_ = Mode::ProgramSetup; return;
        case 0x20: mode_ = Mode::EraseSetup; return;
        default: break;
    }
    // Zero means no second erase command is configured; without the test a write of 00h would
    // enter the erase setup.
    if (config_.alt_erase_setup != 0 && value == config_.alt_erase_setup) {
        mode_ = Mode::EraseSetup;
    } else if (config_.sharp_locks && value == 0x60) {
        mode_ = Mode::LockSetup;
    } else {
        mode_ = Mode::ReadArray;
    }
}

void IntelFlash::StartProgram(uint32_t pin, uint8_t data) {
    uint32_t offset = 0;
    if (!CellAt(pin, offset)) return Refuse(kProgramError);
    if (!config_.vpp_present) return Refuse(kVppLow | kProgramError);
    if (HasWriteLocks() || config_.sharp_locks) return StartProgramUnlessLocked(offset, data);
    BeginProgram(offset, data);
}

void IntelFlash::StartProgramUnlessLocked(uint32_t offset, uint8_t data) {
    if (WriteLocked(offset) || SharpLocked(offset, 1)) return Refuse(kLocked | kProgramError);
    BeginProgram(offset, data);
}

void IntelFlash::StartErase(uint32_t pin) {
    uint32_t offset = 0;
    if (!CellAt(pin, offset)) return Refuse(kEraseError);
    if (!config_.vpp_present) return Refuse(kVppLow | kEraseError);
    const Unit block = EraseUnits().Containing(offset);
    // One locked unit refuses the whole block. The boot block is tested separately because
    // AnyWriteLocked looks only at the register planes.
    if (AnyWriteLocked(block.start, block.size) || SharpLocked(block.start, block.size) ||
        TouchesLockedBootBlock(block.start, block.size)) {
        return Refuse(kLocked | kEraseError);
    }
    job_ = Job::Erase;
    op_offset_ = block.start;
    op_length_ = block.size;
    StartJob(Us(config_.erase_us));
}

void IntelFlash::LockCommand(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    const bool cell = CellAt(pin, offset);
    // The top 64 KB are opened apart from the rest: on a chip of 80000h bytes top is 70000h, DBh
    // opens the units below it at once, and D0h with an address at or above it opens the others as
    // a timed job. At 64 KB or less top is 0, so DBh opens nothing.
    const uint32_t top = Size() > kTopBlock ? Size() - kTopBlock : 0;
    mode_ = Mode::ReadStatus;
    switch (value) {
        case 0xDB: SetSharpLocks(0, top, false); return;
        case 0xBB: SetSharpLocks(0, Size(), true); return;
        case 0x01:
            if (cell) {
                const Unit u = EraseUnits().Containing(offset);
                SetSharpLocks(u.start, u.End(), true);
            }
            return;
        case 0xD0:
            if (cell && offset >= top) {
                job_ = Job::LockClear;
                op_offset_ = top;
                op_length_ = Size() - top;
                StartJob(Us(config_.lock_clear_us));
                return;
            }
            break;
        default: break;
    }
    Refuse(kEraseError | kProgramError);
}

bool IntelFlash::AnySharpLockBit(uint32_t start, uint32_t length) const {
    const size_t first = EraseUnits().IndexOf(start);
    const size_t last = EraseUnits().IndexOf(start + length - 1);
    for (size_t i = first; i <= last; ++i) {
        if (sharp_locked_[i]) return true;
    }
    return false;
}

void IntelFlash::SetSharpLocks(uint32_t start, uint32_t end, bool locked) {
    for (size_t i = 0; i < sharp_locked_.size(); ++i) {
        const Unit u = EraseUnits().At(i);
        // Only units wholly inside the range change; one that straddles an end keeps its bit.
        if (u.start >= start && u.End() <= end) sharp_locked_[i] = locked;
    }
}

void IntelFlash::OnPowerLoss(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    // CheckedWrite has settled by now, so Busy means unfinished work. An interrupted lock clear
    // leaves the lock bits as they were.
    if (mode_ == Mode::Busy) {
        if (job_ == Job::Program) PartiallyProgram(op_offset_, op_data_);
        if (job_ == Job::Erase) PartiallyErase(op_offset_, op_length_);
    } else if (mode_ == Mode::ProgramSetup && CellAt(pin, offset) && !WriteLocked(offset) && !SharpLocked(offset, 1) &&
               config_.vpp_present) {
        // This write would have been the data byte, so it is partly programmed under the same
        // conditions that StartProgram checks.
        PartiallyProgram(offset, value);
    }
    mode_ = Mode::ReadArray;
}

}  // namespace romsmith::machine
