// JEDEC (AMD-style) chips: commands behind the AAh/55h unlock cycles, an
// embedded algorithm in the chip, and its progress shown by data polling
// (bit 7 reads the complement of the data until the byte is written) and
// toggle polling (bit 6 changes on every read while the chip is busy).
#include <array>

#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/jedec_commands.h"

namespace romsmith {
namespace {

constexpr int kAttempts = 4;
constexpr uint8_t kProgram = 0xA0;
constexpr uint8_t kEraseSetup = 0x80;
constexpr uint8_t kChipErase = 0x10;
constexpr uint8_t kSectorErase = 0x30;
constexpr uint8_t kReset = 0xF0;

constexpr uint32_t kDataPollWaits = 30;
constexpr uint32_t kDataPollWaitUs = 10;
constexpr uint32_t kToggleBudget = 25000;
constexpr uint32_t kToggleWaitUs = 1000;
constexpr uint32_t kEraseStartWaits = 15;
constexpr uint32_t kEraseStartWaitUs = 10;
constexpr uint32_t kChipEraseWaits = 40000;
constexpr uint32_t kChipEraseWaitUs = 1000;
constexpr uint32_t kPageWriteWaitUs = 5000;
constexpr uint32_t kPagePolls = 1000;
constexpr uint32_t kPagePollWaitUs = 50;

// True when two consecutive reads agreed in bit 6 before the budget ran out.
bool ToggleSettled(ChipContext& chip, ChipOffset offset) {
    uint32_t budget = kToggleBudget;
    uint8_t before = chip.Read(offset);
    for (;;) {
        const uint8_t now = chip.Read(offset);
        if (SameBit6(now, before) || budget == 0) break;
        before = chip.Read(offset);
        chip.Wait(kToggleWaitUs);
        --budget;
    }
    return budget != 0;
}

// The first page of a write range that is to change something. A page
// write shows no status while the chip loads it, and a short write may be
// over before the first poll, so the page itself is the evidence: one that
// reads after the first attempt just as before, and one value throughout
// (what a window without a chip reads), was taken by no chip. A page of
// varied bytes that did not change (a locked boot block) is left to the
// verification.
class FirstPageWatch {
public:
    FirstPageWatch(ChipContext& chip, ChipOffset offset, PhysAddr source) : chip_(chip), offset_(offset) {
        if (!chip.AnswerUnproven) return;
        bool changes = false;
        for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
            before_[i] = chip.Read(offset + i);
            changes = changes || before_[i] != chip.SourceByte(source, i);
        }
        armed_ = changes;
    }
    // After the first attempt's polls; false when nothing took the page.
    bool PageTaken() {
        if (!armed_) return true;
        armed_ = false;
        chip_.AnswerUnproven = false;
        for (uint32_t i = 0; i < chip_.ChunkSize(); ++i) {
            if (before_[i] != before_[0] || chip_.Read(offset_ + i) != before_[i]) return true;
        }
        chip_.Fail(WriteStatus::NoChip);
        return false;
    }

private:
    ChipContext& chip_;
    ChipOffset offset_;
    bool armed_ = false;
    std::array<uint8_t, kMaxChunkSize> before_{};
};

}  // namespace

void JedecByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        const uint8_t value = chip.SourceByte(source, i);
        if (value == 0xFF) continue;  // erased bytes already hold it
        const ChipOffset target = offset + i;
        bool programmed = false;
        for (int attempt = 0; attempt < kAttempts && !programmed; ++attempt) {
            JedecCommand(chip.Bus, kProgram);
            chip.Write(target, value);
            uint8_t status = chip.Read(target);
            for (uint32_t waits = 0; !SameBit7(status, value) && waits < kDataPollWaits; ++waits) {
                chip.Wait(kDataPollWaitUs);
                status = chip.Read(target);
            }
            programmed = SameBit7(chip.Read(target), value);
        }
        if (!programmed) {
            chip.Fail(WriteStatus::ProgramFailure);
            JedecCommand(chip.Bus, kReset);
            return;
        }
    }
    JedecCommand(chip.Bus, kReset);
}

