#include "dos_runtime/run_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "support/temporary_folder.h"

namespace romsmith::dos_runtime {
namespace {

using host::testing::TemporaryFolder;
constexpr std::chrono::milliseconds kShortPatience{60};

struct LockPlace {
    const char* name;
    bool file;  // a lock file; else the folder itself
};

Result<RunLock> Take(const LockPlace& place, const TemporaryFolder& folder) {
    return place.file ? LockMachineFile(folder / "romsmith.lock", kShortPatience)
                      : LockMachineFolder(folder.path(), kShortPatience);
}

class RunLockPlaces : public ::testing::TestWithParam<LockPlace> {};

// flock locks belong to the open file, so a second taking in the same
// process conflicts as another run's would.
TEST_P(RunLockPlaces, ASecondRunWaitsThenIsRefusedAndGetsItOnceTheFirstEnds) {
    TemporaryFolder folder;
    std::optional<Result<RunLock>> first(Take(GetParam(), folder));
    ASSERT_TRUE(first->ok()) << first->message();
    EXPECT_TRUE(first->value().Held());

    const auto started = std::chrono::steady_clock::now();
    Result<RunLock> second = Take(GetParam(), folder);
    EXPECT_GE(std::chrono::steady_clock::now() - started, kShortPatience) << "the second run did not wait";
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.message().find("the machine is in use by another run of RomSmith; try again when it has ended"),
              std::string::npos)
        << second.message();

    first.reset();
    Result<RunLock> third = Take(GetParam(), folder);
    EXPECT_TRUE(third.ok()) << third.message();
}

INSTANTIATE_TEST_SUITE_P(Places, RunLockPlaces, ::testing::Values(LockPlace{"Folder", false}, LockPlace{"File", true}),
                         [](const ::testing::TestParamInfo<LockPlace>& param) { return param.param.name; });

TEST(RunLockFile, IsMadeForItsOwnerOnlyAndLeftInPlace) {
    TemporaryFolder folder;
    const mode_t old_mask = ::umask(0);
    {
        Result<RunLock> locked = LockMachineFile(folder / "romsmith.lock", kShortPatience);
        ASSERT_TRUE(locked.ok()) << locked.message();
    }
    ::umask(old_mask);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "romsmith.lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_size, 0) << "the lock writes nothing";
}

// A lock file that is not a plain file of its own: nothing is followed or
// waited on, and the place a link points at is not made.
TEST(RunLockFile, ALinkOrAPipeInItsPlaceIsRefused) {
    TemporaryFolder folder;
    std::filesystem::create_symlink(folder / "elsewhere", folder / "link.lock");
    Result<RunLock> linked = LockMachineFile(folder / "link.lock", kShortPatience);
    ASSERT_FALSE(linked.ok());
    EXPECT_NE(linked.message().find("cannot open the lock file"), std::string::npos) << linked.message();
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));

    ASSERT_EQ(::mkfifo((folder / "pipe.lock").c_str(), 0600), 0);
    Result<RunLock> piped = LockMachineFile(folder / "pipe.lock", kShortPatience);
    ASSERT_FALSE(piped.ok());
    EXPECT_NE(piped.message().find("is not a regular file"), std::string::npos) << piped.message();
}

// A state file is locked as itself (under any name: a hard link is the
// same file), a missing one through its folder until it exists; a second
// run reaching either is refused naming the file.
TEST(StateFileLocks, EachFileIsLockedOnceWhereverItsNamePoints) {
    TemporaryFolder machine_folder, shared;
    Result<RunLock> machine = LockMachineFolder(machine_folder.path(), kShortPatience);
    ASSERT_TRUE(machine.ok()) << machine.message();
    const std::filesystem::path flash = shared / "flash.bin", link = shared / "link.bin", cmos = shared / "cmos.bin";
    std::ofstream(flash) << "chip";
    std::filesystem::create_hard_link(flash, link);
    const std::vector<std::filesystem::path> files = {flash, link, cmos, machine_folder / "card.bin"};
    std::vector<RunLock> held;
    ASSERT_TRUE(LockStateFiles(files, *machine, held, kShortPatience).ok());
    EXPECT_EQ(held.size(), 2u) << "the flash file once, the folder of the missing CMOS file; the machine's own "
                                  "folder is held already";

    RunLock other_machine;
    std::vector<RunLock> others;
    const std::vector<std::filesystem::path> through_link = {link};
    Result<void> refused = LockStateFiles(through_link, other_machine, others, kShortPatience);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find(link.string() + ": the machine is in use by another run"), std::string::npos)
        << refused.message();
    const std::vector<std::filesystem::path> missing = {cmos};
    EXPECT_FALSE(LockStateFiles(missing, other_machine, others, kShortPatience).ok());

    // Called again once the CMOS file exists, the file is locked as itself
    // and the folder let go: another machine's file there is free.
    std::ofstream(cmos) << "cells";
    ASSERT_TRUE(LockStateFiles(files, *machine, held, kShortPatience).ok());
    EXPECT_EQ(held.size(), 2u);
    EXPECT_FALSE(LockStateFiles(missing, other_machine, others, kShortPatience).ok());
    const std::vector<std::filesystem::path> neighbour = {shared / "other.bin"};
    EXPECT_TRUE(LockStateFiles(neighbour, other_machine, others, kShortPatience).ok());
}

// A file replaced (a rename over it) after it was locked is locked again
// under its new inode; the old lock is let go.
TEST(StateFileLocks, AReplacedFileIsLockedAgainAsItIsNow) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "flash.bin";
    std::ofstream(file) << "old";
    const std::vector<std::filesystem::path> files = {file};
    RunLock none;
    std::vector<RunLock> held;
    ASSERT_TRUE(LockStateFiles(files, none, held, kShortPatience).ok());
    std::ofstream(folder / "new.bin") << "new";
    std::filesystem::rename(folder / "new.bin", file);
    ASSERT_TRUE(LockStateFiles(files, none, held, kShortPatience).ok());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].Covers(file));
    std::vector<RunLock> others;
    EXPECT_FALSE(LockStateFiles(files, none, others, kShortPatience).ok());
}

}  // namespace
}  // namespace romsmith::dos_runtime
