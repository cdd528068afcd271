// Files that fail the program: a log that cannot be written, a full disk and
// a read-only folder under a save, an image file that changes between the
// size check and the read. Each ends with a clear message and leaves the
// chip as it was, or goes on where the file does not matter. (Full disks
// under the menus' saves are in full_disk_e2e.cpp.)
#include <gtest/gtest.h>

#include "support/image_file_fixture.h"
#include "support/log_lines.h"
#include "support/mount.h"
#include "support/tmux_session.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

// Tests search for this text inside the whole screen, so it must match the program's wording
// exactly.
constexpr const char* kLogWarning = "Warning: unable to write to log file, logging disabled.";

class FileFaults : public ImageFileFixture {
protected:
    FileFaults() : ImageFileFixture({.seed = 61}) {}
};

TEST_F(FileFaults, ALogThatIsAFolderIsWarnedAboutAndTheFlashGoesOn) {
    // A folder under the log's name makes opening the log fail even for root, whom permission bits
    // would not stop.
    fs::create_directory(box_.Work() / "ROMSMITH.LOG");
    Result run = Run({"-LOG", "-E", "new.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(ReadFile(Dump()).find(kLogWarning), std::string::npos) << ReadFile(Dump());
    EXPECT_TRUE(Chip() == image_) << "the flash went on without the log";
    // The program must not clear the obstacle away to make room for its log.
    EXPECT_TRUE(fs::is_directory(box_.Work() / "ROMSMITH.LOG"));
}

TEST_F(FileFaults, AReadOnlyFolderWarnsOfTheLogAndStopsAtTheSaveBeforeAnyWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "a read-only mount needs root";
    // The screen dump and the chip's file are still written under this mount, so both must lie
    // outside the work folder.
    Mount read_only = Mount::ReadOnly(box_.Work());
    ASSERT_TRUE(read_only.Ok());
    Result run = Run({"-LOG", "-SAVE", "old.bin", "-E", "new.bin"});
    // 1 means the run stopped before the flash began; a flash that fails its verification ends
    // with 3.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    std::string dump = ReadFile(Dump());
    EXPECT_NE(dump.find(kLogWarning), std::string::npos) << dump;
    EXPECT_NE(dump.find("Unable to write file!"), std::string::npos) << dump;
    EXPECT_TRUE(Chip() == old_) << "no backup, no flash";
    EXPECT_FALSE(fs::exists(box_.Work() / "old.bin"));
    EXPECT_FALSE(fs::exists(box_.Work() / "ROMSMITH.LOG"));

    // Without a save to make, the run goes on and flashes.
    Result flash = Run({"-LOG", "-E", "new.bin"});
    EXPECT_EQ(flash.exit_code, 0) << flash.err;
    EXPECT_NE(ReadFile(Dump()).find(kLogWarning), std::string::npos);
    EXPECT_TRUE(Chip() == image_);
}

TEST_F(FileFaults, AFullDiskUnderTheSaveOptionStopsTheRunAndKeepsTheEarlierBackup) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    fs::path disk = box_.Work() / "disk";
    Mount small = Mount::Tmpfs(disk, "64k");
    ASSERT_TRUE(small.Ok());
    const std::string earlier = RandomImage(256 * 1024, 63).substr(0, 16 * 1024);
    WriteFile(disk / "old.bin", earlier);
    WriteFile(disk / "fill", std::string(48 * 1024, 'F'));

    TraceSummary detection, trace;
    detection.window_start = trace.window_start = 0xFFFC0000;
    ASSERT_EQ(RunTraced(box_, On(profile_, {"-QUIT"}), std::ref(detection)).exit_code, 0);
    std::vector<std::string> words = {"-LOG", "-SAVE",   "disk/old.bin",
                                      "-E",   "new.bin", "--screen-dump=" + Dump().string()};
    Result run = RunTraced(box_, On(profile_, words), std::ref(trace));
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(ReadFile(Dump()).find("Unable to write file!"), std::string::npos) << ReadFile(Dump());
    EXPECT_EQ(ReadFile(disk / "old.bin"), earlier) << "the earlier backup is whole";
    std::string listing;
    EXPECT_TRUE(FolderHoldsOnly(disk, {"old.bin", "fill"}, &listing)) << listing;
    EXPECT_TRUE(Chip() == old_);
    std::vector<std::string> log = ReadLogLines(box_.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Contains(log, "Unable to write file!"));
    EXPECT_FALSE(Contains(log, "Entering emergency mode"));
    EXPECT_EQ(trace.chip_writes, detection.chip_writes) << "no more reached the chip than detection's cycles";
    EXPECT_TRUE(trace.GateOpenedAndClosed());
}

// The machine's folder turns read-only during the run (it is mounted so
// before the run; the files are read, but the flash cannot be written
// back): the run must not end as a success.
TEST_F(FileFaults, AStateWriteBackThatFailsEndsWithItsOwnExitCode) {
    if (::geteuid() != 0) GTEST_SKIP() << "a read-only mount needs root";
    // This has to come before the mount: files missing from the machine's folder could not be
    // created once it is read-only.
    ASSERT_EQ(Run({"-QUIT"}).exit_code, 0) << "the machine's files are made";
    Mount read_only = Mount::ReadOnly(profile_.parent_path());
    ASSERT_TRUE(read_only.Ok());
    Result run = Run({"-LOG", "-E", "new.bin"});
    // 5 keeps this case apart from 3, a flash that failed its verification. Here the flash may go
    // well inside the run, but its result never reaches the chip's file.
    EXPECT_EQ(run.exit_code, 5) << run.err;
    EXPECT_NE(run.err.find("the machine's state was not written back"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(FlashFileOf(profile_, "BFB6").string()), std::string::npos) << run.err;
    EXPECT_TRUE(Chip() == old_) << "the chip file keeps the old BIOS, as the exit code says";
}

// An output the user asked for that cannot be written is an error, not a
// success: each run here would end with 0 otherwise.
TEST_F(FileFaults, OutputsThatCannotBeWrittenEndWithAMessageAndExitCode6) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // /dev/full opens normally and fails on writing, with "no space left". A program that checks
    // only the opening of its outputs would pass unnoticed without these cases. The first word of
    // each case names the output under test.
    const std::vector<Case> cases = {
        {{"--trace=/dev/full", "-QUIT"}, "/dev/full: the trace file could not be written whole"},
        {{"--screen-dump=/dev/full", "-QUIT"}, "cannot write screen dump"},
        {{"--screen-trace=/dev/full", "--keys=@ESC"}, "cannot write screen trace"},
        {{"-CHIPLIST"}, "cannot write the standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        // The cases share one sandbox, so the target of standard output is set on each pass;
        // otherwise one case's choice would carry over to the next.
        box_.SendStdoutTo(c.words.front() == "-CHIPLIST" ? "/dev/full" : "");
        Result run = box_.Run(On(profile_, c.words));
        EXPECT_EQ(run.exit_code, 6) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// With -REBOOT a flash that failed its verification (the retry answered N)
// does not restart the machine: the run ends as a failed flash.
TEST(FailedFlash, IsNeverFollowedByARestart) {
    Sandbox box;
    // The byte at offset 0x100 cannot be programmed. The fault shows only if the new image holds
    // something other than 0xFF there, since a byte left erased is skipped; keep that in mind when
    // changing the image's seed.
    const fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x100]\n");
    const std::string old = RandomImage(256 * 1024, 64);
    WriteFile(FlashFileOf(profile, "BFB6"), old);
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 65));
    const fs::path dump = box.Root() / "dump.txt";
    // The N answers the retry question and is passed as the program's input, not through --keys.
    Result run = box.Run(On(profile, {"-LOG", "-E", "new.bin", "-REBOOT", "--screen-dump=" + dump.string()}), "N\n");
    EXPECT_EQ(run.exit_code, 3) << run.err;
    EXPECT_NE(ReadFile(dump).find("The machine was not restarted because its flash failed."), std::string::npos)
        << ReadFile(dump);
    std::vector<std::string> log = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Contains(log, "Flashing failed"));
    EXPECT_EQ(log.back(), kLogEndLine) << "the exit procedures ran: no restart";
}

