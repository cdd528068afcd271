/*
 * Checks directory changes and listings, which report DOS error codes, and the conversion of local
 * time to DOS time and date fields. The directory tests work on real entries in a temporary folder
 * and compare the results with what the file system itself says. They alter the current directory,
 * which belongs to the whole process, so a fixture puts it back after each test. The clock tests
 * use fixed values for the conversion and bracket the real clock for the current time.
 */
#include "host/dos_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/dos_clock.h"
#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

using testing::TemporaryFolder;

// TearDown runs before the members are destroyed, so the process has already left folder_ when
// that object goes away.
class DosDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { start_ = std::filesystem::current_path(); }
    void TearDown() override { std::filesystem::current_path(start_); }

    TemporaryFolder folder_;
    std::filesystem::path start_;
};

TEST_F(DosDirectoryTest, ChangesAndReportsTheCurrentDirectory) {
    std::filesystem::create_directory(folder_.path() / "Sub");
    EXPECT_EQ(ChangeDirectory(folder_ / "Sub"), kDosOk);
    const CurrentDirectoryResult here = CurrentDirectory();
    EXPECT_EQ(here.error, kDosOk);
    // canonical resolves symbolic links in the temporary folder's own path, so both sides name the
    // directory in the same form.
    EXPECT_EQ(std::filesystem::path(here.path), std::filesystem::canonical(folder_.path() / "Sub"));
    EXPECT_EQ(ChangeDirectory(".."), kDosOk);
    EXPECT_EQ(std::filesystem::path(CurrentDirectory().path), std::filesystem::canonical(folder_.path()));
}

TEST_F(DosDirectoryTest, ChangingToWhatIsNotADirectoryFailsWithPathNotFound) {
    folder_.WriteFile("file", "x");
    EXPECT_EQ(ChangeDirectory(folder_ / "missing"), kDosPathNotFound);
    EXPECT_EQ(ChangeDirectory(folder_ / "sub"), kDosPathNotFound);  // names keep their case
    EXPECT_EQ(ChangeDirectory(folder_ / "file"), kDosPathNotFound);
    EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(DosDirectoryTest, ListsDotEntriesFirstThenNamesWithKindAndSize) {
    std::filesystem::create_directory(folder_.path() / "BIOS");
    folder_.WriteFile("zeta.bin", "12345");
    // '!' sorts before '.' in byte order, so sorting everything together would put this name ahead
    // of the dot entries. The expected list therefore shows that those two come first regardless,
    // with the rest in byte order and upper case before lower.
    folder_.WriteFile("!first", "");
    folder_.WriteFile(".hidden", "ab");
    const DirectoryListing listing = ListDirectory(folder_.path().string());
    ASSERT_EQ(listing.error, kDosOk);
    const std::vector<DirectoryItem> expected = {
        {".", true, 0},        {"..", true, 0},   {"!first", false, 0},
        {".hidden", false, 2}, {"BIOS", true, 0}, {"zeta.bin", false, 5},
    };
    EXPECT_EQ(listing.items, expected);
}

TEST_F(DosDirectoryTest, TheRootDirectoryHasNoDotEntries) {
    const DirectoryListing listing = ListDirectory("/");
    ASSERT_EQ(listing.error, kDosOk);
    for (const DirectoryItem& item : listing.items) {
        EXPECT_NE(item.name, ".");
        EXPECT_NE(item.name, "..");
    }
}

TEST_F(DosDirectoryTest, ListingAMissingDirectoryFailsWithPathNotFound) {
    const DirectoryListing listing = ListDirectory(folder_ / "missing");
    EXPECT_EQ(listing.error, kDosPathNotFound);
    EXPECT_TRUE(listing.items.empty());
}

TEST(DosClock, ConvertsLocalTimeToDosFields) {
    std::tm local{};
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
    // Hundredths are cut, not rounded: 79,999,999 ns divided by 10,000,000 gives 7.
    EXPECT_EQ(ToDosTime(local, 79'999'999), (DosTime{9, 5, 3, 7}));
    local.tm_sec = 60;  // a leap second
    EXPECT_EQ(ToDosTime(local, 999'999'999), (DosTime{9, 5, 59, 99}));

    local.tm_year = 124;
    local.tm_mon = 1;
    local.tm_mday = 29;
    local.tm_wday = 4;
    // The year gains 1900 and the month gains 1, so 124 and 1 become 2024 and 2, while the weekday
    // passes through unchanged.
    EXPECT_EQ(ToDosDate(local), (DosDate{2024, 2, 29, 4}));
}

TEST(DosClock, CurrentTimeFollowsTheLocalClock) {
    const std::time_t before = std::time(nullptr);
    const DosTime now = CurrentDosTime();
    std::tm local{};
    ::localtime_r(&before, &local);
    // Allow the clock to pass one minute boundary between the two readings.
    const int expected_minutes = local.tm_hour * 60 + local.tm_min;
    const int minutes = now.hours * 60 + now.minutes;
    // The remainder by 1440, the minutes in a day, lets 23:59 be followed by 0:00.
    EXPECT_TRUE(minutes == expected_minutes || minutes == (expected_minutes + 1) % 1440);
    EXPECT_LT(now.hundredths, 100);
    EXPECT_EQ(CurrentDosDate().year, local.tm_year + 1900);
}

}  // namespace
}  // namespace romsmith::host
