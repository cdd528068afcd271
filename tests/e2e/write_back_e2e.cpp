// The machine's state written back as one transaction: every changed state
// file is written and flushed beside its file first, and only then are they
// renamed into place. A failure before the renames leaves every file as it
// was; a crash between them is finished at the next start from the journal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/mount.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

constexpr int kLimitMs = 30000;

// Fills the file system that holds folder until no more than room bytes
// are free.
void FillUpTo(const fs::path& folder, size_t room) {
    std::ofstream out(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (fs::space(folder).available > room && out.write(block.data(), std::streamsize(block.size()))) out.flush();
}

class WriteBack : public ::testing::Test {
protected:
    // The machine's profile, flash and CMOS files in folder, or the CMOS
    // file in a folder of its own.
    void MakeMachine(const fs::path& folder, const std::string& flash_lines = "",
                     const std::optional<fs::path>& cmos_folder = std::nullopt) {
        cmos_folder_ = cmos_folder.value_or(folder);
        fs::create_directories(folder);
        fs::create_directories(cmos_folder_);
        profile_ = folder / "profile.toml";
        const fs::path made = MachineWithChip(box_, "BFB6", flash_lines,
                                              "[cmos]\ncontents = \"" + Cmos().string() + "\"\n");
        fs::copy_file(made, profile_, fs::copy_options::overwrite_existing);
        fs::remove(made);
        WriteFile(Flash(), old_);
        WriteFile(Cmos(), cmos_);
        WriteFile(box_.Work() / "new.bin", image_);
    }
    fs::path Flash() const { return profile_.parent_path() / "flash-BFB6.bin"; }
    fs::path Cmos() const { return cmos_folder_ / "cmos.bin"; }
    // Neither file replaced, and no temporary file left beside them.
    void ExpectEveryFileAsBefore(const Result& run) const {
        EXPECT_EQ(run.exit_code, 5) << run.err;
        EXPECT_NE(run.err.find("no file was replaced: every one holds what it held before"), std::string::npos)
            << run.err;
        EXPECT_TRUE(ReadFile(Flash()) == old_) << "the flash file changed";
        EXPECT_TRUE(ReadFile(Cmos()) == cmos_) << "the CMOS file changed";
        for (const fs::path& folder : {profile_.parent_path(), cmos_folder_}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
            }
        }
    }

    Sandbox box_;
    fs::path profile_, cmos_folder_;
    std::string old_ = RandomImage(256 * 1024, 101);
    std::string image_ = RandomImage(256 * 1024, 102);
    std::string cmos_ = std::string(128, '\x5A');
};

// The machine's folder on a full disk: the CMOS clear fits, the new image
// does not, so neither is put in place; before, the CMOS file was cleared
// while the flash file stayed old, and the run said both held what they
// held before.
TEST_F(WriteBack, AFullDiskReplacesNoFile) {
    const fs::path disk = box_.Root() / "disk";
    Mount small = Mount::Tmpfs(disk, "1m");
    if (!small.Ok()) GTEST_SKIP() << "mounting a tmpfs needs root";
    MakeMachine(disk / "machine");
    FillUpTo(disk, 64 * 1024);
    Result run = box_.RunWithin(On(profile_, {"-CMOSC", "-E", "new.bin"}), kLimitMs);
    ExpectEveryFileAsBefore(run);
    EXPECT_NE(run.err.find("the machine's state was not written back"), std::string::npos) << run.err;
}

// The CMOS file on a read-only mount: the new image is not put in place
// either; before, the flash file held the new image and the exit was 5
// with the words "hold what they held before".
TEST_F(WriteBack, AReadOnlyCmosFolderReplacesNoFile) {
    MakeMachine(box_.Root() / "machine", "", box_.Root() / "cmos");
    Mount read_only = Mount::ReadOnly(cmos_folder_);
    if (!read_only.Ok()) GTEST_SKIP() << "a read-only bind mount needs root";
    Result run = box_.RunWithin(On(profile_, {"-CMOSC", "-E", "new.bin"}), kLimitMs);
    ExpectEveryFileAsBefore(run);
    EXPECT_NE(run.err.find(Cmos().string() + ": cannot create a temporary file"), std::string::npos) << run.err;
}

