#pragma once
// What the shell builds its screens from beside the console itself: the
// cursor shape and the video-mode check through the video BIOS, bundled with
// the console and the key reader that the menu engine, the line editor and
// the file selector share.
#include <cstdint>

#include "platform/file_layer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "ui/console.h"

namespace romsmith {

// The characters and extended-key scan codes the menus, the line editor and
// the file selector react to (ReadKey gives 0 and then the scan code).
namespace key {
constexpr uint8_t kExtended = 0x00, kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kEscape = 0x1B;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                  kPageDown = 0x51, kDelete = 0x53;
}  // namespace key

class ConsoleKit {
public:
    // Underline cursor on scan lines 6 to 7, and the shape with bit 5 of the
    // start line set, which switches the cursor off.
    static constexpr uint16_t kUnderlineCursor = 0x0607;
    static constexpr uint16_t kNoCursor = 0x2000;

    ConsoleKit(Console& console, Keyboard& keyboard, Machine& machine, FileLayer& files)
        : console_(console), keyboard_(keyboard), machine_(machine), files_(files) {}

    void ShowCursor();
    void HideCursor();
    // True when the video BIOS leaves AL as preset (FFh) on the request for
    // the video mode: it did not answer, and direct video writes are unsafe.
    bool VideoModeUnknown();

    Console& Screen() { return console_; }
    Keyboard& Keys() { return keyboard_; }
    Machine& machine() { return machine_; }
    FileLayer& Files() { return files_; }

private:
    void SetCursorShape(uint16_t shape);

    Console& console_;
    Keyboard& keyboard_;
    Machine& machine_;
    FileLayer& files_;
};

}  // namespace romsmith
