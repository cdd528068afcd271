#pragma once
// The full-screen program: the status panel above a main menu with two
// submenus, whose items run the flash, file and CMOS operations.
#include <array>
#include <functional>

#include "shell/main_flow.h"
#include "shell/menu_operations.h"
#include "shell/menu_rows.h"
#include "ui/console_kit.h"
#include "ui/menu.h"

namespace romsmith::shell {

class InteractiveMode {
public:
    InteractiveMode(ShellContext& shell, MainFlow& flow, CmosOperations& cmos, CmosRam& cmos_ram, ConsoleKit& kit,
                    PhysAddr transfer_buffer);

    // From the key echo to the quit question; returns when the user quits.
    void Run();

private:
    MenuItem*& FirstItem(MenuName menu);
    std::function<void()> ActionOf(MenuAction action);
    // What the enable rules see now: the chip and the target.
    EnableFacts Facts() const;
    // Builds the menu from its rows, and first the submenus it opens; once.
    MenuItem* BuildMenu(MenuName menu, const EnableFacts& facts);
    void SetEnabled(MenuAction action, bool enabled);
    void Redetect();

    ShellContext& shell_;
    MainFlow& flow_;
    ConsoleKit& kit_;
    MenuEngine menus_;
    MenuOperations operations_;
    std::array<MenuItem*, 3> first_items_{};  // by MenuName
};

}  // namespace romsmith::shell
