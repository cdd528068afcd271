// Atmel AT49 whole-chip parts (JEDEC chip erase and byte program with short
// data polling) and AT29 page-write parts (one page behind one A0h command,
// written by the chip in one go).
#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/jedec_commands.h"
#include "flash/makers/maker_routines.h"

namespace romsmith {
namespace {

constexpr ChipOffset kArrayStart{0};
constexpr uint32_t kChipErasePolls = 20000;
constexpr uint32_t kChipErasePollWaitUs = 1000;
constexpr uint32_t kBytePolls = 10;
constexpr uint32_t kBytePollWaitUs = 10;
constexpr int kPageAttempts = 4;
constexpr uint32_t kPageWriteWaitUs = 10000;
constexpr uint32_t kPagePolls = 100;
constexpr uint32_t kPagePollWaitUs = 10;

}  // namespace

void AtmelChipErase(ChipContext& chip, ChipOffset) {
    FirstCommandWatch watch(chip, kArrayStart, 0x10);
    JedecCommand(chip.Bus, 0x80);
    JedecCommand(chip.Bus, 0x10);
    if (!watch.CommandTaken()) {
        JedecCommand(chip.Bus, 0xF0);
        return;
    }
    const PollResult poll = Poll(chip, kArrayStart, kChipErasePolls, kChipErasePollWaitUs, PollOrder::WaitThenRead,
                                 Bit7Set);
    if (poll.BudgetUsedUp) chip.Fail(WriteStatus::EraseFailure);
}

void AtmelByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    // No retry and no early end: a byte that does not finish in time is
    // reported and the rest of the chunk is still written.
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        const uint8_t value = chip.SourceByte(source, i);
        const ChipOffset target = offset + i;
        JedecCommand(chip.Bus, 0xA0);
        chip.Write(target, value);
        const PollResult poll = Poll(chip, target, kBytePolls, kBytePollWaitUs, PollOrder::WaitThenRead,
                                     [value](uint8_t status) { return SameBit7(status, value); });
        if (poll.BudgetUsedUp) chip.Fail(WriteStatus::ProgramFailure);
    }
}

void AtmelPageWrite(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    ProgramPage(chip, offset, source, PageWriteTiming{kPageAttempts, kPageWriteWaitUs, kPagePolls, kPagePollWaitUs});
}

}  // namespace romsmith
