#pragma once
// The guard every write to a chip passes first: before the first write
// since the backup image was read, that image is archived; a backup that
// cannot be stored stops the write before anything reaches the chip.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "flash/flash_engine.h"
#include "platform/result.h"
#include "shell/flash_target.h"
#include "shell/shell_context.h"

namespace romsmith::shell {

// The flash window: the 16 MB below 4 GB, where the system ROM ends at the
// top. The largest chips of the table (16 MB StrataFlash parts) fill all of
// it, placed at FF000000h, and the emulated PC's boards decode all of it;
// firmware hubs keep to its top 4 MB.
inline constexpr uint32_t kFlashWindowStart = 0xFF000000u;
// A real machine's window: the 4 MB below 4 GB. Below it a firmware hub
// maps its lock registers (FF400000h-FFBFFFFFh), which take a command
// cycle as a write to a lock, and other devices decode the rest.
inline constexpr uint32_t kRealFlashWindowStart = 0xFFC00000u;
// Room the chip's command cycles need above its base before its size is
// known (the highest command address is 5555h).
inline constexpr uint32_t kCommandReach = 0x10000u;

// Why a chip base given on the command line is not flash (it lies in RAM,
// in the video or BIOS segments, or below the flash window), or cannot hold
// a chip of chip_size bytes (0: not known yet) below 4 GB; empty when the
// chip may be reached there.
Result<void> CheckChipBase(uint32_t base, uint32_t chip_size, uint32_t window_start = kFlashWindowStart);

class SafetyNet {
public:
    SafetyNet(ShellContext& shell, FlashEngine& engine, FlashTarget& target)
        : shell_(shell), engine_(engine), target_(target) {}

    // The backup image holds what the chip held just now (read at start or
    // at a redetection): the next write archives it again. In a dry run the
    // twin of the chip, holding that image, takes the chip's place on the
    // flash bus; a chip without a model ends the run.
    void BackupRead();
    // Before a redetection: the real chip's route goes back on the bus.
    void BeforeRedetect();

    bool DryRun() const { return shell_.safety.dry_run; }
    // After an operation that wrote to the twin: what the chip would now
    // hold is archived, and the log and transcript say so, whether the
    // verification passed (none: the operation verifies nothing) and that
    // the chip was not written.
    void ReportDryRun(std::optional<bool> verified);

    // True when the write may go ahead. False when the backup could not be
    // archived: the log says why, and nothing may be written.
    bool BeforeWrite();

    // The text the status row or the fatal message shows when BeforeWrite
    // refused.
    static constexpr const char* kNotArchived = "Backup could not be archived: nothing was written";

    // "system", "pci-BB-DD-F" or "ct", as archive names carry it.
    std::string TargetName() const;
    // The chip's number: the forced one, else the codes detection read.
    uint16_t ChipNumber() const;

private:
    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    bool archived_ = false;
    ChipTwin* twin_ = nullptr;                // on the bus during a dry run
    std::unique_ptr<FlashRoute> real_route_;  // the route the twin stands in for
};

}  // namespace romsmith::shell
