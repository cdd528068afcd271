#pragma once
// The full-screen program: the status panel above a main menu with two
// submenus, whose items run the flash, file and CMOS operations.
#include "platform/console_kit.h"
#include "platform/menu.h"
#include "shell/main_flow.h"
#include "shell/menu_operations.h"

namespace romsmith::shell {

class InteractiveMode {
public:
    InteractiveMode(ShellContext& shell, MainFlow& flow, CmosOperations& cmos, CmosRam& cmos_ram, ConsoleKit& kit,
                    PhysAddr transfer_buffer);

    // From the key echo to the quit question; returns when the user quits.
    void Run();

private:
    void BuildMenus();
    // The rules that follow the chip and the target, after building and
    // after every redetection.
    void ApplyEnableRules();
    void Redetect();

    ShellContext& shell_;
    MainFlow& flow_;
    ConsoleKit& kit_;
    MenuEngine menus_;
    MenuOperations operations_;
    MenuItem* main_menu_ = nullptr;
    MenuItem* cmos_menu_ = nullptr;
    MenuItem* advanced_menu_ = nullptr;
};

}  // namespace romsmith::shell
