#pragma once
// The three menus as rows of data: the menu, its row, the title and hint
// texts, when the row is enabled and what Enter on it does. The interactive
// mode builds the menus from these rows, each menu from its bottom row
// upward, and applies the enable rules after building and after every
// redetection.
#include <cstdint>
#include <optional>
#include <span>

#include "shell/message_id.h"

namespace romsmith::shell {

enum class MenuName : uint8_t { Main, Cmos, Advanced };

// When a row is enabled. The rules are applied to every row when the menus
// are built and to the main menu's rows at every redetection; the operations
// enable and disable the two rows that start disabled.
enum class EnableRule : uint8_t {
    Always,
    // Not when no chip is identified (none detected, or -FORCE matched none).
    ChipIdentified,
    // Not on a PCI card's ROM: no CMOS operations there.
    SystemRom,
    // A chip identified and erased by blocks, in the system ROM: the boot
    // block operations.
    SectoredSystemRom,
    // Disabled until a file flash reaches the write; the backup flash
    // disables it again.
    AfterFileFlash,
    // Disabled until a CMOS clear or restore from a file; the restore from
    // memory disables it again.
    AfterCmosChange,
};

enum class MenuAction : uint8_t {
    SaveBackupImage,
    FlashIncludingBootBlock,
    FlashBackupImage,
    Redetect,
    OpenCmosMenu,
    OpenAdvancedMenu,
    FlashWithoutBootBlock,
    SaveBootBlock,
    FlashBootBlock,
    SaveCmos,
    RestoreCmos,
    ClearCmos,
    RestoreBackupCmos,
    // Enter closes the menu the row is in.
    CloseMenu,
};

struct MenuRow {
    MenuName menu;
    uint8_t row;  // menu row r, shown on screen row r + 10
    MessageId title;
    MessageId hint;
    EnableRule enable;
    MenuAction action;
};

// Every row of every menu, each menu's rows from top to bottom.
std::span<const MenuRow> MenuRows();

// The menu a row with this action opens, if it opens one.
std::optional<MenuName> OpenedMenu(MenuAction action);

// What the enable rules look at.
struct EnableFacts {
    bool chip_identified = false;
    bool whole_chip = false;  // erased only as a whole
    bool pci_rom = false;     // -PCIROM: the target is a card's ROM
};
bool RowEnabled(EnableRule rule, const EnableFacts& facts);

// The row whose action this is; the operations enable and disable rows by
// their action.
const MenuRow& RowOf(MenuAction action);

}  // namespace romsmith::shell
