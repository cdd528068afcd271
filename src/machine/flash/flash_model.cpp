/*
 * Handles the cycles that miss the header's quick path, the block reads and compares, and the
 * changes to the cells that faults and locks can limit. A checked cycle deals with power, offers
 * and timed state first, then passes the pin address to the derived family through OnRead or
 * OnWrite. The family in turn uses the lock and erase helpers here. The lookups rely on the fault
 * lists being sorted, and UpdateDeadlines must follow a change of power or offers so that later
 * cycles take the right path.
 */
#include "machine/flash/flash_model.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace romsmith::machine {

// The chip sits at the top of its decoded span: a size of C0000h gives a span of 100000h and a
// hole of 40000h, so pin 40000h is cell 0. A power-of-two size has no hole.
FlashModel::FlashModel(const FlashChipSetup& setup, std::vector<uint8_t> contents, dos_runtime::VirtualClock& clock)
    : clock_(clock),
      jedec_id_(setup.jedec_id),
      size_(setup.size),
      span_(std::bit_ceil(setup.size)),
      hole_(span_ - setup.size),
      boot_block_(setup.boot_block),
      cells_(std::move(contents)),
      erase_units_(setup.erase_units),
      program_fails_(setup.faults.program_fails_at),
      erase_fails_(setup.faults.erase_fails_at),
      stuck_(setup.faults.stuck_zero_bits),
      write_protect_(setup.faults.write_protect),
      boot_locked_(setup.faults.boot_block_locked),
      power_fail_at_(setup.faults.power_fail_after_writes) {
    cells_.resize(size_, 0xFF);
    if (setup.faults.id_erased) {
        id_cells_[0] = id_cells_[1] = 0xFF;
    } else {
        id_cells_[0] = uint8_t(jedec_id_ >> 8);
        id_cells_[1] = uint8_t(jedec_id_);
    }
    std::sort(program_fails_.begin(), program_fails_.end());
    std::sort(erase_fails_.begin(), erase_fails_.end());
    std::sort(stuck_.begin(), stuck_.end(), [](const StuckBits& a, const StuckBits& b) { return a.offset < b.offset; });
    for (const LockPlaneSetup& plane : setup.lock_planes) {
        lock_planes_.push_back(
            std::make_unique<FwhLockRegisters>(plane.units, plane.implemented_bits, setup.faults.lock_down));
    }
    // settle_due_ is still 0 here, so the first read calls Settle and lets the family name its
    // real due time.
    UpdateDeadlines();
}

uint8_t FlashModel::SettledRead(uint32_t offset) {
    if (Unavailable()) return 0xFF;
    SettleIfDue();
    return OnRead(offset & (span_ - 1));
}

void FlashModel::CheckedWrite(uint32_t offset, uint8_t value) {
    // Offers end before the cells or the mode can change, even if the write is then ignored,
    // because holders read cells_ without coming through this class.
    if (!direct_holders_.Empty()) {
        direct_holders_.EndAll();
        UpdateDeadlines();
    }
    if (Unavailable()) return;
    // Counted ahead of the write-protect test, so protected writes also advance towards
    // power_fail_at_. The count starts at 1: a value of 3 cuts the power during the third write.
    ++write_cycles_;
    const uint32_t pin = offset & (span_ - 1);
    if (power_fail_at_ != 0 && write_cycles_ == power_fail_at_) {
        // A job whose time has already run out is finished first, so OnPowerLoss sees as busy only
        // work that really was cut short.
        Settle();
        if (!write_protect_) OnPowerLoss(pin, value);
        powered_down_ = true;
        UpdateDeadlines();
        if (power_fail_) power_fail_();
        return;
    }
    if (write_protect_) return;
    SettleIfDue();
    OnWrite(pin, value);
}

