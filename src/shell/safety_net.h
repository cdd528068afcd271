#pragma once
// The guard every write to a chip passes first: before the first write
// since the backup image was read, that image is archived; a backup that
// cannot be stored stops the write before anything reaches the chip. Then
// the flash journal's entry: written before the flash, finished when the
// chip verifies.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
// chip may be reached there. decoded_bytes: the top bytes below 4 GB that
// the chipset decodes for its flash, which narrow the window further (0:
// not known).
Result<void> CheckChipBase(uint32_t base, uint32_t chip_size, uint32_t window_start = kFlashWindowStart,
                           uint32_t decoded_bytes = 0);

// What a flash writes, as its journal entry names it.
struct FlashedImage {
    std::string name;  // the file's whole path, or what in memory is written
    uint32_t size = 0;
    uint32_t crc32 = 0;
};

// The image's bytes in memory, named and summed for the journal.
FlashedImage DescribeImage(Machine& machine, std::string name, PhysAddr at, uint32_t size);
// A file's name as the journal keeps it: its whole path (the name as given
// when it has none).
std::string WholePath(const std::string& name);

class SafetyNet {
public:
    SafetyNet(ShellContext& shell, FlashEngine& engine, FlashTarget& target);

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

    // Before a write: the backup archived (once per backup read) and, for
    // a flash, its journal entry written. Null when the write may go
    // ahead; else the log has said why, nothing may be written, and the
    // text is what the status row or the fatal message shows.
    const char* RefuseWrite(const FlashedImage* flash);
    static constexpr const char* kNotArchived = "Backup could not be archived: nothing was written";
    static constexpr const char* kNotJournaled = "Flash journal entry could not be written: nothing was written";

    // The unfinished flashes the journal holds of this machine, and the
    // entries it could not read, said before anything else: on the
    // screen's message row, in the transcript, the log and the summary.
    void TellUnfinishedFlashes();
    // The chip verified (or already held what a flash would write): every
    // unfinished flash of this target and chip is finished.
    void ChipVerified();
    // The flash stopped before its first erase or program (no chip
    // answered its first command): its own entry is finished, so no later
    // run takes the archive of an empty window for the chip as it was.
    void NothingWritten();
    // --restore: the oldest unfinished flash of this target and chip, whose
    // archive holds the chip as it was before the flashes that broke off;
    // none when there is no such flash.
    const FlashRecord* RestorePoint() const;
    // "the mainboard", "the PCI card at 00:0B.0", "the c't card".
    std::string TargetText() const;

    // "system", "pci-BB-DD-F" or "ct", as archive names carry it.
    std::string TargetName() const;
    // The chip's number: the forced one, else the codes detection read.
    uint16_t ChipNumber() const;

private:
    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    bool archived_ = false;
    std::string archive_;    // the archive of this backup; empty: none taken
    std::string own_entry_;  // the entry of this run's flash until the chip verifies
    // The journal's unfinished flashes, those this run began included.
    std::vector<FlashRecord> unfinished_;
    // The journal entry of the flash about to begin, unless one of this
    // run is still open (a retry, the backup flashed back after a failed
    // flash), in a dry run or without a journal.
    Result<void> BeginFlash(const FlashedImage& image);

    ChipTwin* twin_ = nullptr;                // on the bus during a dry run
    std::unique_ptr<FlashRoute> real_route_;  // the route the twin stands in for
};

}  // namespace romsmith::shell
