#pragma once
// After the command line: the machine checks, the chipset, flat real mode,
// the target and its chip, the backup read, then the batch actions in their
// fixed order (save, verify, quit, repair, unlock, emergency flash) or the
// menus.
// The exit handler undoes every change to the machine on every way out.
#include <functional>
#include <optional>
#include <string>

#include "flash/flash_engine.h"
#include "platform/extended_memory.h"
#include "shell/card_target.h"
#include "shell/chip_report.h"
#include "shell/flash_target.h"
#include "shell/flash_writer.h"
#include "shell/image_files.h"
#include "shell/safety_net.h"
#include "shell/shell_context.h"
#include "shell/write_gate.h"

namespace romsmith::shell {

// The chipset and board support as the main flow uses it.
struct ChipsetServices {
    // False when no PCI host bridge answered.
    std::function<bool()> identify;
    std::function<std::string()> chipset_name;
    // False when switching off could not show the gate closed.
    std::function<bool(bool on)> set_flash_write_access;
    // Bytes below 4 GB the identified chipset decodes for its flash; 0 when
    // not known.
    std::function<uint32_t()> decoded_flash_bytes;
    // DMI board information and, where it applies, the Award BIOS ID.
    std::function<void()> identify_board;
    // What identify_board found.
    std::function<RunningBoard()> running_board;
};

class MainFlow {
public:
    MainFlow(ShellContext& shell, ExtendedMemory& memory, FlashEngine& engine, ChipsetServices chipset,
             ExitChain& exits, std::function<void()> interactive_mode);

    // Runs from the CMOS-only check to the end of the run.
    [[noreturn]] void Run(bool cmos_options_failed);

    // The main menu's "Redetect Flash ROM": undoes the machine set-up, sets
    // it up again, identifies the chip anew and reads a new backup.
    void Redetect();

    // What runs when no batch action ends the run.
    void SetInteractiveMode(std::function<void()> interactive_mode) { interactive_mode_ = std::move(interactive_mode); }

    FlashEngine& Engine() { return engine_; }
    PhysAddr TransferBuffer() const { return transfer_buffer_; }
    FlashTarget& Target() { return target_; }
    FlashWriter& Writer() { return writer_; }
    ImageFiles& Files() { return files_; }
    ChipReport& Report() { return report_; }
    CardTarget& Cards() { return cards_; }
    WriteGate& Gate() { return gate_; }

private:
    // Identifies the chipset (fatal without a PCI bus unless the target
    // needs none) and shows and logs its name.
    void IdentifyChipset();
    void SetUpMemory();
    void SelectTarget();
    void IdentifyChip();
    // Ends the run when the command line's chip base is not flash (chip_size
    // 0: before the chip is known).
    void RefuseBaseUnlessFlash(uint32_t chip_size);
    // The chip read into BackupImage, as the safety net then takes it; the
    // run ends (exit code 1) when the machine cannot reach the chip there.
    void ReadBackupImage();
    void EmergencyFlash();
    // --restore: the archive of the chip's oldest unfinished flash becomes
    // the emergency flash's image; without one the run ends (exit code 1).
    void SelectRestore();
    // Opens an image to be placed against the chip's top and returns its
    // size; a file that cannot be opened or placed, or is empty, ends the run
    // (when_empty says what was not done).
    uint32_t OpenImageFile(const std::string& name, DosFile& file, const char* when_empty);
    // --verify: the chip compared with the image, then the run ends (0 when
    // the chip holds it, 7 when not).
    [[noreturn]] void VerifyOnly(const std::string& name);
    void SendChipSequence();
    void ExitHandler();
    PhysAddr AllocateTransferBuffer();

    ShellContext& shell_;
    ExtendedMemory& memory_;
    FlashEngine& engine_;
    ChipsetServices chipset_;
    ExitChain& exits_;
    std::function<void()> interactive_mode_;
    FlashTarget target_;
    WriteGate gate_;
    PhysAddr transfer_buffer_;
    SafetyNet safety_;
    FlashWriter writer_;
    ImageFiles files_;
    ChipReport report_;
    CardTarget cards_;
    std::optional<std::string> start_directory_;
};

}  // namespace romsmith::shell
