// Macronix parts with their own command sets: the 12-volt MX28F1000/2000
// family (Intel-style program and block erase with toggle polling) and the
// MX29F16xx/MX29L16xx/32xx page-program parts with a status byte that reads
// ready in bit 7 and erase and program errors in bits 5 and 4.
#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/jedec_commands.h"
#include "flash/makers/maker_routines.h"

namespace romsmith {
namespace {

constexpr int kAttempts = 4;

constexpr uint8_t kPulseProgramSetup = 0x40;
constexpr uint32_t kProgramToggleBudget = 40;
constexpr uint32_t kProgramToggleWaitUs = 10;
constexpr uint8_t kBlockEraseSetup = 0x20;
constexpr uint8_t kBlockEraseConfirm = 0xD0;
constexpr uint32_t kBlockEraseStartUs = 250;
constexpr uint32_t kEraseToggleBudget = 50000;
constexpr uint32_t kEraseToggleWaitUs = 100;
// The 12-volt parts leave their commands with the Intel reset and the
// JEDEC read command.
constexpr uint8_t kReadArray = 0x00;

constexpr uint8_t kPageProgram = 0xA0;
constexpr uint8_t kClearStatus = 0x50;
constexpr uint8_t kReset = 0xF0;
constexpr uint32_t kCommandStartUs = 300;
constexpr uint32_t kPagePolls = 5000;
constexpr uint32_t kPagePollWaitUs = 100;
constexpr uint32_t kErasePolls = 10000;
constexpr uint32_t kErasePollWaitUs = 1000;

// Ready, without the erase and program error bits.
constexpr bool StatusGood(uint8_t status) { return (status & 0xB0) == 0x80; }

// Waits until two consecutive reads agree in bit 6 or the budget runs out.
void ToggleSettle(ChipContext& chip, ChipOffset at, uint32_t budget, uint32_t wait_us) {
    uint8_t before = chip.Read(at);
    for (uint32_t poll = 0; poll < budget; ++poll) {
        const uint8_t now = chip.Read(at);
        if (SameBit6(now, before)) return;
        chip.Wait(wait_us);
        before = now;
    }
}

void LeaveTwelveVoltCommands(ChipContext& chip) {
    ResetToReadArray(chip.Bus);
    JedecCommand(chip.Bus, kReadArray);
}

// The frame of the page-program parts: up to four attempts of a command,
// each followed by a status poll at `status_at` and a status clear.
template <typename Command>
void StatusFrame(ChipContext& chip, ChipOffset status_at, uint32_t polls, uint32_t wait_us, WriteStatus failure,
                 Command command) {
    bool done = false;
    for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
        command();
        chip.Wait(kCommandStartUs);
        const PollResult poll = Poll(chip, status_at, polls, wait_us, PollOrder::ReadThenWait, Bit7Set);
        if (poll.BudgetUsedUp) chip.Fail(failure);
        const uint8_t status = chip.Read(status_at);
        JedecCommand(chip.Bus, kClearStatus);
        done = StatusGood(status);
    }
    if (!done) chip.Fail(failure);
    JedecCommand(chip.Bus, kReset);
}

}  // namespace

void MacronixPulseProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        const uint8_t value = chip.SourceByte(source, i);
        const ChipOffset target = offset + i;
        bool programmed = false;
        for (int attempt = 0; attempt < kAttempts && !programmed; ++attempt) {
            chip.Write(target, kPulseProgramSetup);
            chip.Write(target, value);
            ToggleSettle(chip, target, kProgramToggleBudget, kProgramToggleWaitUs);
            programmed = chip.Read(target) == value;
        }
        if (!programmed) {
            LeaveTwelveVoltCommands(chip);
            chip.Fail(WriteStatus::ProgramFailure);
            return;
        }
    }
    LeaveTwelveVoltCommands(chip);
}

void MacronixBlockErase(ChipContext& chip, ChipOffset offset) {
    bool erased = false;
    for (int attempt = 0; attempt < kAttempts && !erased; ++attempt) {
        FirstCommandWatch watch(chip, offset, kBlockEraseConfirm);
        chip.Write(offset, kBlockEraseSetup);
        chip.Write(offset, kBlockEraseConfirm);
        chip.Wait(kBlockEraseStartUs);
        if (!watch.CommandTaken()) break;
        ToggleSettle(chip, offset, kEraseToggleBudget, kEraseToggleWaitUs);
        erased = Bit7Set(chip.Read(offset));
    }
    if (!erased) chip.Fail(WriteStatus::EraseFailure);
    LeaveTwelveVoltCommands(chip);
}

void MacronixPageProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    const uint32_t size = chip.ChunkSize();
    StatusFrame(chip, offset + (size - 1), kPagePolls, kPagePollWaitUs, WriteStatus::ProgramFailure, [&] {
        JedecCommand(chip.Bus, kPageProgram);
        chip.Bus.WriteBlock(source, offset, size);
    });
}

void MacronixSectorErase(ChipContext& chip, ChipOffset offset) {
    StatusFrame(chip, offset, kErasePolls, kErasePollWaitUs, WriteStatus::EraseFailure, [&] {
        JedecCommand(chip.Bus, 0x80);
        chip.Write(kJedecAddress1, 0xAA);
        chip.Write(kJedecAddress2, 0x55);
        chip.Write(offset, 0x30);
    });
}

void MacronixChipErase(ChipContext& chip, ChipOffset offset) {
    StatusFrame(chip, offset, kErasePolls, kErasePollWaitUs, WriteStatus::EraseFailure, [&] {
        JedecCommand(chip.Bus, 0x80);
        JedecCommand(chip.Bus, 0x10);
    });
}

}  // namespace romsmith
