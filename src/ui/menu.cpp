#include "ui/menu.h"

#include <algorithm>

namespace romsmith {

MenuItem* MenuEngine::Allocate(std::string_view title, std::string_view hint, uint8_t row, uint8_t flags,
                               MenuItem* below) {
    auto item = std::make_unique<MenuItem>();
    // The title centred on the screen; one too long to centre starts at the
    // left edge instead of off the screen.
    item->Column = uint8_t(std::max(1, (78 - int(title.size())) / 2));
    item->Row = row;
    item->Text = (" " + std::string(title) + " ").substr(0, kMaxText);
    item->Hint = std::string(hint.substr(0, kMaxHint));
    item->Flags = flags;
    item->Next = below;
    if (below != nullptr) below->Previous = item.get();
    items_.push_back(std::move(item));
    return items_.back().get();
}

MenuItem* MenuEngine::NewMenuItem(std::string_view title, std::string_view hint, uint8_t row, uint8_t flags,
                                  std::function<void()> action, MenuItem* below) {
    MenuItem* item = Allocate(title, hint, row, uint8_t(flags & ~menu_flag::kSubmenu), below);
    item->Action = std::move(action);
    return item;
}

MenuItem* MenuEngine::NewSubmenuItem(std::string_view title, std::string_view hint, uint8_t row, uint8_t flags,
                                     MenuItem* submenu, MenuItem* below) {
    MenuItem* item = Allocate(title, hint, row, uint8_t(flags | menu_flag::kSubmenu), below);
    item->Submenu = submenu;
    return item;
}

void MenuEngine::DrawItem(const MenuItem& item, Look look) {
    Console& console = kit_.Screen();
    console.MoveTo({.row = item.Row + kFirstRow, .column = item.Column});
    console.SetTextColor(item.Enabled() ? colour::kWhite : colour::kLightGrey);
    switch (look) {
        case Look::CurrentBackground: break;
        case Look::Plain: console.SetTextBackground(colour::kBlack); break;
        case Look::Highlighted: console.SetTextBackground(colour::kLightRed); break;
    }
    console.Write(item.Text);
}

void MenuEngine::DrawMenu(MenuItem* menu, Look look) {
    for (MenuItem* item = menu; item != nullptr; item = item->Next) DrawItem(*item, look);
}

void MenuEngine::ShowHighlight(MenuItem* previous, MenuItem& item) {
    Console& console = kit_.Screen();
    if (previous != nullptr) DrawItem(*previous, Look::Plain);
    DrawItem(item, Look::Highlighted);
    console.SetTextBackground(colour::kBlack);
    console.MoveTo({.row = kHintRow, .column = 1});
    console.ClearToEndOfLine();
    console.SetTextColor(item.Enabled() ? colour::kLightGreen : colour::kGreen);
    console.Write(item.Hint);
    console.MoveTo({.row = item.Row + kFirstRow, .column = item.Column});
}

void MenuEngine::ClearMenuArea() {
    Console& console = kit_.Screen();
    console.SetTextBackground(colour::kBlack);
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        console.MoveTo({.row = row, .column = 1});
        console.ClearToEndOfLine();
    }
}

void MenuEngine::SetMenuItemEnabled(MenuItem* menu, uint8_t row, bool enabled) {
    MenuItem* item = menu;
    while (item != nullptr && item->Row != row) item = item->Next;
    if (item == nullptr) return;
    if (enabled)
        item->Flags |= menu_flag::kEnabled;
    else
        item->Flags &= uint8_t(~menu_flag::kEnabled);
    if (menu != current_menu_) return;
    // Called from inside an action: the action's own cursor and colours
    // stay as they were.
    TextScreen& screen = kit_.Screen().Screen();
    const ScreenPos cursor = screen.Cursor();
    const uint8_t attribute = screen.Attribute();
    DrawItem(*item, Look::Plain);
    screen.MoveTo(cursor);
    screen.SetAttribute(attribute);
}

void MenuEngine::RunMenu(MenuItem* menu) {
    if (menu == nullptr) return;
    Console& console = kit_.Screen();
    Keyboard& keyboard = kit_.Keys();
    kit_.HideCursor();
    current_menu_ = menu;
    DrawMenu(menu, Look::CurrentBackground);
    MenuItem* selected = menu;
    ShowHighlight(nullptr, *selected);

    for (;;) {
        console.Transcribe().Screen(console.Screen());
        const uint8_t character = keyboard.ReadKey();
        if (character == key::kEscape) break;
        if (character == key::kEnter) {
            if (selected->ClosesMenu()) break;
            if (!selected->Enabled()) continue;
            if (selected->OpensSubmenu()) {
                ClearMenuArea();
                RunMenu(selected->Submenu);
                kit_.HideCursor();
                ClearMenuArea();
                current_menu_ = menu;
                DrawMenu(menu, Look::Plain);
            } else {
                console.SetTextColor(colour::kLightGrey);
                console.SetTextBackground(colour::kBlack);
                kit_.ShowCursor();
                selected->Action();
                kit_.HideCursor();
            }
            ShowHighlight(nullptr, *selected);
            continue;
        }
        if (character != key::kExtended) continue;

        MenuItem* target = selected;
        switch (keyboard.ReadKey()) {
            case key::kDown:
                if (selected->Next != nullptr) target = selected->Next;
                break;
            case key::kUp:
                if (selected->Previous != nullptr) target = selected->Previous;
                break;
            case key::kHome:
            case key::kPageUp: target = menu; break;
            case key::kEnd:
            case key::kPageDown:
                while (target->Next != nullptr) target = target->Next;
                break;
            default: break;
        }
        if (target != selected) {
            ShowHighlight(selected, *target);
            selected = target;
        }
    }

    console.SetTextBackground(colour::kBlack);
    console.SetTextColor(colour::kLightGrey);
    kit_.ShowCursor();
}

}  // namespace romsmith