const uint8_t* FlashModel::OfferDirectReads(uint32_t offset, uint32_t length, dos_runtime::OfferHolder& holder) {
    // A chip whose next timed event is not known settles on every cycle.
    if (Unavailable() || settle_due_ != kNothingDue || !stuck_.empty() || !ReadsArray()) return nullptr;
    const uint32_t pin = offset & (span_ - 1);
    if (length == 0 || pin < hole_ || length > span_ - pin) return nullptr;
    direct_holders_.Add(holder);
    // A held offer forces write_due_ to 0, which is what sends the next write through CheckedWrite
    // to end it.
    UpdateDeadlines();
    return cells_.data() + (pin - hole_);
}

void FlashModel::ReadBlock(uint32_t offset, std::span<uint8_t> into) {
    if (Unavailable()) {
        std::fill(into.begin(), into.end(), uint8_t(0xFF));
        return;
    }
    SettleIfDue();
    if (!ReadsArray()) {
        dos_runtime::MemoryDevice::ReadBlock(offset, into);
        return;
    }
    size_t done = 0;
    while (done < into.size()) {
        const uint32_t pin = (offset + uint32_t(done)) & (span_ - 1);
        const size_t piece = std::min<size_t>(into.size() - done, span_ - pin);
        uint8_t* out = into.data() + done;
        // Pins below the chip read FFh. With a hole of 40000h, four bytes from pin 3FFFEh give a
        // gap of 2, followed by cells 0 and 1.
        size_t gap = pin < hole_ ? std::min<size_t>(piece, hole_ - pin) : 0;
        std::memset(out, 0xFF, gap);
        if (piece > gap) {
            const uint32_t first = pin + uint32_t(gap) - hole_;
            const size_t count = piece - gap;
            std::memcpy(out + gap, cells_.data() + first, count);
            auto it = std::lower_bound(stuck_.begin(), stuck_.end(), first,
                                       [](const StuckBits& s, uint32_t o) { return s.offset < o; });
            for (; it != stuck_.end() && it->offset < first + count; ++it) {
                out[gap + (it->offset - first)] &= uint8_t(~it->mask);
            }
        }
        done += piece;
    }
}

bool FlashModel::CompareBlock(uint32_t offset, std::span<const uint8_t> with) {
    auto erased = [](std::span<const uint8_t> bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
    };
    if (Unavailable()) return erased(with);
    SettleIfDue();
    if (!ReadsArray()) return dos_runtime::MemoryDevice::CompareBlock(offset, with);
    // Array reads change nothing, so the first difference ends the compare.
    size_t done = 0;
    while (done < with.size()) {
        const uint32_t pin = (offset + uint32_t(done)) & (span_ - 1);
        const size_t piece = std::min<size_t>(with.size() - done, span_ - pin);
        const std::span<const uint8_t> expected = with.subspan(done, piece);
        const size_t gap = pin < hole_ ? std::min<size_t>(piece, hole_ - pin) : 0;
        if (!erased(expected.first(gap))) return false;
        if (piece > gap && !CellsEqual(pin + uint32_t(gap) - hole_, expected.subspan(gap))) return false;
        done += piece;
    }
    return true;
}

bool FlashModel::CellsEqual(uint32_t first, std::span<const uint8_t> expected) const {
    const uint32_t end = first + uint32_t(expected.size());
    auto it = std::lower_bound(stuck_.begin(), stuck_.end(), first,
                               [](const StuckBits& s, uint32_t o) { return s.offset < o; });
    uint32_t at = first;
    while (it != stuck_.end() && it->offset < end) {
        const uint32_t stuck = it->offset;
        if (std::memcmp(cells_.data() + at, expected.data() + (at - first), stuck - at) != 0) return false;
        if (ArrayByte(stuck) != expected[stuck - first]) return false;
        // Further entries for the same offset are passed over: ArrayByte has already combined
        // them, and on the next round stuck - at would wrap below zero.
        at = stuck + 1;
        while (it != stuck_.end() && it->offset == stuck) ++it;
    }
    return std::memcmp(cells_.data() + at, expected.data() + (at - first), end - at) == 0;
}

uint8_t FlashModel::ArrayByte(uint32_t offset) const {
    uint8_t value = cells_[offset];
    auto it = std::lower_bound(stuck_.begin(), stuck_.end(), offset,
                               [](const StuckBits& s, uint32_t o) { return s.offset < o; });
    for (; it != stuck_.end() && it->offset == offset; ++it) value &= uint8_t(~it->mask);
    return value;
}

