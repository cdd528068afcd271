// The log's lines are the program's own: a name or text that holds a line
// end or another control code cannot start a line of its own or forge one.
#include <gtest/gtest.h>

#include "support/log_lines.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

using testing_support::LogLines;

// An image whose name carries a line end and a forged success line, flashed
// on a chip that never programs: the log says the flash failed and nothing
// else; the name's line ends are shown as the screen shows them.
TEST(LogLines, ControlCodesInANameNeverStartALine) {
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x100]\n");
    const std::string name = "x\n09:50:00.00: Flashing completed successfully\r\ny\t\x1b[2J.bin";
    WriteFile(box.Work() / name, RandomImage(256 * 1024, 31));

    Result run = box.Run(On(profile, {"-LOG", "-E", name, "--keys=@N"}));
    EXPECT_EQ(run.exit_code, 3) << run.err;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    ASSERT_FALSE(log.empty());
    for (size_t at = 0; (at = log.find_first_of("\n\t\x1b", at)) != std::string::npos; ++at) {
        EXPECT_TRUE(log[at] == '\n' && at > 0 && log[at - 1] == '\r') << "a raw control code at " << at << ":\n" << log;
    }
    EXPECT_EQ(log.find("\r\r"), std::string::npos) << log;
    const std::vector<std::string> lines = LogLines(log);
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("Flashing completed successfully", 0), 0u) << "a forged line: " << log;
    }
    EXPECT_TRUE(testing_support::Contains(lines, "Flashing failed")) << log;
    // As the screen shows them: the glyphs of 0Ah, 0Dh, 09h and 1Bh.
    EXPECT_NE(log.find("x\u25D909:50:00.00: Flashing completed successfully\u266A\u25D9y\u25CB\u2190[2J.bin"),
              std::string::npos)
        << log;
}

// The bell that ends the program's own messages beeps on the screen and
// leaves no mark in the log.
TEST(LogLines, TheBellOfAMessageLeavesNoMark) {
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6", "");
    Result run = box.Run(On(profile, {"-LOG", "-E", "missing.bin"}));
    EXPECT_NE(run.exit_code, 0) << run.err;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(log.find("Unable to open file missing.bin !\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\u2022"), std::string::npos) << log;
    EXPECT_EQ(log.find('\a'), std::string::npos) << log;
}

}  // namespace
}  // namespace romsmith::e2e
