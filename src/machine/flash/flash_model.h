#pragma once
// The part every emulated flash chip shares: the cell array, address
// decoding, the identification cells, the faults a profile can switch on,
// the firmware-hub lock planes and the power-fail cut. Each command family
// derives from it and supplies the bus cycles (OnRead, OnWrite).
//
// Address decoding: the chip sees only its own address pins. A mapping
// offset is reduced to the pins modulo DecodeSpan() (the chip size rounded
// up to a power of two), so the machine may map the chip through any window
// whose base is a multiple of that span (the top of 4 GB, or the BIOS
// segments below 1 MB with offset = physical address) and larger windows
// alias. A chip whose size is not a power of two sits at the top of its span;
// the pins below it decode nothing (reads FFh, writes ignored).
//
// Faults: a byte that never programs, an erase block that never finishes
// erasing, stuck-at-0 bits on the output (the cells themselves keep their
// charge, so Contents() holds the true cells), every write ignored (WP#),
// an erased ID (FF FF until rewritten), a locked boot block (the block the
// catalogue names) and a power cut at a numbered write cycle.
//
// The two ID cells are part of the machine's saved state: a rewrite lasts
// beyond the run (IdCells, RestoreIdCells).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "dos_runtime/bus_device.h"
#include "dos_runtime/virtual_clock.h"
#include "machine/flash/fwh_lock_registers.h"
#include "machine/flash/unit_map.h"
#include "machine/profile.h"

namespace romsmith::machine {

struct LockPlaneSetup {
    UnitMap units;
    uint8_t implemented_bits = 0x07;
};

// The range a boot-block lockout protects (size 0: the part has none).
struct BootBlock {
    uint32_t start = 0, size = 0;
    bool operator==(const BootBlock&) const = default;
};

struct FlashChipSetup {
    uint16_t jedec_id = 0;  // maker code << 8 | device code
    uint32_t size = 0;      // bytes
    UnitMap erase_units;    // the chip's erase blocks (the whole chip for bulk-erase parts)
    BootBlock boot_block;
    FlashFaults faults;
    std::vector<LockPlaneSetup> lock_planes;  // plane i is mapped (i + 1) x 4 MB below the chip
};

class FlashModel : public dos_runtime::MemoryDevice {
public:
    static constexpr uint32_t kLockPlaneDistance = 0x400000;

    FlashModel(const FlashChipSetup& setup, std::vector<uint8_t> contents, dos_runtime::VirtualClock& clock);
    ~FlashModel() override = default;
    FlashModel(const FlashModel&) = delete;
    FlashModel& operator=(const FlashModel&) = delete;

    // A cycle in the usual case (powered, no write fault, nothing due) is a
    // clock compare and the family's state machine: what else a cycle may
    // have to do sets its deadline to 0.
    uint8_t Read(uint32_t offset) final {
        if (clock_.Now() >= read_due_) return SettledRead(offset);
        return OnRead(offset & (span_ - 1));
    }
    void Write(uint32_t offset, uint8_t value) final {
        if (clock_.Now() >= write_due_) return CheckedWrite(offset, value);
        ++write_cycles_;
        OnWrite(offset & (span_ - 1), value);
    }
    void ReadBlock(uint32_t offset, std::span<uint8_t> into) final;
    // In the read-array state straight against the cells.
    bool CompareBlock(uint32_t offset, std::span<const uint8_t> with) final;
    // The cells, while the chip reads its array with nothing due and no
    // stuck bits, for a range within one alias of its span that lies on the
    // chip; the next write cycle ends the offer before it does anything.
    const uint8_t* OfferDirectReads(uint32_t offset, uint32_t length, dos_runtime::OfferHolder& holder) final;

    uint16_t JedecId() const { return jedec_id_; }
    uint32_t Size() const { return size_; }
    uint32_t DecodeSpan() const { return span_; }
    // The cells, for saving to the flash file.
    std::span<const uint8_t> Contents() const { return cells_; }
    // Counts the program and erase operations that reached the cells: equal
    // counts mean equal cells, so an unchanged chip need not be saved again.
    uint64_t CellGeneration() const { return cell_generation_; }

