#pragma once
// Saving the backup image held in memory and the chip's boot block as raw
// files: byte i of the file is the byte at chip offset i (of the boot block
// for a boot-block file). Files are written complete-or-nothing: a failed
// save keeps an existing file of that name.
#include <string>

#include "flash/flash_engine.h"
#include "shell/flash_target.h"
#include "shell/shell_context.h"

namespace romsmith::shell {

// What a failed save does: shown on row 20, where the menus go on, or the
// run's end with the reason beside "Unable to write file!" (a save the
// command line asked for, which must be made before anything else runs).
enum class SaveFailure { Shown, EndsTheRun };

class ImageFiles {
public:
    ImageFiles(ShellContext& shell, FlashEngine& engine, FlashTarget& target, PhysAddr transfer_buffer)
        : shell_(shell), engine_(engine), target_(target), transfer_buffer_(transfer_buffer) {}

    // False when the file could not be created or written (shown on row 20).
    bool SaveBackupImage(const std::string& name, SaveFailure on_failure = SaveFailure::Shown);
    bool SaveBootBlock(const std::string& name);

private:
    // Creates the file and writes count bytes from memory at source through
    // the transfer buffer.
    bool WriteFile(const std::string& name, PhysAddr source, uint32_t count, SaveFailure on_failure);
    // A save that failed, as on_failure says; shown is row 20's message.
    bool SaveFailed(const std::string& name, SaveFailure on_failure, MessageId shown);

    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    PhysAddr transfer_buffer_;
};

}  // namespace romsmith::shell
