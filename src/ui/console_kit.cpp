#include "ui/console_kit.h"

namespace romsmith {

void ConsoleKit::SetCursorShape(uint16_t shape) {
    CpuRegs regs;
    regs.set_ax(0x0100);
    regs.set_cx(shape);
    (void)machine_.Interrupt(0x10, regs);
    // The text screen mirrors it for the renderers, which draw the cursor
    // themselves.
    console_.Screen().SetCursorVisible(shape != kNoCursor);
}

void ConsoleKit::ShowCursor() { SetCursorShape(kUnderlineCursor); }

void ConsoleKit::HideCursor() { SetCursorShape(kNoCursor); }

bool ConsoleKit::VideoModeUnknown() {
    CpuRegs regs;
    regs.set_ax(0x0FFF);
    return machine_.Interrupt(0x10, regs).al() == 0xFF;
}

}  // namespace romsmith
