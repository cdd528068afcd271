#pragma once
// The bounded status loops the algorithms are built from. No loop waits for
// a chip without a budget: a chip that never answers costs a fixed time.
#include <cstdint>

#include "flash/chip_context.h"

namespace romsmith {

enum class PollOrder {
    ReadThenWait,  // read, wait, then look at what was read
    WaitThenRead,  // wait, then read and look
};

struct PollResult {
    uint8_t Last = 0;           // the last status read
    bool BudgetUsedUp = false;  // every poll of the budget ran, also when the last one saw the answer
};

// Reads the status at `at` up to `budget` times with a wait beside each read
// and stops as soon as done(status) holds.
// chip: a ChipContext, or the ChipCycles of one routine call.
template <typename Chip, typename Done>
PollResult Poll(Chip& chip, ChipOffset at, uint32_t budget, uint32_t wait_us, PollOrder order, Done done) {
    PollResult result;
    for (uint32_t poll = 1; poll <= budget; ++poll) {
        if (order == PollOrder::WaitThenRead) chip.Wait(wait_us);
        result.Last = chip.Read(at);
        if (order == PollOrder::ReadThenWait) chip.Wait(wait_us);
        if (done(result.Last)) {
            result.BudgetUsedUp = poll == budget;
            return result;
        }
    }
    result.BudgetUsedUp = true;
    return result;
}

// While busy(status read at `at`) holds and fewer than max_waits waits were
// made, waits; a chip still busy afterwards is left to the caller's check.
template <typename Busy>
void WaitWhile(ChipContext& chip, ChipOffset at, uint32_t max_waits, uint32_t wait_us, Busy busy) {
    uint32_t waits = 0;
    while (busy(chip.Read(at)) && waits < max_waits) {
        chip.Wait(wait_us);
        ++waits;
    }
}

// The first erase command of a write range, on the families whose status
// shows at once that a chip took a command: while the chip's algorithm runs,
// bit 6 changes from read to read, and a protected sector still toggles for
// the time the chip takes to look at it. Two reads right after the command
// that agree with each other, and show the byte read there before it or the
// command's own last byte (RAM keeps what is written), come from no chip (a
// floating bus, a window reading 00h, a ROM, RAM) or from one whose write
// cycles are blocked: the range stops there (NoChip) instead of polling for
// its whole budget. Later commands of the range are not watched.
class FirstCommandWatch {
public:
    FirstCommandWatch(ChipContext& chip, ChipOffset at, uint8_t last_command_byte)
        : chip_(chip), at_(at), command_(last_command_byte), armed_(chip.AnswerUnproven) {
        if (armed_) before_ = chip.Read(at);
    }
    // Right after the command; false when nothing took it.
    bool CommandTaken() {
        if (!armed_) return true;
        armed_ = false;
        chip_.AnswerUnproven = false;
        const uint8_t first = chip_.Read(at_);
        const uint8_t second = chip_.Read(at_);
        if (second != first || (first != before_ && first != command_)) return true;
        chip_.Fail(WriteStatus::NoChip);
        return false;
    }

private:
    ChipContext& chip_;
    ChipOffset at_;
    uint8_t command_;
    bool armed_;
    uint8_t before_ = 0;
};

constexpr bool Bit7Set(uint8_t status) { return (status & 0x80) != 0; }
constexpr bool SameBit7(uint8_t a, uint8_t b) { return ((a ^ b) & 0x80) == 0; }
constexpr bool SameBit6(uint8_t a, uint8_t b) { return ((a ^ b) & 0x40) == 0; }
// An Intel-style status register after a command that no suspend command
// followed: bits 6 (erase suspended), 2 (program suspended, reserved on the
// older parts) and 0 (reserved) read 0.
constexpr bool IntelStatusPossible(uint8_t status) { return (status & 0x45) == 0; }

}  // namespace romsmith
