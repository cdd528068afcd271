/*
 * Describes the three menus as one constant table, each row giving its menu, screen position,
 * texts, enable rule and action. Whoever builds the menus walks the table, uses OpenedMenu to
 * learn which rows lead to a submenu, and RowEnabled for the state a row starts in. Two rules
 * start disabled whatever the facts are; their items are meant to be switched on later by the
 * hooks of the menu operations.
 */
#include "shell/menu_rows.h"

#include <algorithm>
#include <array>

namespace romsmith::shell {
namespace {

using M = MessageId;

// Rows left out of a menu stay empty on the screen (main row 6, Advanced
// row 3, CMOS row 4): the gap sets the closing row apart.
constexpr std::array kRows{
    MenuRow{MenuName::Main, 0, M::WriteBackupImage, M::HintWriteBackupImage, EnableRule::Always,
            MenuAction::SaveBackupImage},
    MenuRow{MenuName::Main, 1, M::FlashIncludingBootBlock, M::HintFlashIncludingBootBlock, EnableRule::ChipIdentified,
            MenuAction::FlashIncludingBootBlock},
    MenuRow{MenuName::Main, 2, M::FlashBackupImage, M::HintFlashBackupImage, EnableRule::AfterFileFlash,
            MenuAction::FlashBackupImage},
    MenuRow{MenuName::Main, 3, M::RedetectFlashRom, M::HintRedetect, EnableRule::Always, MenuAction::Redetect},
    MenuRow{MenuName::Main, 4, M::CmosSubmenu, M::HintCmosSubmenu, EnableRule::SystemRom, MenuAction::OpenCmosMenu},
    MenuRow{MenuName::Main, 5, M::AdvancedSubmenu, M::HintAdvancedSubmenu, EnableRule::SectoredSystemRom,
            MenuAction::OpenAdvancedMenu},
    MenuRow{MenuName::Main, 7, M::Quit, M::HintQuit, EnableRule::Always, MenuAction::CloseMenu},

    MenuRow{MenuName::Advanced, 0, M::FlashWithoutBootBlock, M::HintFlashWithoutBootBlock, EnableRule::Always,
            MenuAction::FlashWithoutBootBlock},
    MenuRow{MenuName::Advanced, 1, M::WriteBootBlock, M::HintWriteBootBlock, EnableRule::Always,
            MenuAction::SaveBootBlock},
    MenuRow{MenuName::Advanced, 2, M::FlashBootBlock, M::HintFlashBootBlock, EnableRule::Always,
            MenuAction::FlashBootBlock},
    MenuRow{MenuName::Advanced, 4, M::BackToMainMenu, M::HintBackToMainMenu, EnableRule::Always, MenuAction::CloseMenu},

    MenuRow{MenuName::Cmos, 0, M::SaveCmosData, M::HintSaveCmos, EnableRule::Always, MenuAction::SaveCmos},
    MenuRow{MenuName::Cmos, 1, M::RestoreCmosData, M::HintRestoreCmos, EnableRule::Always, MenuAction::RestoreCmos},
    MenuRow{MenuName::Cmos, 2, M::ClearCmosData, M::HintClearCmos, EnableRule::Always, MenuAction::ClearCmos},
    MenuRow{MenuName::Cmos, 3, M::RestoreBackupCmosData, M::HintRestoreBackupCmos, EnableRule::AfterCmosChange,
            MenuAction::RestoreBackupCmos},
    MenuRow{MenuName::Cmos, 5, M::BackToMainMenu, M::HintBackToMainMenu, EnableRule::Always, MenuAction::CloseMenu},
};

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run. The rows
// of all menus come in one sequence, and a row's number is its place on the screen, not its index
// here.
std::span<const MenuRow> MenuRows() { return kRows; }

// Returns nothing for an action that does work or closes a menu. There is no default case, so a
// compiler can warn when a new action is not listed.
std::optional<MenuName> OpenedMenu(MenuAction action) {
    switch (action) {
        case MenuAction::OpenCmosMenu: return MenuName::Cmos;
        case MenuAction::OpenAdvancedMenu: return MenuName::Advanced;
        case MenuAction::SaveBackupImage:
        case MenuAction::FlashIncludingBootBlock:
        case MenuAction::FlashBackupImage:
        case MenuAction::Redetect:
        case MenuAction::FlashWithoutBootBlock:
        case MenuAction::SaveBootBlock:
        case MenuAction::FlashBootBlock:
        case MenuAction::SaveCmos:
        case MenuAction::RestoreCmos:
        case MenuAction::ClearCmos:
        case MenuAction::RestoreBackupCmos:
        case MenuAction::CloseMenu: return std::nullopt;
    }
    // Reached only by a value outside the listed actions.
    return std::nullopt;
}

// Works from the facts alone and keeps no state. A card ROM disables both submenus, because they
// need the system ROM.
bool RowEnabled(EnableRule rule, const EnableFacts& facts) {
    switch (rule) {
        case EnableRule::Always: return true;
        case EnableRule::ChipIdentified: return facts.chip_identified;
        case EnableRule::SystemRom: return !facts.pci_rom;
        // All three must hold: an identified chip with whole_chip false passes for the system ROM,
        // but the same chip with pci_rom set does not.
        case EnableRule::SectoredSystemRom: return facts.chip_identified && !facts.whole_chip && !facts.pci_rom;
        case EnableRule::AfterFileFlash:
        case EnableRule::AfterCmosChange: return false;
    }
    return false;
}

// The action must occur in the table, because the search result is dereferenced unchecked. The
// first match wins: CloseMenu stands in three rows, and this returns the Quit row of the main
// menu.
const MenuRow& RowOf(MenuAction action) {
    return *std::find_if(kRows.begin(), kRows.end(), [action](const MenuRow& row) { return row.action == action; });
}

}  // namespace romsmith::shell
