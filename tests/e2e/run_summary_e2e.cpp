// When a run ends at a terminal, the shell's screen comes back: a few plain
// lines below it say what the run did and how it ended, for the full-screen
// terminal and for a run with its standard input from a pipe alike. The
// plain transcript says all of it already and gets no summary.
#include <gtest/gtest.h>

#include "support/other_board.h"
#include "support/tmux_session.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RunSummary, SaysWhatTheRunDidBelowThePrompt) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    struct Case {
        const char* name;
        std::string command;             // a shell command line in the work folder
        std::vector<std::string> lines;  // the summary's lines, in order
        const char* exit;
    };
    const std::string program = ROMSMITH_BINARY;
    // The profile of a chip that fails to program, beside the sandbox's work folder.
    const std::string faulty = "../machine/chip-BFB6.toml";
    // The line goes on with the profile's path, wrapped at the 80th column.
    const std::string default_machine = "romsmith: Machine: Intel 440BX + PIIX4E, SST 39SF020A (";
    const Case cases[] = {
        {"verified flash",
         program + " -E new.bin",
         {default_machine, "  Flashing image file new.bin", "  64 of 64 sectors changed", "  Backup image archived to ",
          "  Verification passed", "  Flashing completed successfully", "  exit code 0: the program ended by itself"},
         "EXIT=0"},
        {"failed flash, full screen",
         program + " --machine=" + faulty + " --keys=@N -E new.bin",
         {"romsmith: Machine: 440BX with BFB6", "  Flashing image file new.bin", "  Verification failed: ",
          "  Flashing failed", "  exit code 3: the flash failed verification and was not retried"},
         "EXIT=3"},
        {"failed flash, headless",
         "echo N | " + program + " --machine=" + faulty + " -E new.bin",
         {"romsmith: Machine: 440BX with BFB6", "  Flashing image file new.bin", "  Verification failed: ",
          "  Flashing failed", "  exit code 3: the flash failed verification and was not retried"},
         "EXIT=3"},
        {"refused image",
         program + " -E odd.bin",
         {default_machine, "  Image file of 200000b refused: its size is not a multiple of 32768 bytes",
          "  exit code 1: a fatal error"},
         "EXIT=1"},
        {"image for another board",
         program + " -E p2b.bin",
         {default_machine, "  Flashing image file p2b.bin",
          "  Image refused: the image is for 2A69KA1B, this board runs 2A69KG0J;", "  exit code 1: a fatal error"},
         "EXIT=1"},
        {"save",
         program + " -SAVE t.bin -QUIT",
         {default_machine, "  BIOS image saved to file t.bin (262144 bytes)",
          "  exit code 0: the program ended by itself"},
         "EXIT=0"},
        {"CMOS saved, cleared, restored",
         program + " -CMOSS c.cmo; " + program + " -CMOSC; " + program + " -CMOSR c.cmo",
         {"  CMOS settings saved to c.cmo", "  CMOS settings cleared", "  CMOS settings restored from c.cmo",
          "  exit code 0: the program ended by itself"},
         "EXIT=0"},
        // A signal from outside while the chip is written: held until the
        // range was verified, and said, so the exit code is no mystery.
        {"break during the flash",
         program + " -LOG --realtime -E new.bin </dev/tty & pid=$!; "
                   "until grep -qs \"Backup image archived\" ROMSMITH.LOG; do sleep 0.1; done; "
                   "kill -INT $pid; wait $pid",
         {default_machine, "  Flashing image file new.bin", "  Backup image archived to ", "  Verification passed",
          "  Flashing completed successfully", "  warning: Ctrl-Break (SIGINT) arrived while ",
          "  exit code 255: Ctrl-Break, a signal, or the keys ran out"},
         "EXIT=255"},
        // The power fails half way: no exit procedure runs, the summary does.
        {"power failure",
         program + " --machine=../machine/chip-DA8C.toml -E new.bin",
         {"romsmith: Machine: 440BX with DA8C", "  Flashing image file new.bin", "  Backup image archived to ",
          "  exit code 4: the emulated machine's power failed"},
         "EXIT=4"},
        {"warning of --lenient",
         program + " --lenient -SAV x.bin -QUIT",
         {default_machine, "  warning: '-SAV' matches no option (did you mean -SAVE?) and is ignored",
          "  exit code 0: the program ended by itself"},
         "EXIT=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sandbox each: a fresh machine, and a tmux server of its own.
        Sandbox box;
        MachineWithChip(box, "BFB6", "program_fails_at = [0x30000]\n");
        MachineWithChip(box, "DA8C", "power_fail_after_writes = 20000\n");
        WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 5));
        WriteFile(box.Work() / "odd.bin", RandomImage(200000, 6));
        WriteOtherBoardImage(box, "p2b.bin");
        TmuxSession session(box, c.command, 80, 24);
        ASSERT_TRUE(session.WaitFor("EXIT=", 30000)) << session.Screen();
        const std::string screen = session.Screen();
        EXPECT_TRUE(Has(screen, c.exit)) << screen;
        // In order, the last of them right above the shell's next line.
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = screen.find("\n" + line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << screen;
            at = found + 1;
        }
        EXPECT_TRUE(Has(screen, c.lines.back() + "\n" + c.exit)) << "the shell's prompt follows the summary\n"
                                                                 << screen;
    }
}

