#include "shell/menu_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "shell/message_catalogue.h"
#include "ui/menu.h"

namespace romsmith::shell {
namespace {

MessageCatalogue English() {
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);
    catalogue.SelectLanguage(1);
    return catalogue;
}

// Keeps the table's order, which the sorting check below depends on.
std::vector<MenuRow> RowsOf(MenuName menu) {
    std::vector<MenuRow> rows;
    for (const MenuRow& row : MenuRows())
        if (row.menu == menu) rows.push_back(row);
    return rows;
}

constexpr MenuName kMenus[] = {MenuName::Main, MenuName::Cmos, MenuName::Advanced};

TEST(MenuRows, EveryTitleAndHintIsShownWhole) {
    const MessageCatalogue catalogue = English();
    for (const MenuRow& row : MenuRows()) {
        const std::string title = catalogue.GetMessage(row.title), hint = catalogue.GetMessage(row.hint);
        SCOPED_TRACE(title);
        EXPECT_FALSE(title.empty());
        EXPECT_FALSE(hint.empty());
        // The engine cuts " title " and the hint to these lengths.
        EXPECT_LE(title.size() + 2, MenuEngine::kMaxText);
        EXPECT_LE(hint.size(), MenuEngine::kMaxHint);
        // Row numbers in the table count from the engine's first menu row, so that offset is added
        // before comparing with the last screen row.
        EXPECT_LE(row.row + MenuEngine::kFirstRow, MenuEngine::kLastRow) << "below the menu area";
    }
}

TEST(MenuRows, EveryMenuHasDistinctRowsAndOneToCloseIt) {
    for (MenuName menu : kMenus) {
        SCOPED_TRACE(int(menu));
        const std::vector<MenuRow> rows = RowsOf(menu);
        EXPECT_FALSE(rows.empty());
        std::set<uint8_t> seen;
        // Items are found by row: a second item on a row could never be
        // enabled or disabled.
        for (const MenuRow& row : rows) EXPECT_TRUE(seen.insert(row.row).second) << "row " << int(row.row);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const MenuRow& a, const MenuRow& b) {
            return a.row < b.row;
        })) << "rows from top to bottom, so Down moves down the screen";
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [](const MenuRow& row) { return row.action == MenuAction::CloseMenu; }));
    }
}

TEST(MenuRows, EverySubmenuIsOpenedFromAnotherMenu) {
    for (MenuName menu : {MenuName::Cmos, MenuName::Advanced}) {
        // The count over the whole table must be 1, and the loop over the submenu's own rows must
        // find none, so the single opening row lies in a different menu.
        const auto opens = [menu](const MenuRow& row) { return OpenedMenu(row.action) == menu; };
        const auto count = std::count_if(MenuRows().begin(), MenuRows().end(), opens);
        EXPECT_EQ(count, 1) << int(menu);
        for (const MenuRow& row : RowsOf(menu)) EXPECT_FALSE(opens(row)) << "a submenu that opens itself";
    }
}

TEST(MenuRows, EveryActionButClosingHasExactlyOneRow) {
    // The operations enable rows by their action; a second row with the
    // same action would keep its old state.
    for (int value = 0; value < int(MenuAction::CloseMenu); ++value) {
        // The loop takes CloseMenu as its upper bound, so actions numbered below it are covered.
        // CloseMenu itself is exempt because every menu has a row for it. A new action needs a
        // number below CloseMenu to be checked here.
        const auto action = MenuAction(value);
        const auto count = std::count_if(MenuRows().begin(), MenuRows().end(),
                                         [action](const MenuRow& row) { return row.action == action; });
        EXPECT_EQ(count, 1) << "action " << value;
        // With the count at 1, RowOf has just one row it can return for this action.
        EXPECT_EQ(RowOf(action).action, action);
    }
}

struct EnableCase {
    const char* name;
    // In order, as the cases use them: a chip was identified, it erases only as a whole, the
    // target is a PCI card.
    EnableFacts facts;
    std::set<MessageId> enabled_main;
};

TEST(MenuRows, EnabledItemsFollowTheChipAndTheTarget) {
    using M = MessageId;
    // Each fact takes items away from the first case. Whole-chip erase removes the advanced
    // submenu, a card removes both submenus, and a missing chip removes flashing and the advanced
    // submenu. Backup, redetection and quitting stay enabled throughout.
    const EnableCase cases[] = {
        {"sectored chip",
         {true, false, false},
         {M::WriteBackupImage, M::FlashIncludingBootBlock, M::RedetectFlashRom, M::CmosSubmenu, M::AdvancedSubmenu,
          M::Quit}},
        {"whole-chip erase",
         {true, true, false},
         {M::WriteBackupImage, M::FlashIncludingBootBlock, M::RedetectFlashRom, M::CmosSubmenu, M::Quit}},
        {"PCI card's ROM",
         {true, false, true},
         {M::WriteBackupImage, M::FlashIncludingBootBlock, M::RedetectFlashRom, M::Quit}},
        {"no chip identified",
         {false, false, false},
         {M::WriteBackupImage, M::RedetectFlashRom, M::CmosSubmenu, M::Quit}},
        {"no chip on a card", {false, false, true}, {M::WriteBackupImage, M::RedetectFlashRom, M::Quit}},
    };
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<MessageId> enabled;
        for (const MenuRow& row : RowsOf(MenuName::Main))
            if (RowEnabled(row.enable, c.facts)) enabled.insert(row.title);
        // Comparing whole sets catches an item that is wrongly enabled as well as one that is
        // missing.
        EXPECT_EQ(enabled, c.enabled_main);
        // The CMOS submenu starts with all but the restore from memory.
        for (const MenuRow& row : RowsOf(MenuName::Cmos))
            EXPECT_EQ(RowEnabled(row.enable, c.facts), row.action != MenuAction::RestoreBackupCmos) << int(row.row);
    }
}

}  // namespace
}  // namespace romsmith::shell