// A power failure whose write-back fails says so and ends with exit 5;
// before, it ended with exit 4 "lost its power" while the flash file held
// the image from before the run, not the cells as the cut left them.
TEST_F(WriteBack, APowerFailureWhoseStateIsNotWrittenSaysSo) {
    const fs::path disk = box_.Root() / "disk";
    Mount small = Mount::Tmpfs(disk, "1m");
    if (!small.Ok()) GTEST_SKIP() << "mounting a tmpfs needs root";
    MakeMachine(disk / "machine", "power_fail_after_writes = 20000\n");
    FillUpTo(disk, 64 * 1024);
    Result run = box_.RunWithin(On(profile_, {"-E", "new.bin"}), kLimitMs);
    EXPECT_EQ(run.exit_code, 5) << run.err;
    EXPECT_NE(run.err.find("lost its power"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Flash().string() + ": cannot write"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the machine's state as the cut left it was not written back"), std::string::npos)
        << run.err;
    EXPECT_TRUE(ReadFile(Flash()) == old_);
}

// A crash between the renames leaves the journal and the temporaries not
// yet renamed, as here; the next start finishes the write-back before it
// reads a file: the chip then holds the new image.
TEST_F(WriteBack, TheNextStartFinishesAWriteBackACrashCut) {
    MakeMachine(box_.Root() / "machine");
    const fs::path folder = profile_.parent_path();
    // The CMOS file was renamed already; the flash file's new contents wait.
    const std::string new_cmos(128, '\x00');
    WriteFile(Cmos(), new_cmos);
    const fs::path waiting = folder / ".flash-BFB6.bin.Ab3dE9";
    WriteFile(waiting, image_);
    const fs::path renamed = folder / ".cmos.bin.Zz0yX1";
    const std::string journal = renamed.string() + '\0' + Cmos().string() + '\0' + waiting.string() + '\0' +
                                Flash().string() + '\0';
    WriteFile(folder / ".cmos.bin.journal", journal);
    Result run = box_.RunWithin(On(profile_, {"-SAVE", "saved.bin", "-QUIT"}), kLimitMs);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(ReadFile(Flash()) == image_) << "the write-back was not finished";
    EXPECT_TRUE(ReadFile(box_.Work() / "saved.bin") == image_)
        << "the chip was read before the write-back was finished";
    EXPECT_TRUE(ReadFile(Cmos()) == new_cmos);
    std::string found;
    EXPECT_TRUE(FolderHoldsOnly(folder, {"cmos.bin", "flash-BFB6.bin", "profile.toml"}, &found)) << found;
}

// The number of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// What a run that died (a kill during its write-back or a -SAVE) left in
// the machine's folder is removed at the next start, which holds the
// folder: the temporaries of its state files, its profile and the
// journal's, and a save's whose process is gone. A live process's save,
// and hidden files of other names, stay. Before, they stayed for ever.
TEST_F(WriteBack, WhatADeadRunLeftIsRemovedAtTheNextStart) {
    MakeMachine(box_.Root() / "machine");
    const fs::path folder = profile_.parent_path();
    const std::string dead = std::to_string(EndedProcess()), live = std::to_string(::getpid());
    const std::vector<std::string> left = {".flash-BFB6.bin.k1LL3d", ".cmos.bin.Qw3rTy", ".profile.toml.a1B2c3",
                                           "..cmos.bin.journal.Zx9Cv8", ".s.bin.romsmith-" + dead + "-1"};
    const std::vector<std::string> kept = {".s.bin.romsmith-" + live + "-1", ".notes.txt", ".flash-BFB6.bin.keep"};
    for (const std::string& name : left) WriteFile(folder / name, RandomImage(4096, 103));
    for (const std::string& name : kept) WriteFile(folder / name, "kept");
    Result run = box_.RunWithin(On(profile_, {"-QUIT"}), kLimitMs);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"cmos.bin", "flash-BFB6.bin", "profile.toml"});
    std::string found;
    EXPECT_TRUE(FolderHoldsOnly(folder, expected, &found)) << found;
    EXPECT_TRUE(ReadFile(Flash()) == old_);
}

// A journal that names files other than temporaries beside their own
// files is not the program's: nothing is renamed from it, and the run is
// refused naming it.
TEST_F(WriteBack, AJournalThatIsNotTheProgramsRenamesNothing) {
    MakeMachine(box_.Root() / "machine");
    const fs::path folder = profile_.parent_path();
    const fs::path elsewhere = box_.Root() / "elsewhere.bin";
    WriteFile(elsewhere, image_);
    const fs::path journal = folder / ".cmos.bin.journal";
    WriteFile(journal, elsewhere.string() + '\0' + Flash().string() + '\0');
    Result run = box_.RunWithin(On(profile_, {"-QUIT"}), kLimitMs);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find(journal.string() + ": is not a journal of a write-back"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadFile(Flash()) == old_);
    EXPECT_TRUE(fs::exists(elsewhere));
}

}  // namespace
}  // namespace romsmith::e2e
