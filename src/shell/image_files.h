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

class ImageFiles {
public:
    ImageFiles(ShellContext& shell, FlashEngine& engine, FlashTarget& target, PhysAddr transfer_buffer)
        : shell_(shell), engine_(engine), target_(target), transfer_buffer_(transfer_buffer) {}

    // False when the file could not be created or written (shown on row 20).
    bool SaveBackupImage(const std::string& name);
    bool SaveBootBlock(const std::string& name);

private:
    // Creates the file and writes count bytes from memory at source through
    // the transfer buffer.
    bool WriteFile(const std::string& name, PhysAddr source, uint32_t count);

    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    PhysAddr transfer_buffer_;
};

}  // namespace romsmith::shell
