/*
 * Emulates a byte-program flash chip as a state machine driven by bus cycles and the virtual
 * clock. Writes go through the sequencer, and a decoded command either changes the mode or fills
 * op_, which holds the one running operation. Whether that operation fails, and when it ends, is
 * settled as it starts. Reads meanwhile compute status from op_, and the cells of a successful
 * operation change only when Settle finds the deadline passed. op_ must be complete before the
 * switch to Busy, because Become takes the deadline from it.
 */
#include "machine/flash/jedec_flash.h"

#include <algorithm>

namespace romsmith::machine {

namespace {
// A locked sector ignores the command after the part has looked at it.
constexpr uint32_t kIgnoredProgramUs = 2;
constexpr uint32_t kIgnoredEraseUs = 100;
// DQ3 stays clear while the part waits for more sector addresses.
constexpr uint32_t kSectorEraseWindowUs = 50;
// A failing operation raises DQ5 after this many times its normal duration.
constexpr uint64_t kTimeLimitFactor = 10;
}  // namespace

JedecFlash::JedecFlash(const FlashChipSetup& setup, const JedecFlashConfig& config, std::vector<uint8_t> contents,
                       dos_runtime::VirtualClock& clock)
    : FlashModel(setup, std::move(contents), clock), config_(config), sequencer_(config.unlock) {}

bool JedecFlash::ReadsArray() const { return mode_ == Mode::ReadArray || mode_ == Mode::ProgramSetup; }

// A failing operation is never completed here: it has nothing due and stays Busy until F0h or a
// power loss. A call that comes too early only registers the deadline again.
void JedecFlash::Settle() {
    if (mode_ != Mode::Busy || op_.fails || Now() < op_.deadline) {
        SettleDueAt(mode_ == Mode::Busy && !op_.fails ? op_.deadline : kNothingDue);
        return;
    }
    switch (op_.job) {
        case Job::Program: ProgramCell(op_.offset, op_.data); break;
        case Job::Erase:
        case Job::ChipErase: EraseRange(op_.offset, op_.length); break;
        case Job::Ignored: break;
    }
    Become(Mode::ReadArray);
}

// A program shows the inverse of data bit 7, so a poller waits for the true bit: data 41h reads
// back with bit 7 set until the cell is done. An erase leaves bit 7 at 0, the inverse of the FFh
// to come. An ignored operation answers in the same way, since op_.data and op_.erasing are filled
// in for it too.
uint8_t JedecFlash::Status() {
    uint8_t s = ToggleBit();
    const bool erasing = op_.erasing;
    if (!erasing) s |= uint8_t(~op_.data & 0x80);
    // For a failing operation the deadline is the time limit, not a completion.
    if (op_.fails && Now() >= op_.deadline) s |= 0x20;
    // An ignored erase lasts 100 us, so it shows DQ3 in its second half. A chip erase takes no
    // further addresses and shows the bit at once.
    if (erasing && (op_.job == Job::ChipErase || Now() >= op_.started + Us(kSectorEraseWindowUs))) {
        s |= 0x08;
    }
    return s;
}

uint8_t JedecFlash::OnRead(uint32_t pin) {
    switch (mode_) {
        case Mode::Busy: return Status();
        case Mode::Id: return IdByte(pin);
        case Mode::ReadArray:
        case Mode::ProgramSetup:
        case Mode::UnlockArmed: return ArrayAtPin(pin);
    }
    return 0xFF;
}

void JedecFlash::OnWrite(uint32_t pin, uint8_t value) {
    // A reset of a chip reading its array, with no sequence begun, changes
    // nothing: the usual cycle of a routine that starts from a known state.
    if (mode_ == Mode::ReadArray && sequencer_.Idle() && value == 0xF0) return;
    switch (mode_) {
        case Mode::Busy:
            // Only a reset gets through, and only to a part that has given up.
            if (op_.fails && value == 0xF0) Become(Mode::ReadArray);
            return;
        case Mode::ProgramSetup: StartProgram(pin, value); return;
        // The boot-block unlock gets a single chance: whatever this write is, the armed state ends
        // with it.
        case Mode::UnlockArmed:
            if (value == 0xAA && sequencer_.AtSecond(pin)) {
                UnlockBootBlock();
                Become(Mode::ReadArray);
                return;
            }
            // A write that does not match is not lost. It goes on to the cleared sequencer, so AAh
            // at the first unlock address starts a new sequence.
            Become(Mode::ReadArray);
            break;
        case Mode::Id:
        case Mode::ReadArray: break;
    }
    const JedecSequencer::Result r = sequencer_.Feed(pin, value);
    // Returning without Dispatch keeps ID mode, so the other ID cell can be written next. The
    // first unlock address is excluded because 5555h also ends in binary 01 and would pass for ID
    // cell 1.
    if (r.step == JedecSequencer::Step::Stray && mode_ == Mode::Id && id_rewritable_ && (pin & 3) < 2 &&
        !sequencer_.AtFirst(pin)) {
        RewriteIdByte(pin, value);
        return;
    }
    Dispatch(r, pin);
}

void JedecFlash::Dispatch(JedecSequencer::Result r, uint32_t pin) {
    using Step = JedecSequencer::Step;
    switch (r.step) {
        case Step::Pending: return;
        case Step::Reset:
        case Step::Stray: Become(Mode::ReadArray); return;
        case Step::Command:
            // An alternative program code of 0 means none, hence the test that keeps command 00h
            // from programming.
            if (r.command == 0x90) {
                id_rewritable_ = false;
                Become(Mode::Id);
            } else if (r.command == 0xA0 ||
                       (config_.alt_program_command != 0 && r.command == config_.alt_program_command)) {
                Become(Mode::ProgramSetup);
            } else {
                Become(Mode::ReadArray);
            }
            return;
        case Step::SetupCommand: break;
    }
    const uint8_t c = r.command;
    uint32_t offset = 0;
    const bool cell = CellAt(pin, offset);
    // Chip erase needs its last cycle at the first unlock address. Sector and block erase take
    // their target from that cycle's address, so they need it to fall on a cell.
    if (c == 0x10 && config_.chip_erase && sequencer_.AtFirst(pin)) {
        StartErase(Job::ChipErase, 0, Size(), config_.chip_erase_us);
    } else if (c == config_.sector_erase_command && c != 0 && cell) {
        const Unit u = EraseUnits().Containing(offset);
        StartErase(Job::Erase, u.start, u.size, config_.sector_erase_us);
    } else if (c == config_.block_erase_command && c != 0 && cell) {
        // Rounds down to the block start: offset 1A000h with 64 KB blocks gives 10000h. The length
        // is cut where the chip ends before the block does.
        const uint32_t start = offset / config_.block_size * config_.block_size;
        StartErase(Job::Erase, start, std::min(config_.block_size, Size() - start), config_.block_erase_us);
    } else if (c == 0x60 && config_.six_cycle_id) {
        id_rewritable_ = true;
        Become(Mode::Id);
    } else if (c == 0x40) {
        Become(Mode::UnlockArmed);
    } else {
        Become(Mode::ReadArray);
    }
}

void JedecFlash::StartProgram(uint32_t pin, uint8_t data) {
    uint32_t offset = 0;
    if (!CellAt(pin, offset)) {
        Become(Mode::ReadArray);
        return;
    }
    // Starts from a fresh record, so that no fails or erasing flag of the previous operation
    // survives.
    op_ = Operation{};
    op_.started = Now();
    op_.offset = offset;
    op_.data = data;
    op_.length = 1;
    if (WriteLocked(offset)) {
        op_.job = Job::Ignored;
        op_.deadline = Now() + Us(kIgnoredProgramUs);
    } else {
        op_.job = Job::Program;
        const uint8_t cell = Cell(offset);
        // Programming can only clear bits. Cell F0h with data 0Fh gives 00h, not 0Fh, so it fails,
        // while an erased FFh cell takes any data. A faulty cell passes only if it already holds
        // the data.
        op_.fails = ProgramFailsAt(offset) ? cell != data : uint8_t(cell & data) != data;
        op_.deadline = Now() + Us(config_.program_us * (op_.fails ? kTimeLimitFactor : 1));
        // Settle skips failing operations, so this has to happen now.
        if (op_.fails) ProgramCell(offset, data);  // what can be cleared is cleared
    }
    Become(Mode::Busy);
}

void JedecFlash::StartErase(Job job, uint32_t start, uint32_t length, uint32_t time_us) {
    op_ = Operation{};
    op_.started = Now();
    op_.offset = start;
    op_.length = length;
    op_.erasing = true;
    // One locked part in the range blocks the whole erase; the unlocked rest is not erased either.
    if (job == Job::Erase && (AnyWriteLocked(start, length) || TouchesLockedBootBlock(start, length))) {
        op_.job = Job::Ignored;
        op_.deadline = Now() + Us(kIgnoredEraseUs);
    } else if (job == Job::ChipErase && AnyWriteLocked(0, Size())) {
        op_.job = Job::Ignored;
        op_.deadline = Now() + Us(kIgnoredEraseUs);
    } else {
        op_.job = job;
        // A failing erase leaves the cells as they are and only keeps the chip busy. With the
        // default 25,000 us, DQ5 rises after 250 ms.
        op_.fails = EraseFailsIn(start, length);
        op_.deadline = Now() + Us(time_us * (op_.fails ? kTimeLimitFactor : 1));
    }
    Become(Mode::Busy);
}

// A cut during a running operation leaves it half done. If the chip was waiting for a data byte,
// the cycle passed in counts as that byte. A failing operation changes nothing more here.
void JedecFlash::OnPowerLoss(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    if (mode_ == Mode::Busy && !op_.fails) {
        switch (op_.job) {
            case Job::Program: PartiallyProgram(op_.offset, op_.data); break;
            case Job::Erase:
            case Job::ChipErase: PartiallyErase(op_.offset, op_.length); break;
            case Job::Ignored: break;
        }
    } else if (mode_ == Mode::ProgramSetup && CellAt(pin, offset) && !WriteLocked(offset)) {
        PartiallyProgram(offset, value);
    }
    Become(Mode::ReadArray);
}

}  // namespace romsmith::machine