uint8_t FlashModel::IdByte(uint32_t pin) const {
    switch (pin & 3) {
        case 0: return id_cells_[0];
        case 1: return id_cells_[1];
        case 2: return boot_locked_ ? 0x01 : 0x00;  // boot block lockout / protection status
        default: return 0x00;
    }
}

// An ID cell can only lose bits here: writing 89h over FFh stores 89h, and writing FFh afterwards
// changes nothing. The count moves only when a bit was cleared.
void FlashModel::RewriteIdByte(uint32_t pin, uint8_t value) {
    if ((pin & 3) >= 2) return;
    uint8_t& cell = id_cells_[pin & 1];
    if ((cell & value) == cell) return;
    cell &= value;
    ++id_generation_;
}

bool FlashModel::WriteLockedByLocks(uint32_t offset) const {
    if (boot_locked_ && InBootBlock(offset)) return true;
    for (const auto& plane : lock_planes_) {
        if (plane->WriteLocked(offset)) return true;
    }
    return false;
}

// Covers the register planes only; a caller that must respect the boot block asks
// TouchesLockedBootBlock as well.
bool FlashModel::AnyWriteLocked(uint32_t start, uint32_t length) const {
    for (const auto& plane : lock_planes_) {
        if (plane->AnyWriteLocked(start, length)) return true;
    }
    return false;
}

bool FlashModel::ListsProgramFailure(uint32_t offset) const {
    return std::binary_search(program_fails_.begin(), program_fails_.end(), offset);
}

bool FlashModel::EraseFailsIn(uint32_t start, uint32_t length) const {
    // The first listed offset at or above start decides, so the subtraction cannot wrap. A failure
    // at 12345h lies 2345h into a range of 10000h bytes from 10000h, so that erase fails.
    auto it = std::lower_bound(erase_fails_.begin(), erase_fails_.end(), start);
    return it != erase_fails_.end() && *it - start < length;
}

bool FlashModel::EraseRange(uint32_t start, uint32_t length) {
    if (EraseFailsIn(start, length)) return false;
    ++cell_generation_;
    EraseCells(start, start + length);
    return true;
}

void FlashModel::EraseCells(uint32_t start, uint32_t end) {
    if (!boot_locked_ || boot_block_.size == 0) {
        std::memset(cells_.data() + start, 0xFF, end - start);
        return;
    }
    // The range is split around the boot block by clamping the block's ends into it. For 0 to
    // 20000h with the block at 1C000h, size 2000h, below is 1C000h and above is 1E000h. If the
    // block lies outside the range, one piece is empty and the other is the whole range.
    const uint32_t boot_end = boot_block_.start + boot_block_.size;
    const uint32_t below = std::min(end, std::max(start, boot_block_.start));
    const uint32_t above = std::max(start, std::min(end, boot_end));
    std::memset(cells_.data() + start, 0xFF, below - start);
    std::memset(cells_.data() + above, 0xFF, end - above);
}

void FlashModel::PartiallyProgram(uint32_t offset, uint8_t data) {
    if (ProgramFailsAt(offset)) return;
    ++cell_generation_;
    // Bits that are 1 in the cell and 0 in data. Programming 5Ah over FFh gives A5h here, keeps
    // 80h and leaves DAh. When nothing needs clearing, the cell stays as it was.
    const uint8_t clearing = cells_[offset] & uint8_t(~data);
    // The most significant bit still to be cleared stays charged.
    const uint8_t kept = clearing ? uint8_t(0x80 >> std::countl_zero(clearing)) : uint8_t{0};
    cells_[offset] &= uint8_t(~(clearing & ~kept));
}

void FlashModel::PartiallyErase(uint32_t start, uint32_t length) {
    if (EraseFailsIn(start, length)) return;
    ++cell_generation_;
    EraseCells(start, start + length / 2);
}

}  // namespace romsmith::machine