void JedecSectorErase(ChipContext& chip, ChipOffset offset) { JedecSectorEraseWith(chip, offset, kSectorErase); }

void JedecSectorEraseWith(ChipContext& chip, ChipOffset offset, uint8_t erase_command) {
    // Only an attempt that timed out is repeated; the verification judges
    // the contents of one that finished.
    bool settled = false;
    for (int attempt = 0; attempt < kAttempts && !settled; ++attempt) {
        FirstCommandWatch watch(chip, offset, erase_command);
        JedecCommand(chip.Bus, kEraseSetup);
        chip.Write(kJedecAddress1, 0xAA);
        chip.Write(kJedecAddress2, 0x55);
        chip.Write(offset, erase_command);
        if (!watch.CommandTaken()) {
            JedecCommand(chip.Bus, kReset);
            return;
        }
        settled = ToggleSettled(chip, offset);
        JedecCommand(chip.Bus, kReset);
    }
    if (!settled) chip.Fail(WriteStatus::EraseFailure);
}

void JedecChipErase(ChipContext& chip, ChipOffset offset) {
    bool erased = false;
    for (int attempt = 0; attempt < kAttempts && !erased; ++attempt) {
        FirstCommandWatch watch(chip, offset, kChipErase);
        JedecCommand(chip.Bus, kEraseSetup);
        JedecCommand(chip.Bus, kChipErase);
        if (!watch.CommandTaken()) {
            JedecCommand(chip.Bus, kReset);
            return;
        }
        // Bit 3 shows that the erase has begun; then bit 7 (done) or bit 5
        // (the chip's own time limit) ends the wait.
        WaitWhile(chip, offset, kEraseStartWaits, kEraseStartWaitUs,
                  [](uint8_t status) { return (status & 0x08) == 0; });
        WaitWhile(chip, offset, kChipEraseWaits, kChipEraseWaitUs, [](uint8_t status) { return (status & 0xA0) == 0; });
        const uint8_t status = chip.Read(offset);
        JedecCommand(chip.Bus, kReset);
        erased = Bit7Set(status);
    }
    if (!erased) chip.Fail(WriteStatus::EraseFailure);
}

void ProgramPage(ChipContext& chip, ChipOffset offset, PhysAddr source, const PageWriteTiming& timing) {
    const uint32_t size = chip.ChunkSize();
    const ChipOffset last = offset + (size - 1);
    const uint8_t expected = chip.SourceByte(source, size - 1) & 0x80;
    bool programmed = false;
    Machine& machine = chip.Bus.Hardware().machine();
    FirstPageWatch watch(chip, offset, source);
    for (int attempt = 0; attempt < timing.Attempts && !programmed; ++attempt) {
        if (!machine.EnterTimedSection()) {
            chip.Fail(WriteStatus::ProgramFailure);
            return;
        }
        JedecCommand(chip.Bus, kProgram);
        chip.Bus.WriteBlock(source, offset, size);
        machine.LeaveTimedSection();
        chip.Wait(timing.WriteWaitUs);
        const PollResult poll = Poll(chip, last, timing.Polls, timing.PollWaitUs, PollOrder::ReadThenWait,
                                     [expected](uint8_t status) { return (status & 0x80) == expected; });
        if (!watch.PageTaken()) return;
        if (poll.BudgetUsedUp) chip.Fail(WriteStatus::ProgramFailure);
        programmed = (chip.Read(last) & 0x80) == expected;
    }
    if (!programmed) chip.Fail(WriteStatus::ProgramFailure);
}

void JedecPageProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    ProgramPage(chip, offset, source, PageWriteTiming{kAttempts, kPageWriteWaitUs, kPagePolls, kPagePollWaitUs});
}

}  // namespace romsmith
