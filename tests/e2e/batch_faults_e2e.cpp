// Batch runs that end other than well: chip faults during an emergency
// flash, machines the program cannot run on, forced and placed chips,
// Ctrl-Break and power failure. Every way out leaves the chipset's write
// gate closed again.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <regex>

#include "support/log_lines.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

// The last value written to register 4Ch of 00:07.0 (the PIIX4 BIOS write
// enable) according to the bus trace; "" when none was written.
std::string LastGateWrite(const std::string& trace) {
    std::string last;
    size_t at = 0;
    while ((at = trace.find("OUT32 0CF8 8000384C\n", at)) != std::string::npos) {
        at += 20;
        if (trace.compare(at, 11, "OUT32 0CFC ") == 0) last = trace.substr(at + 11, 8);
    }
    return last;
}

struct FaultCase {
    const char* name;
    const char* flash_lines;
};

class EmergencyFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EmergencyFaults, VerificationFailsAsksToRetryWithAToneAndEndsWithCode3) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6", GetParam().flash_lines);
    // Programmed cells everywhere, so every block has to be erased.
    std::string before = RandomImage(256 * 1024, 4);
    WriteFile(FlashFileOf(profile, "BFB6"), before);
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 5));
    fs::path screens = box.Root() / "screens.txt", trace = box.Root() / "trace.txt";
    // Y retries once, then N gives up.
    std::vector<std::string> words = {
        "-LOG", "-E", "new.bin", "--keys=@Y N", "--screen-trace=" + screens.string(), "--trace=" + trace.string()};
    Result run = box.Run(On(profile, words));
    EXPECT_EQ(run.exit_code, 3) << run.err;
    std::string shown = ReadFile(screens);
    EXPECT_NE(shown.find("FLASH DATA VERIFICATION ERROR. RETRY WRITE OPERATION [Y/N]?"), std::string::npos);
    EXPECT_NE(shown.find('X'), std::string::npos) << "failed cells are marked";
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    size_t first = log.find("Flashing 262144b long BIOS image to 0");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Flashing 262144b long BIOS image to 0", first + 1), std::string::npos) << "Y wrote again";
    EXPECT_NE(log.find("Flashing failed"), std::string::npos);
    EXPECT_NE(log.find(std::string(78, '-')), std::string::npos) << "the log is closed";
    std::string bus = ReadFile(trace);
    // The continuous 1000 Hz tone: timer 2 divisor 04A9h.
    EXPECT_NE(bus.find("OUT8 0042 A9\nOUT8 0042 04\n"), std::string::npos);
    EXPECT_EQ(LastGateWrite(bus), "00000000") << "the write gate is closed at exit";
}

INSTANTIATE_TEST_SUITE_P(Faults, EmergencyFaults,
                         ::testing::Values(FaultCase{"program_fails", "program_fails_at = [0x100]\n"},
                                           FaultCase{"stuck_bits", "stuck_zero_bits = [[0x2000, 0xFF]]\n"},
                                           FaultCase{"erase_fails", "erase_fails_at = [0x3000]\n"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A chip that ignores every write cycle (its write enable never reaches it)
// cannot be put into ID mode, so it is forced; its first erase command shows
// no status, only the byte that was there before. The flash stops there with
// the base named and both possible reasons, through the exit procedures,
// without a second attempt or a retry question.
TEST(WriteProtectedChip, StopsTheFlashAtItsFirstCommand) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6", "write_protect = true\n");
    std::string before = RandomImage(256 * 1024, 4);
    WriteFile(FlashFileOf(profile, "BFB6"), before);
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 5));
    fs::path screens = box.Root() / "screens.txt", trace = box.Root() / "trace.txt";
    Result run = box.Run(On(profile, {"-FORCE", "BFB6", "-LOG", "-E", "new.bin", "--keys=@Y N",
                                      "--screen-trace=" + screens.string(), "--trace=" + trace.string()}));
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string text =
        "No chip answers at FFFC0000: the status read after the first command is the byte that was there before";
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(log.find(text), std::string::npos) << log;
    EXPECT_NE(run.out.find("No chip answers at FFFC0000"), std::string::npos) << run.out;
    EXPECT_NE(log.find("Flashing failed"), std::string::npos);
    EXPECT_NE(log.find(std::string(78, '-')), std::string::npos) << "the log is closed";
    EXPECT_EQ(ReadFile(screens).find("RETRY WRITE OPERATION"), std::string::npos) << "nothing to retry";
    std::string bus = ReadFile(trace);
    EXPECT_EQ(CountOf(bus, "MW8 FFFC0000 30\n"), 1u) << "one sector erase command, no second attempt";
    EXPECT_EQ(bus.find("MW8 FFFC5555 A0\n"), std::string::npos) << "no byte was programmed";
    EXPECT_EQ(LastGateWrite(bus), "00000000") << "the write gate is closed at exit";
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == before) << "a protected chip keeps its contents";
}

struct EndCase {
    const char* name;
    const char* profile;  // sample machine; empty: the default
    std::vector<std::string> words;
    int exit_code;
    const char* shows;  // text on the final screen
};

