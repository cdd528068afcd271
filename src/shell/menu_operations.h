#pragma once
// The operations behind the menu items: each asks for what it needs on rows
// 20 and 22, works, reports, and leaves those rows clear for the menu.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "flash/flash_engine.h"
#include "shell/cmos_operations.h"
#include "shell/flash_target.h"
#include "shell/flash_writer.h"
#include "shell/image_files.h"
#include "shell/shell_context.h"

namespace romsmith::shell {

struct MenuHooks {
    // Reads a file name at the cursor: the default text, the maximum length;
    // empty when the user escaped.
    std::function<std::string(const std::string& default_text, uint8_t max_length)> line_input;
    // "Flash backup BIOS image to Flash ROM" in the main menu.
    std::function<void(bool enabled)> enable_backup_flash;
    // "Restore backup CMOS data" in the CMOS menu.
    std::function<void(bool enabled)> enable_cmos_backup_restore;
};

class MenuOperations {
public:
    MenuOperations(ShellContext& shell, FlashEngine& engine, FlashTarget& target, FlashWriter& writer,
                   ImageFiles& files, CmosOperations& cmos, CmosRam& cmos_ram, PhysAddr transfer_buffer,
                   MenuHooks hooks)
        : shell_(shell),
          engine_(engine),
          target_(target),
          writer_(writer),
          files_(files),
          cmos_(cmos),
          cmos_ram_(cmos_ram),
          transfer_buffer_(transfer_buffer),
          hooks_(std::move(hooks)) {}

    void SaveBackupImage();
    void FlashImageFile(BootBlock boot_block);
    void FlashBootBlock();
    void FlashBackupImage();
    void SaveBootBlock();

    void SaveCmos();
    void RestoreCmos();
    void ClearCmos();
    void RestoreBackupCmos();
    // Registers 14 up to the top, taken when the menus start.
    void TakeCmosBackup();

    // Status row 8 after a file flash.
    void ShowLastWriteStatus();

private:
    std::string Prompt(MessageId message, const std::string& default_text);
    std::string CmosPrompt(const std::string& default_text);
    std::string Answered(std::string_view prompt, std::string name);
    bool OpenForReading(DosFile& file, const std::string& name);
    void Question(MessageId message, ScreenPos at);

    ShellContext& shell_;
    FlashEngine& engine_;
    FlashTarget& target_;
    FlashWriter& writer_;
    ImageFiles& files_;
    CmosOperations& cmos_;
    CmosRam& cmos_ram_;
    PhysAddr transfer_buffer_;
    MenuHooks hooks_;
    std::vector<uint8_t> cmos_backup_;
};

}  // namespace romsmith::shell
