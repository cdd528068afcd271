#include "dos_runtime/run_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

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

}  // namespace
}  // namespace romsmith::dos_runtime
