// Intel status-register chips: program and erase run in the chip's write
// state machine, and the status register (bit 7 ready, 5 erase error,
// 4 program error, 3 programming voltage low) reports the outcome.
#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/chip_cycles.h"
#include "flash/jedec_commands.h"

namespace romsmith {
namespace {

constexpr int kAttempts = 4;
constexpr uint8_t kProgramSetup = 0x40;
constexpr uint8_t kEraseConfirm = 0xD0;
constexpr uint8_t kClearStatus = 0x50;
constexpr uint8_t kReadStatus = 0x70;

constexpr uint32_t kProgramPolls = 100;
constexpr uint32_t kProgramPollWaitUs = 10;
constexpr uint32_t kErasePolls = 65000;
constexpr uint32_t kErasePollWaitUs = 1000;

// Ready, and neither the program error nor the voltage bit.
constexpr bool ProgramSucceeded(uint8_t status) { return (status & 0x98) == 0x80; }
// Ready, and none of the erase error, program error and voltage bits.
constexpr bool EraseSucceeded(uint8_t status) { return (status & 0xB8) == 0x80; }

// The first command of a write range asks for the status register (70h)
// and reads it at `at`. An idle chip shows its write state machine ready
// (bit 7); whatever it shows, bits 6 and 2 (erase and program suspended,
// or reserved) and 0 (reserved) read 0 when no suspend was given. A read
// with any of those bits set (the FFh of a bus where no one answers), or a
// busy status that is just the byte read there before the command, comes
// from no such chip: the range stops there, before its first erase or
// program, instead of polling for minutes.
bool IntelChipAnswers(ChipContext& chip, ChipOffset at) {
    if (!chip.AnswerUnproven) return true;
    chip.AnswerUnproven = false;
    const uint8_t before = chip.Read(at);
    chip.Write(at, kReadStatus);
    const uint8_t status = chip.Read(at);
    if (IntelStatusPossible(status) && (Bit7Set(status) || status != before)) return true;
    chip.Fail(WriteStatus::NoChip);
    ResetToReadArray(chip.Bus);
    return false;
}

void IntelEraseWith(ChipContext& chip, ChipOffset offset, uint8_t setup) {
    if (!IntelChipAnswers(chip, offset)) return;
    bool erased = false;
    for (int attempt = 0; attempt < kAttempts && !erased; ++attempt) {
        chip.Write(offset, setup);
        chip.Write(offset, kEraseConfirm);
        const PollResult poll = Poll(chip, offset, kErasePolls, kErasePollWaitUs, PollOrder::ReadThenWait, Bit7Set);
        if (poll.BudgetUsedUp) chip.Fail(WriteStatus::EraseFailure);
        const uint8_t status = chip.Read(offset);
        chip.Write(offset, kClearStatus);
        erased = EraseSucceeded(status);
    }
    if (!erased) chip.Fail(WriteStatus::EraseFailure);
    ResetToReadArray(chip.Bus);
}

}  // namespace

void IntelByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    ChipCycles cycles(chip);
    const uint32_t chunk = chip.ChunkSize();
    for (uint32_t i = 0; i < chunk; ++i) {
        const uint8_t value = cycles.SourceByte(source, i);
        if (value == 0xFF) continue;  // erased bytes already hold it
        const ChipOffset target = offset + i;
        if (!IntelChipAnswers(chip, target)) return;
        bool programmed = false;
        for (int attempt = 0; attempt < kAttempts && !programmed; ++attempt) {
            cycles.Write(target, kProgramSetup);
            cycles.Write(target, value);
            const PollResult poll = Poll(cycles, target, kProgramPolls, kProgramPollWaitUs, PollOrder::ReadThenWait,
                                         Bit7Set);
            if (poll.BudgetUsedUp) chip.Fail(WriteStatus::ProgramFailure);
            const uint8_t status = cycles.Read(target);
            cycles.Write(target, kClearStatus);
            programmed = ProgramSucceeded(status);
        }
        if (!programmed) {
            ResetToReadArray(chip.Bus);
            chip.Fail(WriteStatus::ProgramFailure);
            return;
        }
    }
    ResetToReadArray(chip.Bus);
}

void IntelBlockErase(ChipContext& chip, ChipOffset offset) { IntelEraseWith(chip, offset, 0x20); }

void IntelBlockErase21(ChipContext& chip, ChipOffset offset) { IntelEraseWith(chip, offset, 0x21); }

}  // namespace romsmith
