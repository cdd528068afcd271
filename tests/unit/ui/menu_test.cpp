/*
 * Builds linked lists of menu items with MenuEngine, runs them with scripted keys on an emulated
 * PC and checks the screen, the cursor and which actions ran. A test hands over its keys first,
 * since RunMenu returns only when the menu closes; a script therefore has to end with a key that
 * closes it. The fixture records a wait for each key, so wait 0 shows the menu before the first
 * key and wait n the screen after n keys. MenuBench supplies a plain menu with counting actions,
 * and SubmenuBench adds a pair of menus, one opening the other.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console_kit_fixture.h"

namespace romsmith {
namespace {

using testing_pc::AttributeIs;
using testing_pc::Cells;
using testing_pc::KitOnPc;

constexpr uint8_t kEnabled = menu_flag::kEnabled;
// In these attribute bytes the high digit is the background and the low digit the text colour, so
// enabled and disabled items differ only in the low one.
constexpr uint8_t kHighlightedEnabled = 0x4F;   // white on red
constexpr uint8_t kHighlightedDisabled = 0x47;  // light grey on red
constexpr uint8_t kPlainEnabled = 0x0F;
constexpr uint8_t kPlainDisabled = 0x07;

// An item's text at its place, all in one attribute.
::testing::AssertionResult ItemShows(const TextScreen& screen, const MenuItem& item, uint8_t attribute) {
    // Item rows count from 0 inside the menu, so row 4 is drawn on screen row 14.
    const int row = item.Row + MenuEngine::kFirstRow;
    // The last column is inclusive: a text of 22 cells at column 29 ends at 29 + 22 - 1 = 50.
    const int last = item.Column + int(item.Text.size()) - 1;
    const std::string shown = Cells(screen, row, item.Column, last);
    if (shown != item.Text) return ::testing::AssertionFailure() << "row " << row << " shows '" << shown << "'";
    return AttributeIs(screen, row, item.Column, last, attribute);
}

// Every item plain but the highlighted one, and the hint line of that one.
void ExpectMenuShows(const TextScreen& screen, MenuItem* menu, const MenuItem* highlighted) {
    // The walk follows Next alone, so menu has to be the first item or those above it go
    // unchecked. The highlighted item must not be null, as its hint is read below.
    for (MenuItem* item = menu; item != nullptr; item = item->Next) {
        SCOPED_TRACE(item->Text);
        if (item == highlighted)
            EXPECT_TRUE(ItemShows(screen, *item, item->Enabled() ? kHighlightedEnabled : kHighlightedDisabled));
        else
            EXPECT_TRUE(ItemShows(screen, *item, item->Enabled() ? kPlainEnabled : kPlainDisabled));
    }
    const std::string& hint = highlighted->Hint;
    // Comparing all 80 cells also catches the tail of a longer hint shown before.
    EXPECT_EQ(screen.RowText(MenuEngine::kHintRow), hint + std::string(80 - hint.size(), ' '));
    EXPECT_TRUE(AttributeIs(screen, MenuEngine::kHintRow, 1, int(hint.size()),
                            highlighted->Enabled() ? colour::kLightGreen : colour::kGreen));
}

// Gives null when no item has that row. The callers dereference the result, so they must ask for a
// row that exists.
MenuItem* ItemOnRow(MenuItem* menu, uint8_t row) {
    while (menu != nullptr && menu->Row != row) menu = menu->Next;
    return menu;
}

// A menu that took its whole script has waited exactly this many times. The script has to parse,
// because the result is dereferenced unchecked.
size_t KeyCount(const std::string& script) { return host::ParseKeyScript(script)->size(); }

// A menu engine on an emulated PC and a menu built the way the shell builds
// its own: rows 0, 1, 2 and 4, row 1 disabled, row 4 closing the menu.
struct MenuBench {
    // The last argument is the item below, so the bottom item is made first and the pointer
    // returned is the top one. The actions capture this, so a bench must stay where it was built
    // and not be copied.
    MenuItem* BuildMenu() {
        MenuItem* item = engine.NewMenuItem("Quit", "Exit RomSmith", 4, kEnabled, {}, nullptr);
        item = engine.NewMenuItem(
            "Redetect Flash ROM", "Detect Flash ROM type", 2, kEnabled, [this] { ++calls[2]; }, item);
        // Flags of 0 make the item disabled. It still gets a counting action, so that a wrong call
        // would show in calls[1].
        item = engine.NewMenuItem(
            "Flash backup BIOS image to Flash ROM", "Flash backup BIOS image from memory", 1, 0, [this] { ++calls[1]; },
            item);
        return engine.NewMenuItem(
            "Write backup BIOS image to file", "Write backup BIOS image from memory to file", 0, kEnabled,
            [this] { ++calls[0]; }, item);
    }

    // Has to be declared before engine, whose initializer uses on.kit; members are initialized in
    // the order of their declaration.
    KitOnPc on;
    MenuEngine engine{on.kit};
    // Indexed by menu row, 0 to 4. Row 3 has no item and row 4 no action, so those two counts stay
    // 0.
    std::array<int, 5> calls{};
};

// --- Building ------------------------------------------------------------------

TEST(MenuBuilding, NewMenuItemCentresTheTitleBetweenBlanks) {
    struct Case {
        size_t title_length;
        int column;
        size_t text_length;
    };
    // The blanks at both ends add 2 to the title's length before the cut: 58 + 2 just fits in 60,
    // while 70 + 2 loses its last 12. A title of 80 would centre at (78 - 80) div 2 = -1, so the
    // column is held at 1.
    const Case cases[] = {
        {20, 29, 22},                                           // (78 - 20) div 2
        {21, 28, 23}, {36, 21, 38}, {58, 10, 60}, {70, 4, 60},  // the text is cut to 60
        {80, 1, 60},  // too long to centre: from the left edge, never off the screen
    };
    MenuBench bench;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title_length);
        std::string title;
        // Running letters make a shifted or wrongly cut title visible, which one repeated letter
        // would not.
        for (size_t i = 0; i < c.title_length; ++i) title.push_back(char('a' + i % 26));
        const MenuItem* item = bench.engine.NewMenuItem(title, "hint", 3, kEnabled, {}, nullptr);
        EXPECT_EQ(item->Column, c.column);
        EXPECT_EQ(item->Text, (" " + title + " ").substr(0, 60));
        EXPECT_EQ(item->Text.size(), c.text_length);
        EXPECT_EQ(item->Row, 3);
    }
}

TEST(MenuBuilding, NewMenuItemCutsTheHintTo79Characters) {
    MenuBench bench;
    EXPECT_EQ(bench.engine.NewMenuItem("Quit", std::string(100, 'h'), 0, kEnabled, {}, nullptr)->Hint,
              std::string(79, 'h'));
}

TEST(MenuBuilding, MenusAreBuiltFromTheBottomUp) {
    MenuBench bench;
    MenuItem* menu = bench.BuildMenu();
    std::vector<uint8_t> rows;
    // Trails one item behind the loop: it is null for the first item, which must have no Previous,
    // and holds the bottom item once the loop ends.
    MenuItem* above = nullptr;
    for (MenuItem* item = menu; item != nullptr; item = item->Next) {
        EXPECT_EQ(item->Previous, above);
        rows.push_back(item->Row);
        above = item;
    }
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 1, 2, 4}));
    EXPECT_FALSE(menu->Next->Enabled());
    // The bottom item was built with an empty action, and that is what makes it close the menu.
    EXPECT_TRUE(above->ClosesMenu());
    EXPECT_FALSE(menu->ClosesMenu());
}

// --- Drawing and keys -------------------------------------------------------------

TEST(MenuRun, StartsWithEveryItemDrawnAndTheFirstHighlighted) {
    MenuBench bench;
    MenuItem* menu = bench.BuildMenu();
    bench.on.Keys("ESC");
    bench.engine.RunMenu(menu);
    ASSERT_EQ(bench.on.waits.size(), 1u);
    const testing_pc::KeyWait& wait = bench.on.waits[0];
    ExpectMenuShows(wait.screen, menu, menu);
    // Screen row 13 is 10 + 3, the gap between the items on rows 2 and 4.
    EXPECT_EQ(Cells(wait.screen, 13, 1, 80), std::string(80, ' ')) << "menu row 3 stays empty";
    EXPECT_EQ(wait.screen.Cursor().column, menu->Column);
    EXPECT_EQ(wait.screen.Cursor().row, 10);
    EXPECT_EQ(wait.cursor_shape, 0x2000) << "the cursor is off while the menu waits";
    EXPECT_EQ(bench.on.pc->CursorShape(), 0x0607) << "and back on when it closes";
    EXPECT_EQ(bench.on.screen.Attribute(), 0x07);
}

TEST(MenuRun, CursorKeysMoveTheHighlightWithoutWrappingAround) {
    struct Case {
        const char* keys;
        uint8_t highlighted_row;
    };
    const Case cases[] = {
        {"", 0},
        {"UP", 0},    // on the first item
        {"DOWN", 1},  // a disabled item can be highlighted
        {"DOWN DOWN", 2},
        {"DOWN DOWN DOWN", 4},
        {"DOWN DOWN DOWN DOWN", 4},  // on the last item
        {"END", 4},
        {"PGDN", 4},
        {"END UP", 2},
        {"END HOME", 0},
        {"END PGUP", 0},
        {"DOWN F1 x TAB BKSP LEFT", 1},  // other keys do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuBench bench;
        MenuItem* menu = bench.BuildMenu();
        // Escape is added so that the menu closes after the keys under test. Closing leaves the
        // items and the highlight on the screen, which is why the checks can use the final screen.
        const std::string script = std::string(c.keys) + " ESC";
        bench.on.Keys(script);
        EXPECT_NO_THROW(bench.engine.RunMenu(menu));
        // Fewer waits than keys would mean that one of the keys before Escape had closed the menu.
        EXPECT_EQ(bench.on.waits.size(), KeyCount(script));
        const MenuItem* highlighted = ItemOnRow(menu, c.highlighted_row);
        ExpectMenuShows(bench.on.screen, menu, highlighted);
        EXPECT_EQ(bench.on.screen.Cursor().column, highlighted->Column);
        EXPECT_EQ(bench.on.screen.Cursor().row, highlighted->Row + 10);
    }
}

TEST(MenuRun, EnterRunsEnabledItemsOnlyAndEscapeClosesFromAnyItem) {
    struct Case {
        const char* keys;  // each ends the menu exactly
        std::array<int, 5> calls;
    };
    // In the last script Enter runs row 0, two Downs pass the disabled row 1 to reach row 2, which
    // runs as well, and a third Down lands on row 4, where Enter closes the menu: {1, 0, 1, 0, 0}.
    const Case cases[] = {
        {"ESC", {}},
        {"DOWN ESC", {}},
        {"DOWN DOWN ESC", {}},
        {"END ESC", {}},
        {"ENTER ESC", {1, 0, 0, 0, 0}},
        {"DOWN ENTER ENTER ESC", {}},  // disabled: its action is not called
        {"DOWN DOWN ENTER ENTER ESC", {0, 0, 2, 0, 0}},
        {"END ENTER", {}},  // an item without action closes the menu
        {"ENTER DOWN DOWN ENTER DOWN ENTER", {1, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuBench bench;
        MenuItem* menu = bench.BuildMenu();
        bench.on.Keys(c.keys);
        EXPECT_NO_THROW(bench.engine.RunMenu(menu)) << "the menu did not close";
        EXPECT_EQ(bench.on.waits.size(), KeyCount(c.keys)) << "the menu closed early";
        EXPECT_EQ(bench.calls, c.calls);
        EXPECT_EQ(bench.on.pc->CursorShape(), 0x0607);
    }
}

TEST(MenuRun, ActionRunsInGreyWithTheCursorOnThenItsItemAndHintAreRedrawn) {
    MenuBench bench;
    MenuItem* quit = bench.engine.NewMenuItem("Quit", "Exit RomSmith", 2, kEnabled, {}, nullptr);
    // The action fills these in while it runs, since afterwards the menu has set its own colours
    // and cursor again. They are captured by reference and outlive RunMenu.
    uint8_t attribute_seen = 0;
    uint16_t cursor_seen = 0;
    MenuItem* menu = bench.engine.NewMenuItem(
        "Save CMOS data to file", "Save current CMOS settings to file", 0, kEnabled,
        [&] {
            attribute_seen = bench.on.screen.Attribute();
            cursor_seen = bench.on.pc->CursorShape();
            // An action writes where it likes, over the item and the hint.
            bench.on.screen.SetAttribute(0x1E);
            for (int row : {10, 25}) {
                bench.on.screen.MoveTo({.row = row, .column = 1});
                bench.on.screen.Write(std::string(60, '#'));
            }
        },
        quit);
    bench.on.Keys("ENTER ESC");
    bench.engine.RunMenu(menu);
    EXPECT_EQ(attribute_seen, 0x07);
    EXPECT_EQ(cursor_seen, 0x0607);
    // Wait 1 comes after the action has returned, so it shows what the menu repaired by itself.
    ASSERT_EQ(bench.on.waits.size(), 2u);
    EXPECT_EQ(bench.on.waits[1].cursor_shape, 0x2000);
    // This compares the item's own cells, columns 28 to 51; the # marks beside them are not looked
    // at.
    EXPECT_TRUE(ItemShows(bench.on.waits[1].screen, *menu, kHighlightedEnabled));
    // The hint has 34 characters and the action wrote 60 marks, so a redraw without padding would
    // leave 26 of them behind it.
    EXPECT_EQ(bench.on.waits[1].screen.RowText(25), menu->Hint + std::string(80 - menu->Hint.size(), ' '));
    EXPECT_EQ(bench.on.waits[1].screen.Cursor().row, 10);
}

TEST(MenuRun, MonochromeHighlightsInBlackOnLightGrey) {
    MenuBench bench;
    // Mono has to be set before the menu is drawn, as it decides the attributes used for the
    // items.
    bench.on.console.SetMono(true);
    bench.on.console.SetTextColor(colour::kYellow);
    EXPECT_EQ(bench.on.screen.Attribute(), 0x07) << "SetTextColor changes nothing";
    MenuItem* menu = bench.BuildMenu();
    bench.on.Keys("DOWN DOWN ESC");
    bench.engine.RunMenu(menu);
    for (MenuItem* item = menu; item != nullptr; item = item->Next) {
        SCOPED_TRACE(item->Text);
        // 0x70 is 0x07 with text and background swapped. The disabled row 1 is expected in 0x07
        // like the enabled rows, so the two look the same in monochrome.
        EXPECT_TRUE(ItemShows(bench.on.screen, *item, item->Row == 2 ? 0x70 : 0x07));
    }
    EXPECT_TRUE(AttributeIs(bench.on.screen, 25, 1, 80, 0x07));
}

// --- Submenus -----------------------------------------------------------------------

// A main menu whose row 0 opens a submenu; the submenu's row 1 and the main
// menu's row 1 run routines that the test sets.
struct SubmenuBench : MenuBench {
    // Both lists are built from the bottom up, and sub is assigned twice so that it ends on the
    // submenu's top item. The submenu has to be complete before NewSubmenuItem is given its first
    // item. Rows 2 and 7 exist only in the main menu and row 4 only in the submenu, so leftovers
    // of either can be seen.
    SubmenuBench() {
        MenuItem* back = engine.NewMenuItem("\xAE Back to main menu", "Return back to main menu", 4, kEnabled, {},
                                            nullptr);
        sub = engine.NewMenuItem(
            "Write boot block to file", "Write BootBlock to file", 1, kEnabled, [this] { sub_action(); }, back);
        sub = engine.NewMenuItem(
            "Flash BIOS image WITHOUT bootblock", "Flash BIOS image without BootBlock", 0, kEnabled, [] {}, sub);
        MenuItem* item = engine.NewMenuItem("Quit", "Exit RomSmith", 7, kEnabled, {}, nullptr);
        item = engine.NewMenuItem(
            "Flash backup BIOS image to Flash ROM", "Flash backup image", 2, 0, [] {}, item);
        item = engine.NewMenuItem(
            "Redetect Flash ROM", "Detect Flash ROM type", 1, kEnabled, [this] { main_action(); }, item);
        main = engine.NewSubmenuItem("Advanced \xAF", "Enter Advanced submenu...", 0, kEnabled, sub, item);
    }

    MenuItem* main = nullptr;
    MenuItem* sub = nullptr;
    // The menu items look these up when they run, so a test can set them after construction. The
    // defaults do nothing but must not be empty, because calling an empty std::function throws.
    std::function<void()> sub_action = [] {};
    std::function<void()> main_action = [] {};
};

TEST(MenuSubmenu, OpensInTheClearedMenuAreaAndReturnsToItsItem) {
    SubmenuBench bench;
    MenuItem* current_in_sub = nullptr;
    MenuItem* current_after = nullptr;
    // CurrentMenu is read inside the actions, while the menu in question is still running.
    bench.sub_action = [&] { current_in_sub = bench.engine.CurrentMenu(); };
    bench.main_action = [&] { current_after = bench.engine.CurrentMenu(); };
    // Open, run the submenu's row 1, close it with Escape, then run the
    // main menu's row 1.
    bench.on.Keys("ENTER DOWN ENTER ESC DOWN ENTER ESC");
    ASSERT_NO_THROW(bench.engine.RunMenu(bench.main));
    ASSERT_EQ(bench.on.waits.size(), 7u);

    const TextScreen& in_sub = bench.on.waits[1].screen;
    ExpectMenuShows(in_sub, bench.sub, bench.sub);
    // Screen rows 12 and 17 held main menu rows 2 and 7. The submenu draws nothing there, so they
    // are blank only if the area was cleared.
    for (int row : {12, 17}) EXPECT_EQ(in_sub.RowText(row), std::string(80, ' ')) << "main menu row " << row - 10;
    // The highlight is on row 1 at this moment, yet the current menu is still named by its first
    // item.
    EXPECT_EQ(current_in_sub, bench.sub);

    // Four keys have been handled by wait 4, the last being the Escape that closed the submenu.
    const TextScreen& back = bench.on.waits[4].screen;
    ExpectMenuShows(back, bench.main, bench.main);
    EXPECT_EQ(Cells(back, 14, 1, 80), std::string(80, ' ')) << "the submenu's back item is gone";
    EXPECT_EQ(bench.on.waits[4].cursor_shape, 0x2000);
    // This action ran after the submenu had closed, so the engine must have made the main menu
    // current again.
    EXPECT_EQ(current_after, bench.main);
}

TEST(MenuSubmenu, BackItemClosesOnlyTheSubmenu) {
    SubmenuBench bench;
    // Enter opens the submenu, End and Enter use its back item, Down moves in the main menu and
    // Escape closes that. Had the back item closed both menus, the last two keys would not have
    // been waited for.
    bench.on.Keys("ENTER END ENTER DOWN ESC");
    ASSERT_NO_THROW(bench.engine.RunMenu(bench.main));
    EXPECT_EQ(bench.on.waits.size(), 5u);
    ExpectMenuShows(bench.on.screen, bench.main, bench.main->Next);
}

TEST(MenuSubmenu, DisabledSubmenuItemDoesNotOpen) {
    SubmenuBench bench;
    bench.engine.SetMenuItemEnabled(bench.main, 0, false);
    // If the submenu opened after all, Escape would close only that and leave the main menu
    // waiting for another key.
    bench.on.Keys("ENTER ESC");
    ASSERT_NO_THROW(bench.engine.RunMenu(bench.main));
    EXPECT_EQ(bench.on.waits.size(), 2u);
    ExpectMenuShows(bench.on.waits[1].screen, bench.main, bench.main);
}

// --- Enabling and disabling ---------------------------------------------------------

TEST(MenuEnabling, DisablingTheHighlightedItemShowsItPlainUntilItsActionReturns) {
    MenuBench bench;
    MenuItem* menu = bench.BuildMenu();
    uint8_t attribute_after = 0;
    int column_after = 0, row_after = 0;
    // Replaced after building, because the new action needs the pointer to its own item.
    menu->Action = [&] {
        ++bench.calls[0];
        // A place and a colour that the menu does not use, so a call that fails to put them back
        // is noticed.
        bench.on.screen.MoveTo({.row = 20, .column = 18});
        bench.on.screen.SetAttribute(0x0C);
        bench.engine.SetMenuItemEnabled(menu, 0, false);
        // The highlight is expected to be off while the action runs, so the redraw uses plain grey
        // and not grey on red.
        EXPECT_TRUE(ItemShows(bench.on.screen, *menu, kPlainDisabled));
        attribute_after = bench.on.screen.Attribute();
        column_after = bench.on.screen.Cursor().column;
        row_after = bench.on.screen.Cursor().row;
    };
    bench.on.Keys("ENTER ENTER ESC");
    bench.engine.RunMenu(menu);
    EXPECT_EQ(bench.calls[0], 1) << "disabled by its own action: the second Enter does nothing";
    // The action's own place and colours are kept.
    EXPECT_EQ(attribute_after, 0x0C);
    EXPECT_EQ(column_after, 18);
    EXPECT_EQ(row_after, 20);
    ExpectMenuShows(bench.on.waits[1].screen, menu, menu);  // highlighted again, in grey, green hint
}

TEST(MenuEnabling, MenuNotOnScreenChangesWithoutDrawing) {
    MenuBench bench;
    MenuItem* menu = bench.BuildMenu();
    // A copy taken before the calls. RunMenu has not been called, so this menu is not on the
    // screen and nothing may be drawn for it.
    const TextScreen before = bench.on.screen;
    bench.engine.SetMenuItemEnabled(menu, 1, true);
    bench.engine.SetMenuItemEnabled(menu, 2, false);
    bench.engine.SetMenuItemEnabled(menu, 3, false);  // no item on row 3
    EXPECT_TRUE(menu->Enabled());
    EXPECT_TRUE(menu->Next->Enabled());
    EXPECT_FALSE(menu->Next->Next->Enabled());
    // Row 4 must stay enabled: the call for row 3 finds no item and must not fall through to the
    // next one.
    EXPECT_TRUE(menu->Next->Next->Next->Enabled());
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(bench.on.screen.RowText(row), before.RowText(row));
}

TEST(MenuEnabling, ParentChangedWhileTheSubmenuIsOnScreenShowsWhenItCloses) {
    SubmenuBench bench;
    std::string row_12_before, row_12_after;
    // Both texts are taken inside the action, because closing the submenu draws the main menu
    // again and would hide a stray write.
    bench.sub_action = [&] {
        row_12_before = bench.on.screen.RowText(12);
        bench.engine.SetMenuItemEnabled(bench.main, 2, true);
        row_12_after = bench.on.screen.RowText(12);
    };
    bench.on.Keys("ENTER DOWN ENTER ESC ESC");
    bench.engine.RunMenu(bench.main);
    EXPECT_EQ(row_12_after, row_12_before) << "not drawn over the submenu";
    // Enabled is read when this check runs, so row 2 is now expected in white, although nothing
    // was drawn when it changed.
    ExpectMenuShows(bench.on.waits[4].screen, bench.main, bench.main);
}

TEST(MenuEnabling, ParentItemEnabledAfterASubmenuClosedShowsAtOnce) {
    SubmenuBench bench;
    // Main row 1 enables row 2; nothing but SetMenuItemEnabled redraws row 2
    // after the action.
    bench.main_action = [&] { bench.engine.SetMenuItemEnabled(bench.main, 2, true); };
    // The submenu is opened and closed first, so the engine has to treat the main menu as the one
    // on screen again; otherwise enabling row 2 would change the item without drawing it.
    bench.on.Keys("ENTER ESC DOWN ENTER ESC");
    bench.engine.RunMenu(bench.main);
    EXPECT_TRUE(ItemShows(bench.on.screen, *ItemOnRow(bench.main, 2), kPlainEnabled));
}

}  // namespace
}  // namespace romsmith
