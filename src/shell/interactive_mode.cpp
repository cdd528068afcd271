#include "shell/interactive_mode.h"

#include "platform/line_editor.h"
#include "shell/screen_layout.h"

namespace romsmith::shell {
namespace {
constexpr uint8_t kEnabled = menu_flag::kEnabled;
constexpr uint8_t kDisabled = 0;

namespace main_row {
constexpr uint8_t kSaveBackup = 0, kFlashIncluding = 1, kFlashBackup = 2, kRedetect = 3, kCmos = 4, kAdvanced = 5,
                  kQuit = 7;
}
constexpr uint8_t kCmosBackupRestoreRow = 3;
}  // namespace

InteractiveMode::InteractiveMode(ShellContext& shell, MainFlow& flow, CmosOperations& cmos, CmosRam& cmos_ram,
                                 ConsoleKit& kit, PhysAddr transfer_buffer)
    : shell_(shell),
      flow_(flow),
      kit_(kit),
      menus_(kit),
      operations_(shell, flow.Engine(), flow.Target(), flow.Writer(), flow.Files(), cmos, cmos_ram, transfer_buffer,
                  MenuHooks{[this](const std::string& default_text, uint8_t max_length) {
                                return LineInput(kit_, default_text, max_length);
                            },
                            [this](bool enabled) {
                                menus_.SetMenuItemEnabled(main_menu_, main_row::kFlashBackup, enabled);
                            },
                            [this](bool enabled) {
                                menus_.SetMenuItemEnabled(cmos_menu_, kCmosBackupRestoreRow, enabled);
                            }}) {}

void InteractiveMode::BuildMenus() {
    auto text = [this](MessageId id) { return shell_.Message(id); };
    MenuItem* item = nullptr;

    item = menus_.NewMenuItem(text(MessageId::BackToMainMenu), text(MessageId::HintBackToMainMenu), 4, kEnabled,
                              nullptr, nullptr);
    item = menus_.NewMenuItem(
        text(MessageId::FlashBootBlock), text(MessageId::HintFlashBootBlock), 2, kEnabled,
        [this] { operations_.FlashBootBlock(); }, item);
    item = menus_.NewMenuItem(
        text(MessageId::WriteBootBlock), text(MessageId::HintWriteBootBlock), 1, kEnabled,
        [this] { operations_.SaveBootBlock(); }, item);
    advanced_menu_ = menus_.NewMenuItem(
        text(MessageId::FlashWithoutBootBlock), text(MessageId::HintFlashWithoutBootBlock), 0, kEnabled,
        [this] { operations_.FlashImageFile(BootBlock::Without); }, item);

    item = menus_.NewMenuItem(text(MessageId::BackToMainMenu), text(MessageId::HintBackToMainMenu), 5, kEnabled,
                              nullptr, nullptr);
    item = menus_.NewMenuItem(
        text(MessageId::RestoreBackupCmosData), text(MessageId::HintRestoreBackupCmos), kCmosBackupRestoreRow,
        kDisabled, [this] { operations_.RestoreBackupCmos(); }, item);
    item = menus_.NewMenuItem(
        text(MessageId::ClearCmosData), text(MessageId::HintClearCmos), 2, kEnabled,
        [this] { operations_.ClearCmos(); }, item);
    item = menus_.NewMenuItem(
        text(MessageId::RestoreCmosData), text(MessageId::HintRestoreCmos), 1, kEnabled,
        [this] { operations_.RestoreCmos(); }, item);
    cmos_menu_ = menus_.NewMenuItem(
        text(MessageId::SaveCmosData), text(MessageId::HintSaveCmos), 0, kEnabled, [this] { operations_.SaveCmos(); },
        item);

    item = menus_.NewMenuItem(text(MessageId::Quit), text(MessageId::HintQuit), main_row::kQuit, kEnabled, nullptr,
                              nullptr);
    item = menus_.NewSubmenuItem(text(MessageId::AdvancedSubmenu), text(MessageId::HintAdvancedSubmenu),
                                 main_row::kAdvanced, kEnabled, advanced_menu_, item);
    item = menus_.NewSubmenuItem(text(MessageId::CmosSubmenu), text(MessageId::HintCmosSubmenu), main_row::kCmos,
                                 kEnabled, cmos_menu_, item);
    item = menus_.NewMenuItem(
        text(MessageId::RedetectFlashRom), text(MessageId::HintRedetect), main_row::kRedetect, kEnabled,
        [this] { Redetect(); }, item);
    item = menus_.NewMenuItem(
        text(MessageId::FlashBackupImage), text(MessageId::HintFlashBackupImage), main_row::kFlashBackup, kDisabled,
        [this] { operations_.FlashBackupImage(); }, item);
    item = menus_.NewMenuItem(
        text(MessageId::FlashIncludingBootBlock), text(MessageId::HintFlashIncludingBootBlock),
        main_row::kFlashIncluding, kEnabled, [this] { operations_.FlashImageFile(BootBlock::Including); }, item);
    main_menu_ = menus_.NewMenuItem(
        text(MessageId::WriteBackupImage), text(MessageId::HintWriteBackupImage), main_row::kSaveBackup, kEnabled,
        [this] { operations_.SaveBackupImage(); }, item);
}

void InteractiveMode::ApplyEnableRules() {
    FlashEngine& engine = flow_.Engine();
    if (engine.Status != WriteStatus::NoFailure) {
        menus_.SetMenuItemEnabled(main_menu_, main_row::kFlashIncluding, false);
        menus_.SetMenuItemEnabled(main_menu_, main_row::kAdvanced, false);
    } else if (engine.Chip.Organisation() == ChipOrganisation::WholeChip) {
        menus_.SetMenuItemEnabled(main_menu_, main_row::kAdvanced, false);
    }
    if (shell_.settings.OptPciRom) {
        menus_.SetMenuItemEnabled(main_menu_, main_row::kCmos, false);
        menus_.SetMenuItemEnabled(main_menu_, main_row::kAdvanced, false);
    }
}

void InteractiveMode::Redetect() {
    flow_.Redetect();
    for (uint8_t row : {main_row::kSaveBackup, main_row::kFlashIncluding, main_row::kRedetect, main_row::kCmos,
                        main_row::kAdvanced, main_row::kQuit})
        menus_.SetMenuItemEnabled(main_menu_, row, true);
    menus_.SetMenuItemEnabled(main_menu_, main_row::kFlashBackup, false);
    ApplyEnableRules();
}

void InteractiveMode::Run() {
    Console& screen = shell_.Screen();
    shell_.keyboard.KeyboardEcho();
    screen.MoveTo(layout::kLastWriteLabel);
    screen.SetTextColor(colour::kYellow);
    screen.Write(shell_.Message(MessageId::LastWriteStatusLabel));
    screen.SetTextColor(colour::kWhite);
    screen.Write(shell_.Message(MessageId::NotAvailable));
    screen.TranscribeRow(layout::kLastWriteRow);
    flow_.Report().ShowMemoryLine();
    operations_.TakeCmosBackup();
    screen.SetTextColor(colour::kWhite);
    BuildMenus();
    ApplyEnableRules();
    shell_.LogLine("RomSmith running in interactive mode");
    flow_.Target().LastWriteFailed = false;
    for (;;) {
        menus_.RunMenu(main_menu_);
        if (!flow_.Target().LastWriteFailed) break;
        screen.SetTextColor(colour::kLightRed);
        screen.MoveTo(layout::kQuestion);
        screen.Write(shell_.Message(MessageId::LastWriteFailedQuit));
        char answer = shell_.AskYesNo();
        shell_.ClearRowFrom(layout::kQuestion);
        if (answer != shell_.settings.NoKey) break;
    }
}

}  // namespace romsmith::shell