// The program in a terminal, so the test can change the image file while
// the program waits for the answer to its question.
class FileChangesWhileAsking : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (./run-tests installs it)";
        profile_ = MachineWithChip(box_, "BF07");
        WriteFile(FlashFileOf(profile_, "BF07"), old_);
    }
    void Start() {
        session_ = std::make_unique<TmuxSession>(box_, "env TERM=tmux-256color " + std::string(ROMSMITH_BINARY) +
                                                           " --machine=" + profile_.string() + " -LOG");
        ASSERT_TRUE(session_->WaitFor("Write backup BIOS image from memory to file")) << session_->Screen();
    }
    // Walks to the question of the chosen flash, naming file.
    void AskToFlash(bool boot_block, const std::string& file) {
        if (boot_block) {
            for (int i = 0; i < 5; ++i) session_->Keys("Down");
            ASSERT_TRUE(session_->WaitFor("Enter Advanced submenu...")) << session_->Screen();
            session_->Keys("Enter");
            ASSERT_TRUE(session_->WaitFor("Flash BIOS image from file to Flash ROM without BootBlock"))
                << session_->Screen();
            session_->Keys("Down");
            ASSERT_TRUE(session_->WaitFor("Write BootBlock to file")) << session_->Screen();
            session_->Keys("Down");
            ASSERT_TRUE(session_->WaitFor("Flash BootBlock from file to Flash ROM")) << session_->Screen();
        } else {
            session_->Keys("Down");
            ASSERT_TRUE(session_->WaitFor("Flash BIOS image from file to Flash ROM including BootBlock"))
                << session_->Screen();
        }
        session_->Keys("Enter");
        ASSERT_TRUE(session_->WaitFor(boot_block ? "Bootblock file name:" : "Image file name:")) << session_->Screen();
        session_->Keys(file);
        session_->Keys("Enter");
        ASSERT_TRUE(session_->WaitFor("FLASH BIOS INCLUDING BOOTBLOCK. PROCEED [Y,N]?")) << session_->Screen();
    }
    // Back from a submenu first when in one.
    void Quit(bool from_submenu = false) {
        if (from_submenu) {
            session_->Keys("Escape");
            ASSERT_TRUE(session_->WaitFor("ADVANCED submenu »")) << session_->Screen();
        }
        session_->Keys("Escape");
        ASSERT_TRUE(session_->WaitFor("EXIT=")) << session_->Screen();
        EXPECT_NE(session_->Screen().find("EXIT=0"), std::string::npos) << session_->Screen();
    }
    std::string Chip() const { return ReadFile(FlashFileOf(profile_, "BF07")); }

    // Members are destroyed in reverse order, so the terminal session goes before the sandbox it
    // runs in. Keep session_ below box_.
    Sandbox box_;
    fs::path profile_;
    std::unique_ptr<TmuxSession> session_;
    // Both images have the 128 KB of the BF07 chip. Their seeds differ, so the old and the new
    // contents cannot be confused.
    std::string old_ = RandomImage(128 * 1024, 71);
    std::string image_ = RandomImage(128 * 1024, 72);
};

