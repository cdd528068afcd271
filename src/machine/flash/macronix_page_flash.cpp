/*
 * Emulates page-programmed flash that takes JEDEC unlock sequences but reports results through a
 * status register. Loaded bytes gather in page_ until the load window closes, and Settle then
 * programs them, or completes an erase, once the deadline has passed. Failures are collected as
 * error bits in status_, and the chip is left in status mode for the host to read them.
 */
#include "machine/flash/macronix_page_flash.h"

#include <algorithm>

namespace romsmith::machine {

MacronixPageFlash::MacronixPageFlash(const FlashChipSetup& setup, const MacronixPageFlashConfig& config,
                                     std::vector<uint8_t> contents, dos_runtime::VirtualClock& clock)
    : FlashModel(setup, std::move(contents), clock), config_(config), sequencer_(), page_(config.page_size) {}

void MacronixPageFlash::Settle() {
    if (mode_ == Mode::Loading && !page_.Empty() && Now() >= page_.LastLoad() + Us(config_.load_window_us)) {
        job_ = Job::Page;
        // Counted from the last load and not from this call, so a late call can start and finish
        // the job in one go.
        deadline_ = page_.LastLoad() + Us(config_.load_window_us) + Us(config_.page_program_us);
        mode_ = Mode::Busy;
    }
    if (mode_ != Mode::Busy || Now() < deadline_) return;
    if (job_ == Job::Page) {
        const uint32_t start = page_.PageStart();
        for (uint32_t i = 0; i < page_.PageSize() && start + i < Size(); ++i) {
            // The page is not erased first, so a byte that needs a 0 bit turned back to 1 fails. A
            // failure sets the error bit, and the remaining bytes are still programmed.
            if (page_.Loaded(i) && !ProgramCell(start + i, page_.Byte(i))) status_ |= kProgramFailed;
        }
        page_.Clear();
    } else if (!EraseRange(erase_start_, erase_length_)) {
        status_ |= kEraseFailed;
    }
    Become(Mode::Status);
}

uint8_t MacronixPageFlash::OnRead(uint32_t pin) {
    switch (mode_) {
        case Mode::ReadArray: return ArrayAtPin(pin);
        case Mode::Id: return IdByte(pin);
        // The ready bit is added on reading and masked out while loading or busy, so status_
        // matters only for its error bits. An earlier error therefore shows during a later job
        // too.
        case Mode::Status: return status_ | kReady;
        case Mode::Loading:
        case Mode::Busy: return status_ & uint8_t(~kReady);
    }
    return 0xFF;
}

void MacronixPageFlash::OnWrite(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    switch (mode_) {
        case Mode::Busy: return;
        case Mode::Loading:
            if (!CellAt(pin, offset)) return;
            // A locked byte is reported as a program failure straight away and is not latched, so
            // it does not restart the load window.
            if (WriteLocked(offset)) {
                status_ |= kProgramFailed;
                return;
            }
            page_.Load(offset, value, Now());
            return;
        case Mode::ReadArray:
        case Mode::Id:
        case Mode::Status: break;
    }
    Dispatch(sequencer_.Feed(pin, value), pin);
}

void MacronixPageFlash::Dispatch(JedecSequencer::Result r, uint32_t pin) {
    using Step = JedecSequencer::Step;
    switch (r.step) {
        case Step::Pending: return;
        case Step::Reset: Become(Mode::ReadArray); return;
        case Step::Stray:
            // A stray cycle leaves the status output as it is.
            if (mode_ != Mode::Status) Become(Mode::ReadArray);
            sequencer_.Clear();
            return;
        case Step::Command:
            switch (r.command) {
                case 0xA0:
                    page_.Clear();
                    Become(Mode::Loading);
                    return;
                case 0x90: Become(Mode::Id); return;
                case 0x70: Become(Mode::Status); return;
                // Clears both error bits and shows the status. Starting a new program or erase
                // does not clear them here, so a host should send this first if it wants to judge
                // the next job alone.
                case 0x50:
                    status_ &= uint8_t(~(kEraseFailed | kProgramFailed));
                    Become(Mode::Status);
                    return;
                default: Become(Mode::ReadArray); return;
            }
        case Step::SetupCommand: break;
    }
    uint32_t offset = 0;
    // The sector comes from the address of this last cycle, whereas a chip erase needs it at the
    // first unlock address.
    if (r.command == 0x30 && CellAt(pin, offset)) {
        const Unit u = EraseUnits().Containing(offset);
        StartErase(u.start, u.size, config_.sector_erase_us);
    } else if (r.command == 0x10 && sequencer_.AtFirst(pin)) {
        StartErase(0, Size(), config_.chip_erase_us);
    } else {
        Become(Mode::ReadArray);
    }
}

void MacronixPageFlash::StartErase(uint32_t start, uint32_t length, uint32_t time_us) {
    // A single locked part refuses the whole range. The error can be read at once, with no busy
    // time, and no cell changes.
    if (AnyWriteLocked(start, length) || TouchesLockedBootBlock(start, length)) {
        status_ |= kEraseFailed;
        Become(Mode::Status);
        return;
    }
    job_ = Job::Erase;
    // Kept for Settle and OnPowerLoss, which run later and have no other record of the range.
    erase_start_ = start;
    erase_length_ = length;
    deadline_ = Now() + Us(time_us);
    Become(Mode::Busy);
}

// An interrupted erase is left partial, and an interrupted page program reaches only the first
// half of the page, for example bytes 0 to 63 of 128. Results are not recorded in status_. Bytes
// that were still loading are discarded.
void MacronixPageFlash::OnPowerLoss(uint32_t, uint8_t) {
    if (mode_ == Mode::Busy && job_ == Job::Erase) {
        PartiallyErase(erase_start_, erase_length_);
    } else if (mode_ == Mode::Busy) {
        const uint32_t start = page_.PageStart();
        for (uint32_t i = 0; i < page_.PageSize() / 2 && start + i < Size(); ++i) {
            if (page_.Loaded(i)) ProgramCell(start + i, page_.Byte(i));
        }
    }
    page_.Clear();
    Become(Mode::ReadArray);
}

}  // namespace romsmith::machine
