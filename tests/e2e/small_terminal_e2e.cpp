// Terminals of the size most terminal emulators open with (80x24), smaller
// ones, and a terminal whose window the user resizes while the program runs.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

// Drives the program through tmux at chosen window sizes and reads the result from the screen
// text, the exit code and the chip's file. Each test makes its own Sandbox and machine profile
// with chip "BFB6", starts a session and waits for a known text before it sends a key, resizes or
// takes a screen for checking, because the program draws on its own time. The shell-style command
// built here is shared, and a test may append options to it.
std::string Program(const fs::path& profile) {
    return "env TERM=tmux-256color " + std::string(ROMSMITH_BINARY) + " --machine=" + profile.string();
}

// Works on a screen already captured, so the caller must have waited for the drawing first. EXPECT
// rather than ASSERT lets one run report all missing texts.
void ExpectShown(const std::string& screen, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
}

TEST(SmallTerminal, At80x24TheMenusFlashAndQuitWithEverythingVisible) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    const std::string image = RandomImage(256 * 1024, 41);
    WriteFile(box.Work() / "new.bin", image);
    TmuxSession session(box, Program(profile), 80, 24);

    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    ExpectShown(session.Screen(), {"RomSmith", "Flash ROM chip: SST 39SF020(A)/5V",
                                   "Organisation:", "PCI chipset:", "Last write status: not available",
                                   "Write backup BIOS image to file", "Flash BIOS image INCLUDING bootblock",
                                   "CMOS submenu", "ADVANCED submenu", "Quit", "ROM base:", "XMSLeft="});

    ASSERT_NO_FATAL_FAILURE(FlashIncludingBootBlockFromMainMenu(session, "new.bin"));
    ExpectShown(session.Screen(), {"Flash ROM chip: SST 39SF020(A)/5V", "Quit"});

    session.Keys("End");
    ASSERT_TRUE(session.WaitFor("Exit RomSmith")) << session.Screen();
    session.Keys("Enter");
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    EXPECT_NE(session.Screen().find("EXIT=0"), std::string::npos) << session.Screen();
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == image) << "the chip holds new.bin";
}

TEST(SmallTerminal, Below80x24TheProgramRefusesWithOneLine) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    TmuxSession session(box, Program(profile), 79, 24);
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    const std::string screen = session.Screen();
    EXPECT_NE(screen.find("romsmith: terminal is 79x24; RomSmith needs at least 80x24\nEXIT=2"), std::string::npos)
        << screen;
}

TEST(SmallTerminal, AResizeBelowTheMinimumShowsANoticeAndLosesNothing) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    TmuxSession session(box, Program(profile), 80, 25);
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    // Leaves the first item, so that a menu restarted at the top can be told from one that kept
    // its selection.
    session.Keys("Down");
    ASSERT_TRUE(session.WaitFor("Flash BIOS image from file to Flash ROM including BootBlock")) << session.Screen();

    session.Resize(60, 20);
    ASSERT_TRUE(session.WaitFor("terminal is 60x20; RomSmith needs at least 80x24")) << session.Screen();
    EXPECT_EQ(session.Screen().find("Flash ROM chip"), std::string::npos) << session.Screen();

    session.Resize(80, 24);
    // No key was sent since the shrink, so growing the window must itself bring the menu back.
    ASSERT_TRUE(session.WaitFor("Flash BIOS image from file to Flash ROM including BootBlock")) << session.Screen();
    ExpectShown(session.Screen(), {"Flash ROM chip: SST 39SF020(A)/5V", "Last write status: not available"});
    EXPECT_EQ(session.Screen().find("RomSmith needs at least"), std::string::npos) << session.Screen();

    // The menu kept its place: Up goes back to the first item.
    session.Keys("Up");
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    session.Keys("Escape");
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    EXPECT_NE(session.Screen().find("EXIT=0"), std::string::npos) << session.Screen();
}

// The window shrinks below 80x24 and grows back while a flash runs (paced
// to the wall clock, so it lasts seconds): the flash goes on to its verified
// end and the screen comes back whole.
TEST(SmallTerminal, AResizeDuringAFlashLosesNeitherTheFlashNorTheScreen) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6");
    const std::string image = RandomImage(256 * 1024, 43);
    WriteFile(box.Work() / "new.bin", image);
    TmuxSession session(box, Program(profile) + " --realtime -LOG", 80, 25);
    ASSERT_TRUE(session.WaitFor("Write backup BIOS image from memory to file")) << session.Screen();
    ASSERT_NO_FATAL_FAILURE(StartFlashIncludingBootBlockFromMainMenu(session, "new.bin"));
    ASSERT_TRUE(session.WaitFor("Flashing in progress")) << session.Screen();

    session.Resize(70, 20);
    ASSERT_TRUE(session.WaitFor("terminal is 70x20; RomSmith needs at least 80x24")) << session.Screen();
    const std::string log = box.Work() / "ROMSMITH.LOG";
    EXPECT_EQ(ReadFile(log).find("Flashing completed"), std::string::npos) << "the resize came during the flash";
    session.Resize(80, 24);
    ASSERT_TRUE(session.WaitFor("Last write status: SUCCESS", 60000)) << session.Screen();
    ExpectShown(session.Screen(), {"Flash ROM chip: SST 39SF020(A)/5V",
                                   "Organisation:", "PCI chipset:", "Write backup BIOS image to file", "Quit"});
    EXPECT_EQ(session.Screen().find("RomSmith needs at least"), std::string::npos) << session.Screen();
    EXPECT_NE(ReadFile(log).find("Flashing completed successfully"), std::string::npos) << ReadFile(log);

    session.Keys("Escape");
    ASSERT_TRUE(session.WaitFor("EXIT=")) << session.Screen();
    EXPECT_NE(session.Screen().find("EXIT=0"), std::string::npos) << session.Screen();
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == image) << "the chip holds new.bin";
}

}  // namespace
}  // namespace romsmith::e2e