TEST_F(FileChangesWhileAsking, AnImageCutShortIsNotFlashed) {
    WriteFile(box_.Work() / "new.bin", image_);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(AskToFlash(false, "new.bin"));
    ::truncate((box_.Work() / "new.bin").c_str(), 100000);
    // The file passed the size check with 131072 bytes and now has 100000, so the read after this
    // answer comes up short.
    session_->Keys("y");
    EXPECT_TRUE(session_->WaitFor("Unable to read file!")) << session_->Screen();
    // Not ERROR: no write was attempted, so Quit meets no question about an unsuccessful write.
    EXPECT_TRUE(session_->WaitFor("Last write status: not available")) << session_->Screen();
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_TRUE(Chip() == old_) << "nothing was written";
    std::vector<std::string> log = ReadLogLines(box_.Work() / "ROMSMITH.LOG");
    for (const auto& line : log) EXPECT_EQ(line.find("b long BIOS image to"), std::string::npos) << line;
}

TEST_F(FileChangesWhileAsking, ABootBlockCutShortIsNotFlashed) {
    // 8192 bytes is the size of a whole boot block, so the file is accepted when named; only the
    // later cut to 4000 makes it fail.
    WriteFile(box_.Work() / "new.boo", image_.substr(0, 8192));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(AskToFlash(true, "new.boo"));
    ::truncate((box_.Work() / "new.boo").c_str(), 4000);
    session_->Keys("y");
    EXPECT_TRUE(session_->WaitFor("Unable to read file!")) << session_->Screen();
    // The failed read leaves the user in the Advanced submenu, so leaving takes one more Escape.
    ASSERT_NO_FATAL_FAILURE(Quit(true));
    EXPECT_TRUE(Chip() == old_) << "nothing was written";
    std::vector<std::string> log = ReadLogLines(box_.Work() / "ROMSMITH.LOG");
    EXPECT_FALSE(Contains(log, "Flashing BootBlock from new.boo"));
}

TEST_F(FileChangesWhileAsking, ARemovedImageIsStillReadWhole) {
    // An open file keeps its contents when its name goes away.
    WriteFile(box_.Work() / "new.bin", image_);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(AskToFlash(false, "new.bin"));
    // Removed only once the question is up, when the program already holds the file open. A
    // program that opened it by name again after the answer would fail here.
    fs::remove(box_.Work() / "new.bin");
    session_->Keys("y");
    EXPECT_TRUE(session_->WaitFor("Last write status: SUCCESS")) << session_->Screen();
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_TRUE(Chip() == image_);
}

TEST_F(FileChangesWhileAsking, ALogThatStopsBeingWritableTurnsLoggingOffAndTheFlashGoesOn) {
    WriteFile(box_.Work() / "new.bin", image_);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(AskToFlash(false, "new.bin"));
    // A log kept open would follow the rename and go on working. The warning appears because the
    // log is opened by name again, and the folder made next stands in its way.
    fs::rename(box_.Work() / "ROMSMITH.LOG", box_.Work() / "first.log");
    fs::create_directory(box_.Work() / "ROMSMITH.LOG");
    session_->Keys("y");
    EXPECT_TRUE(session_->WaitFor(kLogWarning)) << session_->Screen();
    EXPECT_TRUE(session_->WaitFor("Last write status: SUCCESS")) << session_->Screen();
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_TRUE(Chip() == image_);
    // The lines logged before the switch moved along with the renamed file.
    std::vector<std::string> log = ReadLogLines(box_.Work() / "first.log");
    EXPECT_TRUE(Contains(log, "RomSmith running in interactive mode")) << "the lines before stay";
}

}  // namespace
}  // namespace romsmith::e2e