class MachineChecks : public ::testing::TestWithParam<EndCase> {};

TEST_P(MachineChecks, EndAsTheMachineRequires) {
    const EndCase& c = GetParam();
    Sandbox box;
    std::vector<std::string> words = c.words;
    fs::path dump = box.Root() / "screen.txt";
    words.push_back("--screen-dump=" + dump.string());
    if (*c.profile) words = On(CopyMachine(box, c.profile), words);
    Result run = box.Run(words);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err << ReadFile(dump);
    EXPECT_NE(ReadFile(dump).find(c.shows), std::string::npos) << ReadFile(dump);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineChecks,
    ::testing::Values(
        EndCase{"windows", "windows", {"-QUIT"}, 1, "This program can't be run under Windows."},
        EndCase{"v86", "v86", {"-QUIT"}, 1, "Sorry, but either you don't have a 486+ or CPU is in V86 mode."},
        EndCase{"cpu386", "cpu386", {"-QUIT"}, 1, "Sorry, but either you don't have a 486+ or CPU is in V86 mode."},
        EndCase{"a20_stuck", "a20-stuck", {"-QUIT"}, 1, "Unable to access memory beyond 1Mb - try using HIMEM.SYS."},
        EndCase{"no_pci", "nopci", {"-QUIT"}, 1, "PCI bus not found or not responding."},
        EndCase{"no_pci_with_base", "nopci", {"-BASE", "FFFC0000", "-QUIT"}, 0, "SST 39SF020(A)/5V"},
        EndCase{"no_xms", "noxms", {"-QUIT"}, 0, "SST 39SF020(A)/5V"},
        EndCase{"force_known", "", {"-FORCE", "BF07", "-QUIT"}, 0, "SST 29EE010/5V (forced)"},
        EndCase{"force_unknown", "", {"-FORCE", "BF00", "-QUIT"}, 0, "UNKNOWN (forced)"},
        EndCase{"force_unknown_flash", "", {"-FORCE", "BF00", "-E", "x.bin"}, 1, "Unknown flash chip !"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(BatchEnds, ForcedChipShowsNoIdentificationBytes) {
    Sandbox box;
    fs::path dump = box.Root() / "screen.txt";
    Result run = box.Run({"-LOG", "-FORCE", "BFB6", "-QUIT", "--screen-dump=" + dump.string()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(ReadFile(dump).find("(0000,0000)"), std::string::npos);
    EXPECT_NE(ReadFile(box.Work() / "ROMSMITH.LOG").find("Flash ROM chip forced: SST 39SF020(A)/5V"),
              std::string::npos);
}

TEST(BatchEnds, CtrlBreakDuringAFlashIsHeldUntilTheFlashIsVerified) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    std::string image = RandomImage(256 * 1024, 9);
    WriteFile(box.Work() / "new.bin", image);
    fs::path trace = box.Root() / "trace.txt";
    // --realtime makes the flash take long enough for the signal to land in it.
    pid_t pid = box.Start({"-LOG", "-E", "new.bin", "--realtime", "--trace=" + trace.string()});
    // The archive is the write's last step before the chip is erased.
    ASSERT_TRUE(box.WaitForLog("Backup image archived to", 20000));
    ::kill(pid, SIGINT);
    Result run = box.Wait(pid);
    EXPECT_EQ(run.exit_code, 255);
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
    EXPECT_NE(log.find("Exiting RomSmith..."), std::string::npos);
    // A verified flash that ends with the break's exit code says why, in the
    // log and the transcript alike, after the flash's outcome.
    const std::regex held(
        "Ctrl-Break \\(SIGINT\\) arrived while (erasing|programming) at chip offset [0-9A-F]{8}; "
        "held until the range was verified");
    EXPECT_TRUE(std::regex_search(log, held)) << log;
    EXPECT_TRUE(std::regex_search(run.out, held)) << run.out;
    EXPECT_LT(run.out.find("Flashing completed successfully"), run.out.find("Ctrl-Break (SIGINT) arrived")) << run.out;
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image);
    EXPECT_EQ(LastGateWrite(ReadFile(trace)), "00000000");
}

// The image is read once, at the start. A file rewritten in place during
// the flash is said before the verification (the log, the transcript, row
// 20), which goes on against the bytes read: the chip holds them, never a
// mix. Before, nothing was said. The same bytes written again are no change.
TEST(ImageReadOnce, AFileRewrittenDuringTheFlashIsToldBeforeTheVerification) {
    for (const bool other_bytes : {true, false}) {
        SCOPED_TRACE(other_bytes ? "other bytes" : "the same bytes");
        Sandbox box;
        ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
        const std::string image = RandomImage(256 * 1024, 41);
        WriteFile(box.Work() / "new.bin", image);
        pid_t pid = box.Start({"-LOG", "-E", "new.bin", "--realtime"});
        // The archive is made after the image was read, just before the write.
        ASSERT_TRUE(box.WaitForLog("Backup image archived to", 20000));
        WriteFile(box.Work() / "new.bin", other_bytes ? RandomImage(256 * 1024, 42) : image);
        Result run = box.Wait(pid);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image) << "the chip holds the bytes read";
        const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
        const size_t told = log.find("Image file new.bin changed on disk after it was read");
        const size_t said = run.out.find("Image file changed on disk after it was read; verifying the bytes read");
        if (!other_bytes) {
            EXPECT_EQ(told, std::string::npos) << log;
            EXPECT_EQ(said, std::string::npos) << run.out;
            continue;
        }
        ASSERT_NE(told, std::string::npos) << log;
        EXPECT_LT(told, log.find("Flashing completed successfully")) << log;
        ASSERT_NE(said, std::string::npos) << run.out;
        EXPECT_LT(said, run.out.find("Verification passed")) << run.out;
    }
}

// A request to end from outside (kill, a dropped terminal or ssh session,
// Ctrl-\, a timer or user signal nobody asked for) is Ctrl-Break: the flash
// under way is finished and verified, then the exit procedures close the
// gate and end the log. Before, the timer, user and real-time signals ended
// the run at once, the gate open.
TEST(BatchEnds, EndSignalsDuringAFlashAreHeldUntilTheFlashIsVerified) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGVTALRM, int(SIGRTMIN)}) {
        SCOPED_TRACE(::strsignal(signal_number));
        Sandbox box;
        ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
        std::string image = RandomImage(256 * 1024, unsigned(20 + signal_number));
        WriteFile(box.Work() / "new.bin", image);
        fs::path trace = box.Root() / "trace.txt";
        pid_t pid = box.Start({"-LOG", "-E", "new.bin", "--realtime", "--trace=" + trace.string()});
        ASSERT_TRUE(box.WaitForLog("Flashing BIOS including BootBlock", 20000));
        ::kill(pid, signal_number);
        Result run = box.Wait(pid);
        EXPECT_EQ(run.exit_code, 255) << run.err;
        std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
        EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
        EXPECT_NE(log.find("Exiting RomSmith..."), std::string::npos) << log;
        const std::string held = std::string("Ctrl-Break (") +
                                 (signal_number == SIGRTMIN ? "SIGRTMIN+0"
                                                            : "SIG" + std::string(::sigabbrev_np(signal_number))) +
                                 ") arrived ";
        EXPECT_NE(log.find(held), std::string::npos) << log;
        EXPECT_NE(log.find("; held until the range was verified\r\n"), std::string::npos) << log;
        EXPECT_EQ(LogLines(log).back(), kLogEndLine);
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image);
        EXPECT_EQ(LastGateWrite(ReadFile(trace)), "00000000") << "the write gate is closed";
    }
}

