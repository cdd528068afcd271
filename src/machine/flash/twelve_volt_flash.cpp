/*
 * Emulates flash that the host programs and erases by timed pulses, with an optional set of
 * self-timed commands when config_.embedded is on. In the pulsed path a set-up code and a second
 * write start a pulse, the next write ends it, and EndPulse passes the elapsed virtual time to
 * ApplyProgramTime or ApplyEraseTime. Time adds up over repeated pulses, so host software has to
 * pulse, verify and repeat until the cells have changed. The embedded path goes through
 * StartEmbedded, which sets a deadline, and Settle then changes the cells. Both paths share
 * address_ and data_, and mode_ decides how each access is taken.
 */
#include "machine/flash/twelve_volt_flash.h"

#include <bit>

namespace romsmith::machine {

namespace {
// The 64-bit type also widens the products with the configured times in StartEmbedded.
constexpr uint64_t kTimeLimitFactor = 10;
}

TwelveVoltFlash::TwelveVoltFlash(const FlashChipSetup& setup, const TwelveVoltFlashConfig& config,
                                 std::vector<uint8_t> contents, dos_runtime::VirtualClock& clock)
    : FlashModel(setup, std::move(contents), clock), config_(config) {}

// Hashes the offset into a fixed number, so cells differ in speed but each behaves the same on
// every run. Offset 0 hashes to 0 and so belongs to the fastest cells for both program and erase.
uint32_t TwelveVoltFlash::CellVariation(uint32_t offset) {
    uint32_t x = offset * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    return x;
}

bool TwelveVoltFlash::ReadsArray() const {
    return mode_ == Mode::ReadArray || mode_ == Mode::ProgramSetup || mode_ == Mode::EraseSetup ||
           mode_ == Mode::EmbeddedProgramSetup || mode_ == Mode::EmbeddedEraseSetup;
}

// Finishes an embedded operation once its time is up; pulses never come through here, as they end
// with a write. A failing operation is left busy.
void TwelveVoltFlash::Settle() {
    if (mode_ != Mode::Busy || busy_fails_ || Now() < deadline_) return;
    if (busy_erase_) {
        EraseRange(0, Size());
    } else {
        ProgramCell(address_, data_);
    }
    mode_ = Mode::ReadArray;
}

uint8_t TwelveVoltFlash::OnRead(uint32_t pin) {
    switch (mode_) {
        case Mode::ReadId: return (pin & 1) ? IdByte(1) : IdByte(0);
        case Mode::ProgramVerify:
        // Verify reads return the byte at the latched address_, whatever address is on the pins.
        case Mode::EraseVerify: return ArrayByte(address_);
        case Mode::Busy: {
            // Bit 7 shows the complement of the data until the byte is done: data 0x5A reads as
            // 0x80. During an erase it is 0, and the finished 0xFF turns it to 1.
            uint8_t s = busy_erase_ ? 0x00 : uint8_t(~data_ & 0x80);
            if (busy_fails_ && Now() >= deadline_) s |= 0x20;
            return s;
        }
        case Mode::ReadArray:
        case Mode::ProgramSetup:
        case Mode::ProgramPulse:
        case Mode::EraseSetup:
        case Mode::ErasePulse:
        case Mode::EmbeddedProgramSetup:
        case Mode::EmbeddedEraseSetup: return ArrayAtPin(pin);
    }
    return 0xFF;
}

// The pulse lasts from the write that started it to now, with no upper limit, so a host that waits
// longer gets more effect. The mode must still be the pulse mode on entry, since it selects which
// kind of time is applied.
void TwelveVoltFlash::EndPulse() {
    const dos_runtime::VirtualClock::Picoseconds pulse = Now() - pulse_start_;
    if (mode_ == Mode::ProgramPulse) ApplyProgramTime(pulse);
    if (mode_ == Mode::ErasePulse) ApplyEraseTime(pulse);
    mode_ = Mode::ReadArray;
}

void TwelveVoltFlash::ApplyProgramTime(dos_runtime::VirtualClock::Picoseconds pulse) {
    if (WriteLocked(address_)) return;
    // Pulses on the same address add up; a new address starts again from zero and remembers the
    // byte as it was before the first pulse. A locked address returns above without being
    // recorded.
    if (programmed_address_ != address_) {
        programmed_address_ = address_;
        program_time_ = 0;
        target_start_ = Cell(address_);
    }
    program_time_ += pulse;
    erase_time_ = 0;
    // A cell needs one to three nominal pulses, depending on its offset.
    const dos_runtime::VirtualClock::Picoseconds needed = Us(kProgramPulseUs) * (1 + CellVariation(address_) % 3);
    if (program_time_ >= needed) {
        ProgramCell(address_, data_);
        return;
    }
    if (ProgramFailsAt(address_)) return;
    // Bits reach their level one after another as the charge builds up.
    uint8_t clearing = target_start_ & uint8_t(~data_);
    const int total = std::popcount(clearing);
    // Counts cleared bits in proportion to the time so far, rounded down. Going from 0xFF to 0x0F
    // clears four bits: after a third of the needed time 4/3 gives 1, after two thirds 8/3 gives
    // 2. The count starts from target_start_, not the current cell, so bits cleared by earlier
    // pulses are not counted as new work.
    const int done = int(uint64_t(total) * program_time_ / needed);
    uint8_t cleared = 0;
    for (int i = 0; i < done; ++i) {
        // Isolates the lowest set bit, so bits clear from the bottom up: 0xF0 yields 0x10 first
        // and leaves the cell at 0xEF.
        const uint8_t low = clearing & uint8_t(-clearing);
        cleared |= low;
        clearing &= uint8_t(~low);
    }
    SetCell(address_, Cell(address_) & uint8_t(~cleared));
}

void TwelveVoltFlash::ApplyEraseTime(dos_runtime::VirtualClock::Picoseconds pulse) {
    // One running total serves the whole array, and ApplyProgramTime sets it back to zero, so
    // consecutive erase pulses build on each other.
    erase_time_ += pulse;
    // Forgets the last programmed address, so the next program pulse reads its starting byte
    // afresh even at the same address.
    programmed_address_ = UINT32_MAX;
    for (uint32_t a = 0; a < Size(); ++a) {
        if (Cell(a) == 0xFF) continue;
        // Needs two to seven nominal pulses by offset, so a partly erased array holds a mix of
        // 0xFF and old bytes. Locked and failing cells keep their contents however long the pulse.
        const dos_runtime::VirtualClock::Picoseconds needed = Us(kErasePulseUs) * (2 + CellVariation(a) % 6);
        if (erase_time_ >= needed && !WriteLocked(a) && !EraseFailsIn(a, 1)) SetCell(a, 0xFF);
    }
}

void TwelveVoltFlash::OnWrite(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    const bool cell = CellAt(pin, offset);
    switch (mode_) {
        case Mode::Busy:
            if (busy_fails_ && value == 0xFF) mode_ = Mode::ReadArray;
            return;
        case Mode::ProgramPulse:
        case Mode::ErasePulse:
            // The write that ends a pulse is also a command. EndPulse must come first: it returns
            // the mode to array reads, which Command then replaces, and it records the programmed
            // address that 0xC0 checks.
            EndPulse();
            Command(pin, value);
            return;
        case Mode::ProgramSetup:
            if (!cell) {
                mode_ = Mode::ReadArray;
                return;
            }
            address_ = offset;
            data_ = value;
            pulse_start_ = Now();
            mode_ = Mode::ProgramPulse;
            return;
        case Mode::EraseSetup:
            // Erase needs 0x20 twice; another second byte cancels it without touching a cell.
            if (value == 0x20) {
                pulse_start_ = Now();
                mode_ = Mode::ErasePulse;
            } else {
                mode_ = Mode::ReadArray;
            }
            return;
        case Mode::EmbeddedProgramSetup:
            if (cell) {
                StartEmbedded(false, offset, value);
            } else {
                mode_ = Mode::ReadArray;
            }
            return;
        case Mode::EmbeddedEraseSetup:
            if (value == 0x30) {
                StartEmbedded(true, 0, 0xFF);
            } else {
                mode_ = Mode::ReadArray;
            }
            return;
        case Mode::ReadArray:
        case Mode::ReadId:
        case Mode::ProgramVerify:
        case Mode::EraseVerify: Command(pin, value); return;
    }
}

void TwelveVoltFlash::Command(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    switch (value) {
        case 0x80:
        case 0x90: mode_ = Mode::ReadId; return;
        case 0x40: mode_ = Mode::ProgramSetup; return;
        // An address latched since then by 0xA0, or a pulse on a locked byte not recorded before,
        // makes the two addresses differ, and the part reads the array instead.
        case 0xC0:
            // Verifies the byte of the last program pulse.
            mode_ = programmed_address_ == address_ ? Mode::ProgramVerify : Mode::ReadArray;
            return;
        case 0x20: mode_ = Mode::EraseSetup; return;
        // The address comes with the command itself, so a host checks the array by sending 0xA0 at
        // each address in turn. Sent during an erase pulse, it also ends that pulse.
        case 0xA0:
            if (CellAt(pin, offset)) {
                address_ = offset;
                mode_ = Mode::EraseVerify;
            } else {
                mode_ = Mode::ReadArray;
            }
            return;
        default: break;
    }
    if (config_.embedded && (value == 0x10 || value == 0x50)) {
        mode_ = Mode::EmbeddedProgramSetup;
    } else if (config_.embedded && value == 0x30) {
        mode_ = Mode::EmbeddedEraseSetup;
    } else {
        mode_ = Mode::ReadArray;
    }
}

void TwelveVoltFlash::StartEmbedded(bool erase, uint32_t offset, uint8_t data) {
    busy_erase_ = erase;
    address_ = offset;
    data_ = data;
    if (erase) {
        // The erase covers the whole array, so the check does too. When it fails, Settle never
        // erases and the cells stay as they were.
        busy_fails_ = EraseFailsIn(0, Size());
        deadline_ = Now() + Us(config_.chip_erase_us * (busy_fails_ ? kTimeLimitFactor : 1));
    } else if (WriteLocked(offset)) {
        busy_fails_ = false;
        deadline_ = Now();  // the locked byte is left as it is
        // Settle will write the cell's own value back, which changes nothing, and status polling
        // is based on that value instead of the refused one.
        data_ = Cell(offset);
    } else {
        const uint8_t cell = Cell(offset);
        // Without a cell fault, it fails when a 0 bit would have to become 1: cell 0x0F with data
        // 0xF0 leaves 0x00. The next line applies such a program at once, because Settle will not.
        busy_fails_ = ProgramFailsAt(offset) ? cell != data : uint8_t(cell & data) != data;
        if (busy_fails_) ProgramCell(offset, data);
        deadline_ = Now() + Us(config_.program_us * (busy_fails_ ? kTimeLimitFactor : 1));
    }
    programmed_address_ = UINT32_MAX;
    mode_ = Mode::Busy;
}

// A running pulse counts for the time it got before power went. A set-up mode waiting for data
// treats the pin and value passed in as a program cut short, unless the byte is locked or outside
// the array. A failing embedded operation changes nothing further.
void TwelveVoltFlash::OnPowerLoss(uint32_t pin, uint8_t value) {
    uint32_t offset = 0;
    switch (mode_) {
        case Mode::ProgramPulse: EndPulse(); break;
        case Mode::ErasePulse: EndPulse(); break;
        case Mode::ProgramSetup:
        case Mode::EmbeddedProgramSetup:
            if (CellAt(pin, offset) && !WriteLocked(offset)) PartiallyProgram(offset, value);
            break;
        case Mode::Busy:
            if (!busy_fails_) {
                if (busy_erase_) {
                    PartiallyErase(0, Size());
                } else {
                    PartiallyProgram(address_, data_);
                }
            }
            break;
        case Mode::ReadArray:
        case Mode::ReadId:
        case Mode::ProgramVerify:
        case Mode::EraseVerify:
        case Mode::EraseSetup:
        case Mode::EmbeddedEraseSetup: break;
    }
    mode_ = Mode::ReadArray;
}

}  // namespace romsmith::machine
