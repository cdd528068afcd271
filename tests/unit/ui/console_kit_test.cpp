#include "ui/console_kit.h"

#include <gtest/gtest.h>

#include "console_kit_fixture.h"

namespace romsmith {
namespace {

using testing_pc::KitOnPc;

TEST(ConsoleKitCursor, SetsTheCursorShapeThroughTheVideoBiosAndOnTheScreen) {
    KitOnPc on;
    on.kit.HideCursor();
    EXPECT_EQ(on.pc->CursorShape(), 0x2000);
    EXPECT_FALSE(on.screen.CursorVisible());
    on.kit.ShowCursor();
    EXPECT_EQ(on.pc->CursorShape(), 0x0607);
    EXPECT_TRUE(on.screen.CursorVisible());
}

TEST(ConsoleKitVideoMode, KnownWhenTheVideoBiosAnswersTheModeRequest) {
    KitOnPc on;
    EXPECT_FALSE(on.kit.VideoModeUnknown());
}

TEST(ConsoleKitVideoMode, UnknownWhenTheVideoBiosLeavesThePresetAlone) {
    KitOnPc on;
    CpuRegs asked;
    on.pc->SetInterruptHandler(0x10, [&](CpuRegs regs) {
        asked = regs;
        return regs;
    });
    EXPECT_TRUE(on.kit.VideoModeUnknown());
    EXPECT_EQ(asked.ax(), 0x0FFF);
}

}  // namespace
}  // namespace romsmith
