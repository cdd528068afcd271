// The 12-volt generation. The "A" parts run embedded algorithms started by
// a two-cycle command and report through data polling (bit 7) and the time
// limit bit 5. The classic 28F parts are programmed and erased by pulses,
// each followed by a verify command and a read, until the data is right.
#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/jedec_commands.h"

namespace romsmith {
namespace {

constexpr ChipOffset kArrayStart{0};

constexpr uint8_t kEmbeddedErase = 0x30;
constexpr uint8_t kEmbeddedProgram = 0x10;
constexpr uint32_t kEmbeddedErasePolls = 25000;
constexpr uint32_t kEmbeddedErasePollWaitUs = 1000;
constexpr int kEmbeddedProgramAttempts = 4;
constexpr uint32_t kEmbeddedProgramPolls = 1000;
constexpr uint32_t kEmbeddedProgramPollWaitUs = 100;

constexpr uint8_t kPulseProgramSetup = 0x40;
constexpr uint8_t kProgramVerify = 0xC0;
constexpr uint8_t kPulseEraseSetup = 0x20;
constexpr uint8_t kEraseVerify = 0xA0;
constexpr int kProgramPulses = 25;
constexpr uint32_t kProgramPulseUs = 10;
constexpr int kErasePulses = 1000;
constexpr uint32_t kErasePulseUs = 10000;
constexpr uint32_t kVerifySettleUs = 6;

// The first offset from 0 whose erase verify does not read FFh; the chip
// size when every byte verified.
uint32_t FirstUnerased(ChipContext& chip) {
    const uint32_t size = chip.Chip.SizeBytes();
    for (uint32_t address = 0; address < size; ++address) {
        const ChipOffset at{address};
        chip.Write(at, kEraseVerify);
        chip.Wait(kVerifySettleUs);
        if (chip.Read(at) != 0xFF) return address;
    }
    return size;
}

}  // namespace

void EmbeddedChipErase(ChipContext& chip, ChipOffset) {
    chip.Write(kArrayStart, kEmbeddedErase);
    chip.Write(kArrayStart, kEmbeddedErase);
    const PollResult poll = Poll(chip, kArrayStart, kEmbeddedErasePolls, kEmbeddedErasePollWaitUs,
                                 PollOrder::WaitThenRead, Bit7Set);
    if (poll.BudgetUsedUp) chip.Fail(WriteStatus::EraseFailure);
}

void EmbeddedByteProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        const uint8_t value = chip.SourceByte(source, i);
        if (value == 0xFF) continue;  // erased bytes already hold it
        const uint8_t expected = value & 0x80;
        const ChipOffset target = offset + i;
        bool programmed = false;
        for (int attempt = 0; attempt < kEmbeddedProgramAttempts && !programmed; ++attempt) {
            chip.Write(target, kEmbeddedProgram);
            chip.Write(target, value);
            const PollResult poll = Poll(
                chip, target, kEmbeddedProgramPolls, kEmbeddedProgramPollWaitUs, PollOrder::ReadThenWait,
                [expected](uint8_t status) { return (status & 0x80) == expected || (status & 0x20) != 0; });
            if (poll.BudgetUsedUp) chip.Fail(WriteStatus::ProgramFailure);
            // Once the algorithm has finished, bit 7 reads true data; the
            // other bits are the byte itself, so bit 5 set is no time-out
            // then. A time-out leaves bit 7 at the complement.
            programmed = (chip.Read(target) & 0x80) == expected;
        }
        if (!programmed) {
            ResetToReadArray(chip.Bus);
            chip.Fail(WriteStatus::ProgramFailure);
            return;
        }
    }
    ResetToReadArray(chip.Bus);
}

void PulseProgram12V(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    for (uint32_t i = 0; i < chip.ChunkSize(); ++i) {
        const uint8_t value = chip.SourceByte(source, i);
        if (value == 0xFF) continue;  // erased bytes already hold it
        const ChipOffset target = offset + i;
        int pulses = 0;
        bool verified = false;
        while (pulses < kProgramPulses && !verified) {
            chip.Write(target, kPulseProgramSetup);
            chip.Write(target, value);
            chip.Wait(kProgramPulseUs);
            chip.Write(target, kProgramVerify);
            chip.Wait(kVerifySettleUs);
            verified = chip.Read(target) == value;
            ++pulses;
        }
        // The pulse budget is the chip's limit: a byte that needed all of
        // it is not trusted, even when the last pulse verified.
        if (pulses == kProgramPulses) {
            ResetToReadArray(chip.Bus);
            chip.Fail(WriteStatus::ProgramFailure);
            return;
        }
    }
    ResetToReadArray(chip.Bus);
}

void PulseErase12V(ChipContext& chip, ChipOffset) {
    const uint32_t size = chip.Chip.SizeBytes();
    bool erased = false;
    for (int pulse = 0; pulse < kErasePulses && !erased; ++pulse) {
        chip.Write(kArrayStart, kPulseEraseSetup);
        chip.Write(kArrayStart, kPulseEraseSetup);
        chip.Wait(kErasePulseUs);
        erased = FirstUnerased(chip) == size;
    }
    if (!erased) chip.Fail(WriteStatus::EraseFailure);
    ResetToReadArray(chip.Bus);
}

}  // namespace romsmith
