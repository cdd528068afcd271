#include "shell/interactive_mode.h"

#include "shell/screen_layout.h"
#include "ui/line_editor.h"

namespace romsmith::shell {

// The hooks capture this, so the object has to stay at its address for as long as operations_ can
// call them.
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
                            [this](bool enabled) { SetEnabled(MenuAction::FlashBackupImage, enabled); },
                            [this](bool enabled) { SetEnabled(MenuAction::RestoreBackupCmos, enabled); }}) {}

// Returns a reference to the stored pointer so that BuildMenu can fill it in; it is null until
// that menu has been built.
MenuItem*& InteractiveMode::FirstItem(MenuName menu) { return first_items_[size_t(menu)]; }

std::function<void()> InteractiveMode::ActionOf(MenuAction action) {
    switch (action) {
        case MenuAction::SaveBackupImage: return [this] { operations_.SaveBackupImage(); };
        case MenuAction::FlashIncludingBootBlock: return [this] { operations_.FlashImageFile(BootBlock::Including); };
        case MenuAction::FlashBackupImage: return [this] { operations_.FlashBackupImage(); };
        case MenuAction::Redetect: return [this] { Redetect(); };
        case MenuAction::FlashWithoutBootBlock: return [this] { operations_.FlashImageFile(BootBlock::Without); };
        case MenuAction::SaveBootBlock: return [this] { operations_.SaveBootBlock(); };
        case MenuAction::FlashBootBlock: return [this] { operations_.FlashBootBlock(); };
        case MenuAction::SaveCmos: return [this] { operations_.SaveCmos(); };
        case MenuAction::RestoreCmos: return [this] { operations_.RestoreCmos(); };
        case MenuAction::ClearCmos: return [this] { operations_.ClearCmos(); };
        case MenuAction::RestoreBackupCmos: return [this] { operations_.RestoreBackupCmos(); };
        // Submenu rows open their menu instead; an empty action closes.
        case MenuAction::OpenCmosMenu:
        case MenuAction::OpenAdvancedMenu:
        case MenuAction::CloseMenu: return {};
    }
    return {};
}

// The chip's organisation counts only once the chip is identified; otherwise the whole-chip fact
// is false whatever the record holds.
EnableFacts InteractiveMode::Facts() const {
    const FlashEngine& engine = flow_.Engine();
    const bool identified = engine.Status == WriteStatus::NoFailure;
    return EnableFacts{identified, identified && engine.Chip.Organisation() == ChipOrganisation::WholeChip,
                       shell_.settings.OptPciRom};
}

// A menu is built once, and later calls return it unchanged whatever facts they bring. Submenus
// are built by recursion as their opening row is reached. The head is stored only after the loop,
// so the row table must not let a submenu open a menu above it, or the recursion would not end.
MenuItem* InteractiveMode::BuildMenu(MenuName menu, const EnableFacts& facts) {
    MenuItem*& first = FirstItem(menu);
    if (first != nullptr) return first;
    const std::span<const MenuRow> rows = MenuRows();
    // From the bottom row upward: the item made last is the menu's first.
    MenuItem* below = nullptr;
    // For rows A, B and C, C is made first with nothing below it, then B pointing to C, then A
    // pointing to B, and A becomes the head.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->menu != menu) continue;
        const std::string title = shell_.Message(row->title), hint = shell_.Message(row->hint);
        const uint8_t flags = RowEnabled(row->enable, facts) ? menu_flag::kEnabled : uint8_t(0);
        if (const std::optional<MenuName> opened = OpenedMenu(row->action))
            below = menus_.NewSubmenuItem(title, hint, row->row, flags, BuildMenu(*opened, facts), below);
        else
            below = menus_.NewMenuItem(title, hint, row->row, flags, ActionOf(row->action), below);
    }
    first = below;
    return first;
}

// The row's menu must have been built, as its head is where the item is looked up.
void InteractiveMode::SetEnabled(MenuAction action, bool enabled) {
    const MenuRow& row = RowOf(action);
    menus_.SetMenuItemEnabled(FirstItem(row.menu), row.row, enabled);
}

void InteractiveMode::Redetect() {
    // Detection has to run first, because the facts are read from the engine it updates.
    flow_.Redetect();
    // The main menu starts over; the CMOS submenu keeps its state.
    const EnableFacts facts = Facts();
    for (const MenuRow& row : MenuRows()) {
        if (row.menu == MenuName::Main)
            menus_.SetMenuItemEnabled(FirstItem(MenuName::Main), row.row, RowEnabled(row.enable, facts));
    }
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
    // Building the main menu also builds the submenus its rows open.
    BuildMenu(MenuName::Main, Facts());
    shell_.LogLine("RomSmith running in interactive mode");
    // Cleared so that a failure from before the session does not raise the question below when the
    // user leaves.
    flow_.Target().LastWriteFailed = false;
    for (;;) {
        menus_.RunMenu(FirstItem(MenuName::Main));
        if (!flow_.Target().LastWriteFailed) break;
        screen.SetTextColor(colour::kLightRed);
        screen.MoveTo(layout::kQuestion);
        screen.Write(shell_.Message(MessageId::LastWriteFailedQuit));
        char answer = shell_.AskYesNo();
        shell_.ClearRowFrom(layout::kQuestion);
        // Only the no key goes back to the menu; any other answer quits in spite of the failed
        // write.
        if (answer != shell_.settings.NoKey) break;
    }
}

}  // namespace romsmith::shell
