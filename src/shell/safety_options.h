#pragma once
// The host's guards around every write to a chip, beyond the program's own
// questions: the archive of the backup image taken before the first write,
// the flash journal that finds a broken-off flash again,
// the image checks (and the user's leave to skip them), and the dry run that
// sends every write to an emulated twin of the chip.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "flash/chip_twin.h"
#include "platform/flash_journal.h"
#include "platform/result.h"

namespace romsmith::shell {

// Copies the image's bytes from offset on into `into`. The archive takes
// the image in pieces, so the image stays where the program holds it (a
// 16 MB backup in extended memory) instead of being copied whole first.
using ImagePieces = std::function<void(size_t offset, std::span<uint8_t> into)>;

struct ArchiveRequest {
    std::string target;  // "system", "pci-BB-DD-F" or "ct"
    uint16_t chip_id = 0;
    size_t size = 0;  // bytes of the image
    ImagePieces read;
    std::string suffix;  // before ".bin": "" for a backup, "_dryrun" for a dry run's result
};

struct SafetyOptions {
    // Stores an image complete-or-nothing under a new name and says where
    // it now lies; on an error nothing was stored. Empty: archives are off.
    std::function<Result<std::string>(const ArchiveRequest&)> archive;
    // Images that fail the content checks are flashed all the same.
    bool accept_image = false;
    // Images whose identity differs from the board's are flashed all the same.
    bool other_board = false;
    // Every erase unit of a range is written, the unchanged ones too.
    bool all_blocks = false;
    // A chip whose program row is known to leave it half-written is written
    // all the same.
    bool known_risk = false;
    // Writes go to a twin of the chip made by this factory.
    bool dry_run = false;
    ChipTwinFactory twin;
    // The flash journal of this machine; none: flashes are not journalled.
    FlashJournal* journal = nullptr;
    // --restore: the archive of the oldest unfinished flash of the chip is
    // flashed back.
    bool restore = false;
    // Where a chip base given on the command line may lie (up to 4 GB).
    uint32_t flash_window_start = 0xFF000000u;
    // The window narrows further to the flash range the identified chipset
    // decodes (a real machine; the emulated boards decode all of it).
    bool chipset_decoded_window = false;
};

}  // namespace romsmith::shell
