/*
 * Emulates flash that is written a page at a time, with the load window and the write cycle timed
 * on the virtual clock. A command, or a plain write while protection is off, opens a load phase in
 * which writes are collected in page_. Settle closes the window, starts the write cycle and
 * finally changes the cells. Phase ends are computed from the time of the last load, not from the
 * time of the call, so a late call gives the same result as a prompt one.
 */
#include "machine/flash/jedec_page_flash.h"

#include <algorithm>

namespace romsmith::machine {

JedecPageFlash::JedecPageFlash(const FlashChipSetup& setup, const JedecPageFlashConfig& config,
                               std::vector<uint8_t> contents, dos_runtime::VirtualClock& clock)
    : FlashModel(setup, std::move(contents), clock), config_(config), sequencer_(), page_(config.page_size) {}

bool JedecPageFlash::ReadsArray() const {
    return mode_ == Mode::ReadArray || mode_ == Mode::Loading || mode_ == Mode::UnlockArmed;
}

void JedecPageFlash::Settle() {
    if (mode_ == Mode::Loading && page_.Empty() && Now() >= last_load_cycle_ + Us(config_.load_window_us)) {
        // Every byte fell into the locked boot block: the load phase ends
        // with nothing to write.
        Become(Mode::ReadArray);
    }
    if (mode_ == Mode::Loading && !page_.Empty() && Now() >= page_.LastLoad() + Us(config_.load_window_us)) {
        // With the default times the write ends 5,150 us after the last load. If that moment has
        // already passed, the code below finishes the write in this same call.
        deadline_ = page_.LastLoad() + Us(config_.load_window_us) + Us(config_.write_cycle_us);
        busy_chip_erase_ = false;
        mode_ = Mode::Busy;
    }
    if (mode_ != Mode::Busy || Now() < deadline_) return;
    if (busy_chip_erase_) {
        EraseRange(0, Size());
    } else {
        WritePage();
    }
    Become(Mode::ReadArray);
}

// Works on the whole page, so bytes that were not loaded end as FFh. Old 3Ch with new F0h gives
// F0h after the erase, but 30h where the erase fails, because the new byte is then ANDed into the
// old one.
void JedecPageFlash::WritePage() {
    const uint32_t start = page_.PageStart();
    // Keeps the loop inside the chip if its end cuts the page short.
    const uint32_t size = std::min(page_.PageSize(), Size() - start);
    const bool erases = !EraseFailsIn(start, size);
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t offset = start + i;
        if (erases) SetCell(offset, 0xFF);
        if (page_.Loaded(i) && !ProgramFailsAt(offset)) SetCell(offset, Cell(offset) & page_.Byte(i));
    }
    page_.Clear();
}

uint8_t JedecPageFlash::OnRead(uint32_t pin) {
    switch (mode_) {
        case Mode::Busy: {
            // A chip erase is polled as if FFh had been written, so bit 7 reads 0 until it ends.
            const uint8_t last = busy_chip_erase_ ? 0xFF : page_.LastByte();
            return uint8_t(ToggleBit() | (~last & 0x80));
        }
        case Mode::Id: return IdByte(pin);
        case Mode::ReadArray:
        case Mode::Loading:
        case Mode::UnlockArmed: return ArrayAtPin(pin);
    }
    return 0xFF;
}

void JedecPageFlash::OnWrite(uint32_t pin, uint8_t value) {
    switch (mode_) {
        case Mode::Busy: return;
        // Every write in the load phase is data, even AAh at 5555h, so no command is recognised
        // until the window has closed.
        case Mode::Loading: LoadByte(pin, value); return;
        case Mode::UnlockArmed:
            // Disarms first, so a write that does not match can still begin a new command sequence
            // below.
            Become(Mode::ReadArray);
            if (value == 0xAA && sequencer_.AtSecond(pin)) {
                UnlockBootBlock();
                return;
            }
            break;
        case Mode::Id:
        case Mode::ReadArray: break;
    }
    const JedecSequencer::Result r = sequencer_.Feed(pin, value);
    Dispatch(r, pin, value);
}

void JedecPageFlash::LoadByte(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    // Recorded before the checks, so that bytes which are not latched still hold an empty load
    // phase open.
    last_load_cycle_ = Now();
    if (!CellAt(pin, offset)) return;
    if (WriteLocked(offset)) return;
    page_.Load(offset, value, Now());
}

void JedecPageFlash::Dispatch(JedecSequencer::Result r, uint32_t pin, uint8_t value) {
    using Step = JedecSequencer::Step;
    switch (r.step) {
        case Step::Pending: return;
        case Step::Reset: Become(Mode::ReadArray); return;
        case Step::Stray:
            if (mode_ == Mode::Id && id_rewritable_ && (pin & 3) < 2) {
                RewriteIdByte(pin, value);
                return;
            }
            Become(Mode::ReadArray);
            // With protection off, the stray write is itself the first byte of the page. A lone
            // F0h does not get here, as the sequencer reports it as a reset.
            if (!protection_) {
                page_.Clear();
                mode_ = Mode::Loading;
                LoadByte(pin, value);
            }
            return;
        case Step::Command:
            if (r.command == 0xA0) {
                protection_ = true;
                page_.Clear();
                // Restarts the window for a load with no bytes yet. With the old time left in
                // place, Settle could end the phase at once.
                last_load_cycle_ = Now();
                Become(Mode::Loading);
            } else if (r.command == 0x90) {
                id_rewritable_ = false;
                Become(Mode::Id);
            } else {
                Become(Mode::ReadArray);
            }
            return;
        case Step::SetupCommand: break;
    }
    switch (r.command) {
        case 0x20:
            protection_ = false;
            Become(Mode::ReadArray);
            return;
        case 0x10:
            if (!sequencer_.AtFirst(pin)) break;
            // Tells Settle, OnRead and OnPowerLoss that this busy period is a chip erase and not a
            // page write.
            busy_chip_erase_ = true;
            deadline_ = Now() + Us(config_.chip_erase_us);
            Become(Mode::Busy);
            return;
        case 0x60:
            if (!config_.six_cycle_id) break;
            id_rewritable_ = true;
            Become(Mode::Id);
            return;
        case 0x40: Become(Mode::UnlockArmed); return;
        default: break;
    }
    Become(Mode::ReadArray);
}

// A cut during a page write leaves the page erased and only its first half written: of 128 bytes,
// loaded bytes 0 to 63 are stored and the rest stay FFh. Bytes still being collected in the load
// phase are dropped.
void JedecPageFlash::OnPowerLoss(uint32_t, uint8_t) {
    if (mode_ == Mode::Busy && busy_chip_erase_) {
        PartiallyErase(0, Size());
    } else if (mode_ == Mode::Busy) {
        // The page was erased and the cut came halfway through writing it.
        const uint32_t start = page_.PageStart();
        const uint32_t size = std::min(page_.PageSize(), Size() - start);
        const bool erases = !EraseFailsIn(start, size);
        for (uint32_t i = 0; i < size; ++i) {
            if (erases) SetCell(start + i, 0xFF);
            if (i < size / 2 && page_.Loaded(i) && !ProgramFailsAt(start + i)) {
                SetCell(start + i, Cell(start + i) & page_.Byte(i));
            }
        }
    }
    page_.Clear();
    Become(Mode::ReadArray);
}

}  // namespace romsmith::machine
