#pragma once
// Intel status-register flash: 28F001/002/004/008/016 boot-block and
// FlashFile parts, 28F320J StrataFlash, 82802 and M50 firmware hubs, the
// Atmel AT49LW/LH hubs and the SHARP LHF00L LPC parts.
//
// Models: single-cycle commands at any address: FFh read array, 90h read
// ID (maker at A0 = 0, device at A0 = 1), 70h read status, 50h clear status,
// 40h/10h program set-up then address and data, 20h erase set-up (and the
// part's alternative code, 21h on Atmel's hubs) then D0h at an address in the
// block. After a program or erase command every read returns the status
// register until FFh: bit 7 ready, bit 5 erase error, bit 4 program error,
// bit 3 Vpp low, bit 1 block locked; the error bits stay until 50h. An erase
// set-up followed by anything but D0h is a command sequence error (bits 4 and
// 5). A program that leaves the cell different from the data sets bit 4; a
// block that does not erase sets bit 5 after the erase time. A locked block
// (firmware-hub register, boot block, SHARP lock bit) refuses with bit 1 and
// bit 4 or 5. Unknown commands return to read array.
// SHARP lock commands, 60h followed by: DBh clears the lock bits of every
// block outside the top 64 KB, D0h clears those of the top 64 KB block
// holding the address (a short busy time), BBh sets every lock bit, 01h sets
// the addressed block's bit; all blocks are locked at power-up.
// Not modelled: suspend/resume, write buffers and CFI of the J3 parts, the
// boot-block parts' RP#/WP# pins beyond the boot-block lock fault.
#include <cstdint>
#include <vector>

#include "machine/flash/flash_model.h"

namespace romsmith::machine {

struct IntelFlashConfig {
    uint8_t alt_erase_setup = 0;  // 0: only 20h
    bool sharp_locks = false;
    bool vpp_present = true;  // the board supplies the programming voltage
    uint32_t program_us = 12;
    uint32_t erase_us = 600'000;
    uint32_t lock_clear_us = 20'000;
};

class IntelFlash final : public FlashModel {
public:
    IntelFlash(const FlashChipSetup& setup, const IntelFlashConfig& config, std::vector<uint8_t> contents,
               dos_runtime::VirtualClock& clock);

protected:
    uint8_t OnRead(uint32_t pin) override;
    void OnWrite(uint32_t pin, uint8_t value) override;
    void Settle() override;
    bool ReadsArray() const override { return mode_ == Mode::ReadArray; }
    void OnPowerLoss(uint32_t pin, uint8_t value) override;

private:
    enum class Mode : uint8_t { ReadArray, ReadId, ReadStatus, ProgramSetup, EraseSetup, LockSetup, Busy };
    enum class Job : uint8_t { Program, Erase, LockClear };

    static constexpr uint8_t kReady = 0x80;
    static constexpr uint8_t kEraseError = 0x20;
    static constexpr uint8_t kProgramError = 0x10;
    static constexpr uint8_t kVppLow = 0x08;
    static constexpr uint8_t kLocked = 0x02;

    void Command(uint32_t pin, uint8_t value);
    void StartProgram(uint32_t pin, uint8_t data);
    // Out of line, so that the usual program cycle, on a chip without locks,
    // saves no registers: the cycles of a flash run come by the million.
    [[gnu::noinline]] void StartProgramUnlessLocked(uint32_t offset, uint8_t data);
    [[gnu::noinline]] void StartErase(uint32_t pin);
    // The busy job done: its effect on the cells or locks, then the status.
    [[gnu::noinline]] void FinishJob();
    void EndJob() {
        mode_ = Mode::ReadStatus;
        SettleDueAt(kNothingDue);
    }
    [[gnu::noinline]] void LockCommand(uint32_t pin, uint8_t value);
    void BeginProgram(uint32_t offset, uint8_t data) {
        job_ = Job::Program;
        op_offset_ = offset;
        op_data_ = data;
        StartJob(Us(config_.program_us));
    }
    // Busy with job_ for that long.
    void StartJob(dos_runtime::VirtualClock::Picoseconds length) {
        deadline_ = Now() + length;
        mode_ = Mode::Busy;
        SettleDueAt(deadline_);
    }
    void Refuse(uint8_t bits) {
        status_ |= bits;
        mode_ = Mode::ReadStatus;
    }
    bool SharpLocked(uint32_t start, uint32_t length) const {
        return !sharp_locked_.empty() && AnySharpLockBit(start, length);
    }
    bool AnySharpLockBit(uint32_t start, uint32_t length) const;
    void SetSharpLocks(uint32_t start, uint32_t end, bool locked);

    IntelFlashConfig config_;
    Mode mode_ = Mode::ReadArray;
    uint8_t status_ = 0;  // the sticky error bits
    Job job_ = Job::Program;
    dos_runtime::VirtualClock::Picoseconds deadline_ = 0;
    uint32_t op_offset_ = 0;
    uint32_t op_length_ = 0;
    uint8_t op_data_ = 0xFF;
    std::vector<bool> sharp_locked_;  // per erase unit
};

}  // namespace romsmith::machine