// Ctrl-C typed at the terminal while the chip is written is the program's
// Ctrl-Break as a signal is: held until the range was verified, then said
// and exit code 255. Before, the key lay unread until the run ended with
// exit code 0, the break lost without a word.
TEST(RunSummary, CtrlCTypedDuringAFlashIsHeldAndSaid) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    const std::string image = RandomImage(256 * 1024, 5);
    WriteFile(box.Work() / "new.bin", image);
    TmuxSession session(box, std::string(ROMSMITH_BINARY) + " -LOG --realtime -E new.bin", 80, 24);
    ASSERT_TRUE(session.WaitFor("Flashing in progress", 30000)) << session.Screen();
    session.Keys("C-c");
    ASSERT_TRUE(session.WaitFor("EXIT=", 30000)) << session.Screen();
    const std::string screen = session.Screen();
    EXPECT_TRUE(Has(screen, "  warning: Ctrl-Break (Ctrl-C) arrived while ")) << screen;
    EXPECT_TRUE(Has(screen, "  exit code 255: Ctrl-Break, a signal, or the keys ran out\nEXIT=255")) << screen;
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Flashing completed successfully")) << log;
    EXPECT_TRUE(Has(log, "Ctrl-Break (Ctrl-C) arrived while ")) << log;
    EXPECT_TRUE(ReadFile(box.Data() / "romsmith" / "default" / "flash.bin") == image) << "the flash was not finished";
}

// The end of a run at a terminal writes the machine's state back while the
// program's screen still holds the terminal: what could not be written was
// said on standard error there and wiped with that screen, leaving "exit
// code 5" without its reason. The summary now carries it.
TEST(RunSummary, AStateNotWrittenBackIsSaidBelowThePrompt) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
    Sandbox box;
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 5));
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0) << "the default machine made";
    // The flash file (256 KB) is beyond the file size limit.
    TmuxSession session(box, "(ulimit -f 200; " + std::string(ROMSMITH_BINARY) + " --no-archive -E new.bin)", 80, 24);
    ASSERT_TRUE(session.WaitFor("EXIT=", 30000)) << session.Screen();
    const std::string screen = session.Screen();
    std::string unwrapped = screen;
    std::erase(unwrapped, '\n');
    EXPECT_TRUE(Has(unwrapped, "flash.bin: cannot write: File too large; no file was replaced")) << screen;
    EXPECT_TRUE(Has(screen,
                    "  warning: the machine's state was not written back\n"
                    "  exit code 5: the machine's state could not be written back\nEXIT=5"))
        << screen;
}

TEST(RunSummary, ThePlainTranscriptHasNone) {
    Sandbox box;
    Result run = box.Run({"-SAVE", "t.bin", "-QUIT"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "BIOS image saved to file t.bin (262144 bytes)\n")) << run.out;
    EXPECT_FALSE(Has(run.out, "exit code 0")) << run.out;
    EXPECT_FALSE(Has(run.out, "romsmith: Machine")) << run.out;
}

}  // namespace
}  // namespace romsmith::e2e
