// A run meets the limits of its process: a reader that goes away, a file
// size limit, a memory limit. None of them ends it behind its back: the
// flash finishes or stops through the exit procedures, the log ends, the
// exit code is one of the README's, and no temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "support/log_lines.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

using testing_support::LogLines;

constexpr int kLimitMs = 60000;

class RunLimits : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = MachineWithChip(box_, "BFB6", "", "[cmos]\ncontents = \"cmos.bin\"\n");
        WriteFile(Flash(), old_);
        WriteFile(box_.Work() / "new.bin", image_);
    }
    fs::path Flash() const { return FlashFileOf(profile_, "BFB6"); }
    // The exit procedures ran and the log ends in its end line.
    void ExpectLogEnded() const {
        const std::vector<std::string> lines = LogLines(ReadFile(box_.Work() / "ROMSMITH.LOG"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), testing_support::kLogEndLine);
        EXPECT_TRUE(testing_support::Contains(lines, "Exiting RomSmith...")) << "no exit procedures";
    }
    void ExpectNoTemporaryFile() const {
        for (const fs::path& folder : {profile_.parent_path(), box_.Work()}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
            }
        }
    }

    Sandbox box_;
    fs::path profile_;
    std::string old_ = RandomImage(256 * 1024, 91);
    std::string image_ = RandomImage(256 * 1024, 92);
};

// "romsmith ... | head -9": the reader goes away during the flash. The
// flash is finished and verified, then the lost output is reported with
// exit 6; before, SIGPIPE killed the run half way (141), no exit procedure
// and no end line.
TEST_F(RunLimits, AReaderThatGoesAwayEndsNothingButTheOutput) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const pid_t pid = box_.Start(On(profile_, {"--realtime", "-LOG", "-E", "new.bin"}), {}, -1, ends[1]);
    ::close(ends[1]);
    ASSERT_TRUE(box_.WaitForLog("Flashing BIOS including BootBlock", kLimitMs));
    ::close(ends[0]);  // as head does after its lines
    Result run = box_.Wait(pid);
    EXPECT_EQ(run.exit_code, 6) << run.err;
    EXPECT_NE(run.err.find("cannot write the standard output: Broken pipe"), std::string::npos) << run.err;
    EXPECT_NE(ReadFile(box_.Work() / "ROMSMITH.LOG").find("Flashing completed successfully"), std::string::npos);
    ExpectLogEnded();
    EXPECT_TRUE(ReadFile(Flash()) == image_) << "the flash was not finished";
    ExpectNoTemporaryFile();
}

// "ulimit -f 200": the state file and a saved image are larger than the
// limit. The write fails and is reported as the file's (exit 5 for the
// state, the program's "Unable to write file!" for -SAVE), no temporary
// file stays; before, SIGXFSZ killed the run (153) after the flash, the
// flash file old and a 200 KB temporary file left.
TEST_F(RunLimits, AFileSizeLimitFailsTheWriteAndSaysSo) {
    box_.LimitRuns(RLIMIT_FSIZE, 200 * 1024);
    {
        SCOPED_TRACE("the state written back");
        Result run = box_.RunWithin(On(profile_, {"-LOG", "--no-archive", "-E", "new.bin"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 5) << run.err;
        EXPECT_NE(run.err.find(Flash().string()), std::string::npos) << run.err;
        EXPECT_TRUE(ReadFile(Flash()) == old_) << "the flash file holds what it held before";
        ExpectLogEnded();
        ExpectNoTemporaryFile();
    }
    {
        SCOPED_TRACE("-SAVE");
        const fs::path dump = box_.Root() / "screen.txt";
        Result run = box_.RunWithin(On(profile_, {"-LOG", "-SAVE", "s.bin", "-QUIT", "--screen-dump=" + dump.string()}),
                                    kLimitMs);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_NE(ReadFile(dump).find("Unable to write file!"), std::string::npos) << ReadFile(dump);
        EXPECT_FALSE(fs::exists(box_.Work() / "s.bin"));
        ExpectLogEnded();
        ExpectNoTemporaryFile();
    }
}

// "ulimit -v": memory runs out. Each limit from where the process can be
// loaded at all to where a flash fits is tried: the run flashes, or it ends
// with a message and an exit code of the README's table (out of memory:
// exit 1), the flash file whole and any log ended; before, an uncaught
// std::bad_alloc aborted it (134).
TEST_F(RunLimits, OutOfMemoryEndsWithAMessageAndExitCode1) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs its own address space";
#endif
    int ran_out = 0;
    for (rlim_t megabytes = 8; megabytes <= 96; megabytes += 4) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        Sandbox box;
        const fs::path profile = MachineWithChip(box, "BFB6");
        WriteFile(FlashFileOf(profile, "BFB6"), old_);
        WriteFile(box.Work() / "new.bin", image_);
        box.LimitRuns(RLIMIT_AS, megabytes << 20);
        Result run = box.RunWithin(On(profile, {"-LOG", "--no-archive", "-E", "new.bin"}), kLimitMs);
        if (run.exit_code == 127 && run.err.find("error while loading shared libraries") != std::string::npos) continue;
        EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 1 || run.exit_code == 2) << run.exit_code << " " << run.err;
        const std::string flash = ReadFile(FlashFileOf(profile, "BFB6"));
        EXPECT_TRUE(flash == old_ || flash == image_) << "the flash file is whole";
        const std::vector<std::string> lines = LogLines(ReadFile(box.Work() / "ROMSMITH.LOG"));
        if (!lines.empty()) {
            EXPECT_EQ(lines.back(), testing_support::kLogEndLine);
        }
        if (run.err.find("out of memory") == std::string::npos) continue;
        ++ran_out;
        EXPECT_EQ(run.exit_code, 1) << run.err;
    }
    EXPECT_GT(ran_out, 0) << "no limit made the run run out of memory";
}

}  // namespace
}  // namespace romsmith::e2e