    // The ID cells (maker, device code) and a count of the rewrites that
    // changed them; a saved state's cells replace those the chip started with.
    std::array<uint8_t, 2> IdCells() const { return {id_cells_[0], id_cells_[1]}; }
    uint64_t IdGeneration() const { return id_generation_; }
    void RestoreIdCells(std::array<uint8_t, 2> cells) {
        id_cells_[0] = cells[0];
        id_cells_[1] = cells[1];
    }
    const BootBlock& BootBlockRange() const { return boot_block_; }
    // The boot block's lock is state of the chip as well; a saved state's
    // lock replaces the one the chip started with.
    bool BootBlockLocked() const { return boot_locked_; }
    void RestoreBootBlockLock(bool locked) { boot_locked_ = locked; }

    // Called once, at the write cycle during which the power fails; the
    // model is left powered down (reads FFh, ignores writes).
    void SetPowerFailHandler(std::function<void()> handler) { power_fail_ = std::move(handler); }
    bool PoweredDown() const { return powered_down_; }
    uint32_t WriteCycles() const { return write_cycles_; }

    // Firmware-hub lock registers: plane i belongs at chip base - (i + 1) x 4 MB,
    // with the chip's size as its length.
    size_t LockPlaneCount() const { return lock_planes_.size(); }
    FwhLockRegisters& LockPlane(size_t i) { return *lock_planes_[i]; }

protected:
    // One read or write cycle; pin is the address on the chip's pins.
    virtual uint8_t OnRead(uint32_t pin) = 0;
    virtual void OnWrite(uint32_t pin, uint8_t value) = 0;
    // Brings timed state (busy operations, load windows) up to the clock.
    // Called before every cycle until the model says when it is next due
    // (SettleDueAt); from then on only once the clock has reached that time,
    // so the model must name its next due time whenever it arms a timer and
    // whenever Settle returns.
    virtual void Settle() = 0;
    static constexpr dos_runtime::VirtualClock::Picoseconds kNothingDue = UINT64_MAX;
    void SettleDueAt(dos_runtime::VirtualClock::Picoseconds t) {
        settle_due_ = t;
        read_due_ = t & read_due_mask_;
        write_due_ = t & write_due_mask_;
    }
    // True when reads return the array, so block reads may be copied.
    virtual bool ReadsArray() const = 0;
    // The power fails during this write cycle: leave what the cut would.
    virtual void OnPowerLoss(uint32_t pin, uint8_t value) = 0;

    dos_runtime::VirtualClock::Picoseconds Now() const { return clock_.Now(); }
    static constexpr dos_runtime::VirtualClock::Picoseconds Us(uint64_t us) {
        return us * dos_runtime::VirtualClock::kPerMicrosecond;
    }

    // Chip offset of the pins; false for pins below a chip that does not fill its span.
    bool CellAt(uint32_t pin, uint32_t& offset) const {
        if (pin < hole_) return false;
        offset = pin - hole_;
        return true;
    }
    // The cells from first on, stuck bits read as 0, equal expected.
    bool CellsEqual(uint32_t first, std::span<const uint8_t> expected) const;
    uint8_t ArrayByte(uint32_t offset) const;
    // Inline: every array read of a chip model comes here, and most chips
    // have no stuck bits to look up.
    uint8_t ArrayAtPin(uint32_t pin) const {
        if (pin < hole_) return 0xFF;
        return stuck_.empty() ? cells_[pin - hole_] : ArrayByte(pin - hole_);
    }
    const UnitMap& EraseUnits() const { return erase_units_; }

    // Identification reads and the rewrite of the ID cells.
    uint8_t IdByte(uint32_t pin) const;
    void RewriteIdByte(uint32_t pin, uint8_t value);

    bool InBootBlock(uint32_t offset) const { return offset - boot_block_.start < boot_block_.size; }
    // The range overlaps a locked boot block.
    bool TouchesLockedBootBlock(uint32_t start, uint32_t length) const {
        return boot_locked_ && start < boot_block_.start + boot_block_.size && boot_block_.start < start + length;
    }
    void UnlockBootBlock() { boot_locked_ = false; }
    // Write-locked by the boot-block lock or a firmware-hub register. Asked
    // on every programmed byte; most chips have neither.
    bool WriteLocked(uint32_t offset) const { return HasWriteLocks() && WriteLockedByLocks(offset); }
    // A boot-block lock or firmware-hub registers that may lock a write.
    bool HasWriteLocks() const { return boot_locked_ || !lock_planes_.empty(); }
    bool AnyWriteLocked(uint32_t start, uint32_t length) const;
    bool HasProgramFailures() const { return !program_fails_.empty(); }
    bool ProgramFailsAt(uint32_t offset) const { return !program_fails_.empty() && ListsProgramFailure(offset); }
    bool EraseFailsIn(uint32_t start, uint32_t length) const;

