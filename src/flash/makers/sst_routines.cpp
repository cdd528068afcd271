// SST sector-write parts. The 28x040(A) erases and rewrites one 256-byte
// sector per call behind its read-only software data protection sequences;
// the 29SF/29VF parts erase a 128-byte sector with a JEDEC command and are
// then programmed byte by byte.
#include <array>

#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/jedec_commands.h"
#include "flash/makers/maker_routines.h"

namespace romsmith {
namespace {

constexpr ChipOffset kArrayStart{0};

// Reads of these offsets in this order switch the 28x040's data protection
// off and on.
constexpr std::array<uint32_t, 7> kUnprotectReads{0x1823, 0x1820, 0x1822, 0x0418, 0x041B, 0x0419, 0x041A};
constexpr std::array<uint32_t, 7> kProtectReads{0x1823, 0x1820, 0x1822, 0x0418, 0x041B, 0x0419, 0x040A};

constexpr uint8_t kSst28EraseSetup = 0x20;
constexpr uint8_t kSst28EraseConfirm = 0xD0;
constexpr uint8_t kSst28Program = 0x10;
constexpr uint8_t kSst28Reset = 0xFF;
constexpr uint32_t kSst28EraseStatusAt = 0x7F;
constexpr uint32_t kSst28ErasePolls = 500;
constexpr uint32_t kSst28ErasePollWaitUs = 100;
constexpr int kSst28ProgramAttempts = 4;
constexpr uint32_t kSst28ProgramPolls = 60;
constexpr uint32_t kSst28ProgramPollWaitUs = 1;

constexpr int kSst29EraseAttempts = 4;
constexpr uint8_t kSst29SectorErase = 0x20;
constexpr uint32_t kSst29EraseStartWaits = 15;
constexpr uint32_t kSst29EraseStartWaitUs = 10;
constexpr uint32_t kSst29EraseWaits = 50;
constexpr uint32_t kSst29EraseWaitUs = 1000;

void ReadSequence(ChipContext& chip, const std::array<uint32_t, 7>& offsets) {
    for (uint32_t offset : offsets) chip.Read(ChipOffset(offset));
}

// Bit 7 reads 0 while the chip is busy and true data once it is done; the
// 28x040 has no time-limit bit, so bit 5 of the finished array means nothing.
bool Sst28EraseSector(ChipContext& chip, ChipOffset offset) {
    chip.Write(kArrayStart, kSst28EraseSetup);
    chip.Write(offset, kSst28EraseConfirm);
    const PollResult poll = Poll(chip, offset + kSst28EraseStatusAt, kSst28ErasePolls, kSst28ErasePollWaitUs,
                                 PollOrder::ReadThenWait, [](uint8_t status) { return (status & 0xA0) != 0; });
    if (poll.BudgetUsedUp) chip.Fail(WriteStatus::EraseFailure);
    return Bit7Set(poll.Last);
}

bool Sst28SectorBlank(ChipContext& chip, ChipOffset offset) {
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        if (chip.Read(offset + i) != 0xFF) return false;
    }
    return true;
}

bool Sst28ProgramByte(ChipContext& chip, ChipOffset target, uint8_t value) {
    const uint8_t expected = value & 0x80;
    for (int attempt = 0; attempt < kSst28ProgramAttempts; ++attempt) {
        chip.Write(kArrayStart, kSst28Program);
        chip.Write(target, value);
        const PollResult poll = Poll(
            chip, target, kSst28ProgramPolls, kSst28ProgramPollWaitUs, PollOrder::ReadThenWait,
            [expected](uint8_t status) { return (status & 0x80) == expected || (status & 0x20) != 0; });
        if (poll.BudgetUsedUp) chip.Fail(WriteStatus::ProgramFailure);
        if ((chip.Read(target) & 0x80) == expected) return true;
    }
    return false;
}

}  // namespace

void Sst28SectorWrite(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    ReadSequence(chip, kUnprotectReads);
    const auto give_up = [&](WriteStatus failure) {
        chip.Fail(failure);
        chip.Write(kArrayStart, kSst28Reset);
        ReadSequence(chip, kProtectReads);
    };
    if (!Sst28EraseSector(chip, offset) || !Sst28SectorBlank(chip, offset)) {
        give_up(WriteStatus::EraseFailure);
        return;
    }
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        if (!Sst28ProgramByte(chip, offset + i, chip.SourceByte(source, i))) {
            give_up(WriteStatus::ProgramFailure);
            return;
        }
    }
    ReadSequence(chip, kProtectReads);
}

void Sst29SectorWrite(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    bool erased = false;
    for (int attempt = 0; attempt < kSst29EraseAttempts && !erased; ++attempt) {
        FirstCommandWatch watch(chip, offset, kSst29SectorErase);
        JedecCommand(chip.Bus, 0x80);
        chip.Write(kJedecAddress1, 0xAA);
        chip.Write(kJedecAddress2, 0x55);
        chip.Write(offset, kSst29SectorErase);
        if (!watch.CommandTaken()) {
            JedecCommand(chip.Bus, 0xF0);
            return;
        }
        WaitWhile(chip, offset, kSst29EraseStartWaits, kSst29EraseStartWaitUs,
                  [](uint8_t status) { return (status & 0x08) == 0; });
        WaitWhile(chip, offset, kSst29EraseWaits, kSst29EraseWaitUs,
                  [](uint8_t status) { return (status & 0xA0) == 0; });
        const uint8_t status = chip.Read(offset);
        JedecCommand(chip.Bus, 0xF0);
        erased = Bit7Set(status);
    }
    if (!erased) chip.Fail(WriteStatus::EraseFailure);
    // Programmed also after a failed erase; the verification finds the damage.
    JedecByteProgram(chip, offset, source);
}

}  // namespace romsmith