// The same while the program waits for a key on a pipe that stays silent:
// the wait ends, and so does the run, through the exit procedures.
TEST(BatchEnds, EndSignalsEndAnIdleWaitForAKey) {
    for (int signal_number :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, int(SIGRTMIN + 3)}) {
        SCOPED_TRACE(::strsignal(signal_number));
        Sandbox box;
        int keys = -1;
        pid_t pid = box.StartOnPipe({"-LOG"}, &keys);
        ASSERT_TRUE(box.WaitForLog("RomSmith running in interactive mode", 20000));
        ::usleep(200000);  // into the wait for the menu's first key
        ::kill(pid, signal_number);
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 10000 && !ended; waited += 10) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) ::usleep(10000);
        }
        ::close(keys);
        if (!ended) {
            ::kill(pid, SIGKILL);  // it must not outlive the test
            ::waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "the run went on waiting for a key";
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), 255);
        std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
        EXPECT_EQ(LogLines(log).back(), kLogEndLine) << log;
        EXPECT_NE(log.find("Exiting RomSmith..."), std::string::npos) << log;
    }
}

TEST(BatchEnds, PowerFailureKeepsTheLogAndTheBackupAndARerunRestoresTheChip) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6", "power_fail_after_writes = 20000\n");
    ASSERT_EQ(box.Run(On(profile, {"-QUIT"})).exit_code, 0);
    std::string old_image = ReadFile(FlashFileOf(profile, "BFB6"));
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 11));
    Result cut = box.Run(On(profile, {"-LOG", "-SAVE", "old.bin", "-E", "new.bin"}));
    EXPECT_NE(cut.exit_code, 0);
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(log.find("Flashing BIOS including BootBlock"), std::string::npos);
    EXPECT_EQ(log.find(std::string(78, '-')), std::string::npos) << "no end line after a power failure";
    EXPECT_TRUE(ReadFile(box.Work() / "old.bin") == old_image) << "the saved backup is intact";
    EXPECT_FALSE(ReadFile(FlashFileOf(profile, "BFB6")) == old_image) << "the cut left the chip half written";

    // Power back on (no more fault) and flash the backup: the chip was
    // blank, so the backup is too, which the image checks let through only
    // when asked.
    WriteFile(profile, ReadFile(profile).replace(ReadFile(profile).find("power_fail_after_writes = 20000\n"), 32, ""));
    Result restore = box.Run(On(profile, {"--accept-image", "-E", "old.bin"}));
    EXPECT_EQ(restore.exit_code, 0) << restore.err;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == old_image);
}

}  // namespace
}  // namespace romsmith::e2e
