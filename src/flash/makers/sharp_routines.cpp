// SHARP LHF00L LPC and firmware-hub parts: Intel status-register chips whose
// erase and program calls are framed by SHARP's configuration commands, and
// whose top 64 KB needs its own release before it takes erase or program.
#include "flash/algorithms/polling.h"
#include "flash/algorithms/shared_algorithms.h"
#include "flash/jedec_commands.h"
#include "flash/makers/maker_routines.h"

namespace romsmith {
namespace {

constexpr ChipOffset kArrayStart{0};
constexpr uint8_t kConfigure = 0x60;
constexpr uint8_t kOpenFrame = 0xDB;
constexpr uint8_t kCloseFrame = 0xBB;
constexpr uint8_t kReleaseTop = 0xD0;
constexpr uint8_t kClearStatus = 0x50;
constexpr uint32_t kTopArea = 0x10000;
constexpr uint32_t kReadyRetryWaitUs = 10;
constexpr uint32_t kReleasePolls = 6000;
constexpr uint32_t kReleasePollWaitUs = 1000;

// Ready, without the erase, program, voltage and protection error bits.
constexpr bool StatusGood(uint8_t status) { return (status & 0xBA) == 0x80; }

void ExpectReady(ChipContext& chip, WriteStatus failure) {
    if (StatusGood(chip.Read(kArrayStart))) return;
    chip.Wait(kReadyRetryWaitUs);
    if (!StatusGood(chip.Read(kArrayStart))) chip.Fail(failure);
}

template <typename Inner>
void SharpFrame(ChipContext& chip, ChipOffset offset, WriteStatus failure, Inner inner) {
    // The checks below read the status register, whose error bits stay from
    // any earlier refused command (detection's reset cycles leave some): they
    // are cleared first so the frame reports only its own failures.
    chip.Write(kArrayStart, kClearStatus);
    chip.Write(kArrayStart, kConfigure);
    chip.Write(kArrayStart, kOpenFrame);
    ExpectReady(chip, failure);

    // The release goes to the first block of the chip's own top 64 KB. A
    // fixed 1F0000h is that block only on the 2 MB part; on the 1 MB parts it
    // lies past the chip's end and, at the top of 4 GB, wraps into low memory.
    const uint32_t top_area = chip.Chip.SizeBytes() - kTopArea;
    if (offset.value >= top_area) {
        const ChipOffset top{top_area};
        chip.Write(kArrayStart, kConfigure);
        chip.Write(top, kReleaseTop);
        const PollResult poll = Poll(chip, top, kReleasePolls, kReleasePollWaitUs, PollOrder::ReadThenWait, Bit7Set);
        if (poll.BudgetUsedUp || !StatusGood(poll.Last)) chip.Fail(failure);
    }

    inner();

    chip.Write(kArrayStart, kConfigure);
    chip.Write(kArrayStart, kCloseFrame);
    ExpectReady(chip, failure);
    // The lock command leaves the chip showing its status; the callers and
    // the verification after them read the array.
    ResetToReadArray(chip.Bus);
}

}  // namespace

void SharpProgram(ChipContext& chip, ChipOffset offset, PhysAddr source) {
    SharpFrame(chip, offset, WriteStatus::ProgramFailure, [&] { IntelByteProgram(chip, offset, source); });
}

void SharpErase(ChipContext& chip, ChipOffset offset) {
    SharpFrame(chip, offset, WriteStatus::EraseFailure, [&] { IntelBlockErase(chip, offset); });
}

}  // namespace romsmith
