/*
 * Emulates a flash part whose program and erase commands take two writes, a setup code and then a
 * second write that supplies the address and the data or confirmation. OnWrite drives the mode_
 * state machine: Command picks the setup mode, and the following write either calls Start or falls
 * back to reading the array. Start decides at once whether the operation will fail and sets a
 * deadline on the virtual clock; Settle changes the cells of a good operation once that deadline
 * has passed. Until then OnRead returns status bits in place of data. Settle therefore has to run
 * before a read or write that should see the finished result. Parts configured with protect_reads
 * also follow the addresses of reads, which switch write protection on and off.
 */
#include "machine/flash/single_cycle_flash.h"

namespace romsmith::machine {

namespace {
// A failing operation reports its time-out only after this many times its normal duration, so a 10
// us program shows the error bit after 100 us.
constexpr uint64_t kTimeLimitFactor = 10;
// Only the low 13 address bits take part in the match, so the sequence works anywhere in the chip:
// a read at 0x3F823 counts as 0x1823.
constexpr uint32_t kProtectMask = 0x1FFF;
// The order matters, since WatchProtectSequence uses its position as the index here. The seventh
// address completes the unprotect sequence.
constexpr uint32_t kUnprotectReads[7] = {0x1823, 0x1820, 0x1822, 0x0418, 0x041B, 0x0419, 0x041A};
// Protecting uses the same first six reads as unprotecting and differs only in this seventh
// address.
constexpr uint32_t kProtectLast = 0x040A;
}  // namespace

// A part with the read sequence starts out protected, so it refuses program and erase commands
// until the unprotect reads have been seen. Other parts start unprotected, and nothing later sets
// the flag for them.
SingleCycleFlash::SingleCycleFlash(const FlashChipSetup& setup, const SingleCycleFlashConfig& config,
                                   std::vector<uint8_t> contents, dos_runtime::VirtualClock& clock)
    : FlashModel(setup, std::move(contents), clock), config_(config), protected_(config.protect_reads) {}

// True only when reads are plain array data and change no state. The setup modes give false
// although OnRead returns array data in them too.
bool SingleCycleFlash::ReadsArray() const {
    // Block reads would hide the protection read sequence from the part.
    return mode_ == Mode::ReadArray && !config_.protect_reads;
}

// Completes a good operation whose time is up; reaching the deadline exactly counts as done. It
// does nothing when called early or with no operation running, so repeated calls do no harm.
void SingleCycleFlash::Settle() {
    // A failing operation is never completed here. It stays Busy, past its deadline as well, until
    // OnWrite gets 0xFF or power is lost.
    if (mode_ != Mode::Busy || busy_fails_ || Now() < deadline_) return;
    // The cells change here and not in Start, so that a power loss during the operation still
    // finds the old contents and can leave them half done.
    if (busy_erase_) {
        EraseRange(op_offset_, op_length_);
    } else {
        ProgramCell(op_offset_, op_data_);
    }
    mode_ = Mode::ReadArray;
}

// Advances sequence_pos_, the number of matching reads seen in a row, from 0 to 6. Six matches
// followed by 0x041A clear protected_, and six followed by 0x040A set it; both then start over
// from 0.
void SingleCycleFlash::WatchProtectSequence(uint32_t pin) {
    const uint32_t a = pin & kProtectMask;
    // This test has to come before the general match below. Otherwise 0x041A would match at
    // position 6 and move the position to 7, past the end of the table on the next read.
    if (sequence_pos_ == 6 && (a == kUnprotectReads[6] || a == kProtectLast)) {
        protected_ = a == kProtectLast;
        sequence_pos_ = 0;
        return;
    }
    if (a == kUnprotectReads[sequence_pos_]) {
        ++sequence_pos_;
    } else {
        // A wrong address loses all progress, but if it is the first address of the sequence it
        // already counts as a new start. Reads of 0x1823, 0x1823, 0x1820 thus give positions 1, 1,
        // 2.
        sequence_pos_ = a == kUnprotectReads[0] ? 1 : 0;
    }
}

// Answers a read according to the mode: ID bytes, operation status or array data. It never changes
// mode_, so reading between the two writes of a command does not cancel it.
uint8_t SingleCycleFlash::OnRead(uint32_t pin) {
    // Runs ahead of the mode switch so that reads count towards the sequence in every mode,
    // including ID and status reads.
    if (config_.protect_reads) WatchProtectSequence(pin);
    switch (mode_) {
        case Mode::ReadId: return IdByte(pin);
        case Mode::Busy: {
            uint8_t s = ToggleBit();
            // While programming, bit 7 shows the inverse of the data's bit 7, so software can poll
            // until it reads back true. Data 0x41 gives 0x80 here and data 0x80 gives 0. An erase
            // adds nothing, as its finished bytes will have bit 7 set.
            if (!busy_erase_) s |= uint8_t(~op_data_ & 0x80);
            // Bit 5 tells polling software that the time limit has been exceeded. It appears only
            // for an operation Start marked as failing, and only after the lengthened deadline.
            if (busy_fails_ && Now() >= deadline_) s |= 0x20;
            return s;
        }
        // A pending setup code does not hide the array; only ReadId and Busy replace the data.
        case Mode::ReadArray:
        case Mode::ProgramSetup:
        case Mode::EraseSetup:
        case Mode::ChipEraseSetup: return ArrayAtPin(pin);
    }
    // Each case above returns, so this is reached only if mode_ holds a value that has no case.
    return 0xFF;
}

// Takes one bus write. In a setup mode the value is the second half of a command and is never
// looked up as a new command, so 0x90 in ProgramSetup is data to be programmed. CellAt fills
// offset and returns false when the pin address has no cell behind it.
void SingleCycleFlash::OnWrite(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    const bool cell = CellAt(pin, offset);
    switch (mode_) {
        case Mode::Busy:
            // Writes during a good operation are ignored completely. Only a failing one listens,
            // and only to the reset code 0xFF, which is the way out of its Busy mode.
            if (busy_fails_ && value == 0xFF) mode_ = Mode::ReadArray;
            return;
        case Mode::ProgramSetup:
            // A data write to no cell or to a locked one drops the command without any busy period
            // or error status; the part simply reads as array again.
            if (!cell) {
                mode_ = Mode::ReadArray;
            } else if (WriteLocked(offset)) {
                mode_ = Mode::ReadArray;
            } else {
                Start(false, offset, 1, value, config_.program_us);
            }
            return;
        case Mode::EraseSetup:
            // The erase starts only on the confirmation 0xD0 at an address that has a cell. Any
            // other value cancels the command and is used up in doing so, so a command code sent
            // here has to be sent again.
            if (value == 0xD0 && cell) {
                // The address of the confirming write selects the unit, and any address within it
                // will do. With uniform 16 KB units, offset 0x5123 erases 0x4000 to 0x7FFF.
                const Unit u = EraseUnits().Containing(offset);
                // The check covers the full unit and not just the addressed byte, because the
                // erase would clear everything in it.
                if (TouchesLockedBootBlock(u.start, u.size)) {
                    mode_ = Mode::ReadArray;
                } else {
                    Start(true, u.start, u.size, 0xFF, config_.erase_us);
                }
            } else {
                mode_ = Mode::ReadArray;
            }
            return;
        case Mode::ChipEraseSetup:
            // Chip erase is confirmed by repeating its own setup code, 0x30, and not by 0xD0. The
            // address of this write plays no part.
            if (value == 0x30) {
                Start(true, 0, Size(), 0xFF, config_.chip_erase_us);
            } else {
                mode_ = Mode::ReadArray;
            }
            return;
        // ID mode takes commands just as array mode does, so a program or erase can follow an ID
        // read without a reset in between.
        case Mode::ReadArray:
        case Mode::ReadId: Command(value); return;
    }
}

// Interprets the first write of a command and sets the mode for the next one. No cell is touched
// and no time passes here.
void SingleCycleFlash::Command(uint8_t value) {
    // Comes before the protection test so that a protected part can still be identified.
    if (value == 0x90) {
        mode_ = Mode::ReadId;
    } else if (protected_) {
        mode_ = Mode::ReadArray;
    } else if (value == config_.program_setup) {
        mode_ = Mode::ProgramSetup;
    } else if (value == 0x20) {
        mode_ = Mode::EraseSetup;
    } else if (value == 0x30 && config_.chip_erase) {
        mode_ = Mode::ChipEraseSetup;
    } else {
        // Unknown codes, 0xFF among them, return to reading the array, which also ends ID mode.
        mode_ = Mode::ReadArray;
    }
}

// Records the operation for Settle, OnRead and OnPowerLoss, decides its outcome and enters Busy.
// The caller has already checked the address and the locks. For programming, length is 1 and start
// is the cell; for an erase, data is 0xFF.
void SingleCycleFlash::Start(bool erase, uint32_t start, uint32_t length, uint8_t data, uint32_t time_us) {
    busy_erase_ = erase;
    op_offset_ = start;
    op_length_ = length;
    op_data_ = data;
    if (erase) {
        // A failing erase gets no EraseRange call, neither here nor in Settle.
        busy_fails_ = EraseFailsIn(start, length);
    } else {
        const uint8_t cell = Cell(start);
        // Programming can turn 1 bits into 0 but not back. Writing 0x3C over 0xF0 can reach only
        // 0x30, so it fails, while 0x30 over 0xF0 succeeds. At a location set to fail, only
        // writing the value the cell already holds succeeds.
        busy_fails_ = ProgramFailsAt(start) ? cell != data : uint8_t(cell & data) != data;
        // Settle skips failing operations, so the bits that can still be programmed have to be
        // handled now.
        if (busy_fails_) ProgramCell(start, data);
    }
    // The factor stretches only failing operations. The product is formed in 64 bits because ten
    // times a long erase time in microseconds might not fit in 32.
    deadline_ = Now() + Us(uint64_t(time_us) * (busy_fails_ ? kTimeLimitFactor : 1));
    mode_ = Mode::Busy;
}

// Leaves the cells as an interrupted operation would and returns to array mode. The arguments
// describe a write caught by the power loss and matter only in ProgramSetup, where that write
// would have carried the data.
void SingleCycleFlash::OnPowerLoss(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    // Only a good operation is cut short here, since its cells have not changed yet. A failing
    // program already made its change in Start.
    if (mode_ == Mode::Busy && !busy_fails_) {
        if (busy_erase_) {
            PartiallyErase(op_offset_, op_length_);
        } else {
            PartiallyProgram(op_offset_, op_data_);
        }
    } else if (mode_ == Mode::ProgramSetup && CellAt(pin, offset) && !WriteLocked(offset)) {
        PartiallyProgram(offset, value);
    }
    mode_ = Mode::ReadArray;
}

}  // namespace romsmith::machine
