// The menus in a real 80x25 terminal: the user walks the main menu and the
// Advanced submenu with the cursor keys, flashes a file and quits; what the
// terminal showed stays on it after the program ends.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

TEST(MenuTerminal, WalkTheMenusFlashAFileAndQuit) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    const std::string image = RandomImage(256 * 1024, 31);
    WriteFile(box.Work() / "new.bin", image);
    // The program is told the terminal type tmux emulates, so the keys tmux
    // sends (End as ESC [ 4 ~) are the ones the program looks for.
    TmuxSession session(
        box, "env TERM=tmux-256color " + std::string(ROMSMITH_BINARY) + " --machine=" + profile.string() + " -LOG");

    // Each step waits for the hint (row 25) or the text the key brings up.
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    std::string menu = session.Screen();
    EXPECT_NE(menu.find("Flash ROM chip: SST 39SF020(A)/5V"), std::string::npos) << menu;
    EXPECT_NE(menu.find("CMOS submenu »"), std::string::npos) << "code page 437 shown as Unicode\n" << menu;
    EXPECT_NE(menu.find("Last write status: not available"), std::string::npos) << menu;

    session.Keys("Down");
    ASSERT_TRUE(session.WaitFor("Flash BIOS image from file to Flash ROM including BootBlock")) << session.Screen();
    session.Keys("End");
    ASSERT_TRUE(session.WaitFor("Exit RomSmith")) << session.Screen();
    session.Keys("Up");
    ASSERT_TRUE(session.WaitFor("Enter Advanced submenu...")) << session.Screen();

    session.Keys("Enter");
    ASSERT_TRUE(session.WaitFor("Flash BIOS image from file to Flash ROM without BootBlock")) << session.Screen();
    std::string submenu = session.Screen();
    EXPECT_NE(submenu.find("« Back to main menu"), std::string::npos) << submenu;
    EXPECT_EQ(submenu.find("Redetect Flash ROM"), std::string::npos) << "the main menu's items are cleared away";
    session.Keys("Down");
    ASSERT_TRUE(session.WaitFor("Write BootBlock to file")) << session.Screen();
    session.Keys("Escape");
    ASSERT_TRUE(session.WaitFor("ADVANCED submenu »")) << session.Screen();
    EXPECT_EQ(session.Screen().find("Flash bootblock to Flash ROM"), std::string::npos) << session.Screen();

    session.Keys("Home");
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    ASSERT_NO_FATAL_FAILURE(FlashIncludingBootBlockFromMainMenu(session, "new.bin"));

    session.Keys("Escape");
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    // The summary below the last screen moves its top rows into the
    // terminal's history.
    std::string last = session.ScreenWithHistory();
    EXPECT_NE(last.find("EXIT=0"), std::string::npos) << last;
    EXPECT_NE(last.find("Last write status: SUCCESS"), std::string::npos) << "the screen stays visible\n" << last;

    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == image) << "the chip holds new.bin";
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(log.find(": Flashing 262144b long BIOS image to 0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": Flashing completed successfully\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace romsmith::e2e
