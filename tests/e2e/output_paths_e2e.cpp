// Outputs never land on inputs: a trace, a screen dump, the log or a saved
// image that names, under any spelling, a file the run reads and keeps (a
// state file, the profile, the image being flashed, an archive) is refused,
// and an output that would wait for a reader is refused before the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr int kLimitMs = 20000;

class OutputPaths : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = MachineWithChip(box_, "BFB6", "", "[cmos]\ncontents = \"cmos.bin\"\n");
        WriteFile(Flash(), RandomImage(256 * 1024, 81));
        WriteFile(Cmos(), std::string(128, '\x11'));
        WriteFile(box_.Work() / "new.bin", RandomImage(256 * 1024, 82));
        fs::create_directories(Archive().parent_path());
        WriteFile(Archive(), RandomImage(256 * 1024, 83));
    }
    fs::path Flash() const { return FlashFileOf(profile_, "BFB6"); }
    fs::path Cmos() const { return profile_.parent_path() / "cmos.bin"; }
    fs::path Archive() const { return box_.Data() / "romsmith" / "backups" / "old.bin"; }
    // Every input of the run, as it is on the disk.
    std::vector<std::string> Inputs() const {
        return {ReadFile(Flash()), ReadFile(Cmos()), ReadFile(profile_), ReadFile(box_.Work() / "new.bin"),
                ReadFile(Archive())};
    }

    Sandbox box_;
    fs::path profile_;
};

// Each host output on each input, by another spelling, a symbolic link or a
// hard link: refused with exit 2 before the run, every input as it was.
TEST_F(OutputPaths, HostOutputsNamingAnInputAreRefused) {
    const fs::path links = box_.Root() / "links";
    fs::create_directories(links);
    fs::create_symlink(Flash(), links / "flash-link");
    fs::create_hard_link(profile_, links / "profile-hard");
    fs::create_symlink(box_.Work() / "new.bin", links / "image-link");
    const std::vector<std::pair<const char*, fs::path>> inputs = {
        {"the flash file through ./", profile_.parent_path() / "." / Flash().filename()},
        {"the flash file through a link", links / "flash-link"},
        {"the CMOS file through ..", profile_.parent_path() / ".." / profile_.parent_path().filename() / "cmos.bin"},
        {"the profile through a hard link", links / "profile-hard"},
        {"the image flashed through a link", links / "image-link"},
        {"an archive", Archive()},
    };
    const std::vector<std::string> before = Inputs();
    for (const char* option : {"--trace=", "--screen-dump=", "--screen-trace="}) {
        for (const auto& [what, path] : inputs) {
            SCOPED_TRACE(std::string(option) + what);
            Result run = box_.RunWithin(On(profile_, {option + path.string(), "-E", "new.bin"}), kLimitMs);
            EXPECT_EQ(run.exit_code, 2) << run.err;
            EXPECT_NE(run.err.find("which the run reads and keeps"), std::string::npos) << run.err;
            EXPECT_TRUE(Inputs() == before) << "an input was written";
        }
    }
}

// The program's own outputs on an input: its own file error, the input kept.
TEST_F(OutputPaths, ProgramOutputsNamingAnInputAreRefused) {
    const std::vector<std::string> before = Inputs();
    {
        SCOPED_TRACE("-SAVE on the flash file");
        Result run = box_.RunWithin(On(profile_, {"-SAVE", Flash().string(), "-QUIT"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(Inputs() == before);
    }
    {
        SCOPED_TRACE("-CMOSS on the CMOS file through a hard link");
        fs::create_hard_link(Cmos(), box_.Work() / "cmos-hard.bin");
        Result run = box_.RunWithin(On(profile_, {"-CMOSS", "cmos-hard.bin", "-QUIT"}), kLimitMs);
        EXPECT_TRUE(Inputs() == before);
        fs::remove(box_.Work() / "cmos-hard.bin");
    }
    {
        SCOPED_TRACE("the log a link to the flash file");
        fs::create_symlink(Flash(), box_.Work() / "ROMSMITH.LOG");
        Result run = box_.RunWithin(On(profile_, {"-LOG", "-SAVE", "saved.bin", "-QUIT"}), kLimitMs);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(Inputs() == before);
        EXPECT_TRUE(ReadFile(box_.Work() / "saved.bin") == before[0]) << "the run went on without its log";
    }
}

// A FIFO that nobody reads, a socket or a folder as a host output: refused
// at once, before the run takes the machine; before, the run waited in
// open() for a reader for as long as it took.
TEST_F(OutputPaths, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
    const fs::path fifo = box_.Root() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path folder = box_.Root() / "folder";
    fs::create_directories(folder);
    const std::vector<std::string> before = Inputs();
    for (const char* option : {"--trace=", "--screen-dump=", "--screen-trace="}) {
        for (const fs::path& path : {fifo, folder}) {
            SCOPED_TRACE(option + path.string());
            Result run = box_.RunWithin(On(profile_, {option + path.string(), "-E", "new.bin"}), kLimitMs);
            EXPECT_EQ(run.exit_code, 2) << run.err;
            EXPECT_NE(run.err.find(path.string()), std::string::npos) << run.err;
            EXPECT_TRUE(Inputs() == before) << "the run went on";
        }
    }
}

// Two outputs of one run on one file: the later would replace the earlier
// (a screen dump over the log, a trace over the saved image). Refused with
// exit 2 before the run; what was there is kept.
TEST_F(OutputPaths, TwoOutputsOnOneFileAreRefused) {
    WriteFile(box_.Work() / "ROMSMITH.LOG", "an older run's log\r\n");
    WriteFile(box_.Work() / "kept.bin", "kept");
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"a screen dump over the log", {"-LOG", "--screen-dump=ROMSMITH.LOG", "-E", "new.bin"}},
        {"a trace over the saved image", {"--trace=kept.bin", "-SAVE", "kept.bin", "-QUIT"}},
        {"the result over the saved CMOS", {"--json=./kept.bin", "-CMOSS", "kept.bin", "-QUIT"}},
        {"a screen trace over the screen dump", {"--screen-trace=kept.bin", "--screen-dump=kept.bin", "-QUIT"}},
    };
    const std::vector<std::string> before = Inputs();
    for (const auto& [what, words] : cases) {
        SCOPED_TRACE(what);
        Result run = box_.RunWithin(On(profile_, words), kLimitMs);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find("names the file that"), std::string::npos) << run.err;
        EXPECT_TRUE(Inputs() == before) << "the run went on";
        EXPECT_EQ(ReadFile(box_.Work() / "ROMSMITH.LOG"), "an older run's log\r\n");
        EXPECT_EQ(ReadFile(box_.Work() / "kept.bin"), "kept");
    }
}

}  // namespace
}  // namespace romsmith::e2e
