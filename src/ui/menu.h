#pragma once
// The menu engine: menus of items on rows 10 to 22, one item highlighted,
// its hint on row 25, moved with the cursor keys and chosen with Enter. An
// item runs a routine, opens a submenu or closes its menu.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/console_kit.h"

namespace romsmith {

namespace menu_flag {
constexpr uint8_t kEnabled = 0x01;
constexpr uint8_t kSubmenu = 0x02;
}  // namespace menu_flag

struct MenuItem {
    uint8_t Column = 1;  // screen column of Text
    uint8_t Row = 0;     // menu row r, shown on screen row r + 10
    std::string Text;    // a blank, the title, a blank
    std::string Hint;
    uint8_t Flags = 0;
    // The routine of a plain item.
    std::function<void()> Action;
    // The first item of the submenu an item with kSubmenu opens.
    MenuItem* Submenu = nullptr;
    MenuItem* Next = nullptr;
    MenuItem* Previous = nullptr;

    bool Enabled() const { return (Flags & menu_flag::kEnabled) != 0; }
    bool OpensSubmenu() const { return (Flags & menu_flag::kSubmenu) != 0; }
    // Neither a routine nor a submenu: Enter on it closes the menu.
    bool ClosesMenu() const { return OpensSubmenu() ? Submenu == nullptr : !Action; }
};

class MenuEngine {
public:
    static constexpr int kFirstRow = 10;  // screen row of menu row 0
    static constexpr int kLastRow = 22;
    static constexpr int kHintRow = 25;
    static constexpr size_t kMaxText = 60;
    static constexpr size_t kMaxHint = 79;  // the last cell stays free, so the screen never scrolls

    explicit MenuEngine(ConsoleKit& kit) : kit_(kit) {}
    MenuEngine(const MenuEngine&) = delete;
    MenuEngine& operator=(const MenuEngine&) = delete;

    // A menu is built from its bottom item upward: each new item is linked
    // above below, and the item made last is the menu's first. An empty
    // action makes an item that closes its menu. Items live as long as the
    // engine.
    MenuItem* NewMenuItem(std::string_view title, std::string_view hint, uint8_t row, uint8_t flags,
                          std::function<void()> action, MenuItem* below);
    // The same for an item that opens the menu whose first item is submenu
    // (kSubmenu is set in its flags).
    MenuItem* NewSubmenuItem(std::string_view title, std::string_view hint, uint8_t row, uint8_t flags,
                             MenuItem* submenu, MenuItem* below);

    // Sets or clears the enabled bit of the first item of menu with that
    // row; a menu on screen shows the change at once. No such row: nothing.
    void SetMenuItemEnabled(MenuItem* menu, uint8_t row, bool enabled);

    // Runs the menu whose first item is menu until it is closed (Escape, or
    // Enter on an item that closes it).
    void RunMenu(MenuItem* menu);

    // The first item of the menu on screen.
    MenuItem* CurrentMenu() const { return current_menu_; }

private:
    enum class Look { CurrentBackground, Plain, Highlighted };

    MenuItem* Allocate(std::string_view title, std::string_view hint, uint8_t row, uint8_t flags, MenuItem* below);
    void DrawItem(const MenuItem& item, Look look);
    void DrawMenu(MenuItem* menu, Look look);
    // Draws the item highlighted (after previous plainly, when given), its
    // hint, and leaves the cursor on it.
    void ShowHighlight(MenuItem* previous, MenuItem& item);
    void ClearMenuArea();

    ConsoleKit& kit_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    MenuItem* current_menu_ = nullptr;
};

}  // namespace romsmith