    // Programs data into the cell (cell AND data), unless the cell is a
    // never-programming one. True when the cell now holds data, which is
    // what the part's internal verify checks.
    bool ProgramCell(uint32_t offset, uint8_t data) {
        ++cell_generation_;
        if (!ProgramFailsAt(offset)) cells_[offset] &= data;
        return cells_[offset] == data;
    }
    // Erases the range to FFh, skipping a locked boot block. False (and
    // nothing erased) when the range holds a never-erasing block.
    bool EraseRange(uint32_t start, uint32_t length);
    void SetCell(uint32_t offset, uint8_t value) {
        ++cell_generation_;
        cells_[offset] = value;
    }
    uint8_t Cell(uint32_t offset) const { return cells_[offset]; }
    // What a program or erase cut short leaves behind.
    void PartiallyProgram(uint32_t offset, uint8_t data);
    void PartiallyErase(uint32_t start, uint32_t length);

    // The DQ6 toggle bit: flips on every status read.
    uint8_t ToggleBit() {
        toggle_ ^= 0x40;
        return toggle_;
    }

private:
    bool Unavailable() const { return powered_down_; }
    void SettleIfDue() {
        if (clock_.Now() >= settle_due_) Settle();
    }
    // A cycle while powered down, or with the timed state due; a write also
    // while write-protected, counting down to a power cut or with direct
    // reads offered.
    [[gnu::noinline]] uint8_t SettledRead(uint32_t offset);
    [[gnu::noinline]] void CheckedWrite(uint32_t offset, uint8_t value);
    bool WriteLockedByLocks(uint32_t offset) const;
    bool ListsProgramFailure(uint32_t offset) const;
    // After a change of the power, the faults or the offers.
    void UpdateDeadlines() {
        const bool checked_writes = powered_down_ || write_protect_ || power_fail_at_ != 0 || !direct_holders_.Empty();
        read_due_mask_ = powered_down_ ? 0 : kAlways;
        write_due_mask_ = checked_writes ? 0 : kAlways;
        SettleDueAt(settle_due_);
    }
    static constexpr dos_runtime::VirtualClock::Picoseconds kAlways = ~dos_runtime::VirtualClock::Picoseconds(0);
    // Erases start..end to FFh, the locked boot block excepted.
    void EraseCells(uint32_t start, uint32_t end);

    dos_runtime::VirtualClock& clock_;
    uint16_t jedec_id_;
    uint32_t size_;
    uint32_t span_;
    uint32_t hole_;  // pins below the chip in its span
    BootBlock boot_block_;
    std::vector<uint8_t> cells_;
    uint64_t cell_generation_ = 0;
    uint8_t id_cells_[2];
    uint64_t id_generation_ = 0;
    UnitMap erase_units_;
    std::vector<uint32_t> program_fails_;
    std::vector<uint32_t> erase_fails_;
    std::vector<StuckBits> stuck_;
    bool write_protect_;
    bool boot_locked_;
    uint32_t power_fail_at_;
    uint32_t write_cycles_ = 0;
    bool powered_down_ = false;
    dos_runtime::VirtualClock::Picoseconds settle_due_ = 0;
    // settle_due_, or 0 when every read (write) cycle goes the checked way:
    // settle_due_ and the mask.
    dos_runtime::VirtualClock::Picoseconds read_due_ = 0, write_due_ = 0;
    dos_runtime::VirtualClock::Picoseconds read_due_mask_ = kAlways, write_due_mask_ = kAlways;
    dos_runtime::OfferHolders direct_holders_;
    uint8_t toggle_ = 0;
    std::function<void()> power_fail_;
    std::vector<std::unique_ptr<FwhLockRegisters>> lock_planes_;
};

}  // namespace romsmith::machine
