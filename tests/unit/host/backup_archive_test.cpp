/*
 * Checks how an archive's file name is built from a time, a target and a chip number, and how an
 * image is stored under that name. A fixed-time helper makes names predictable, so storing twice
 * with it forces a name collision. The image reaches the store either as a complete vector or
 * through a callback asked for one stretch at a time. Results are checked by reading the stored
 * files back from a temporary folder.
 */
#include "host/backup_archive.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>

#include "support/temporary_folder.h"

namespace romsmith::host {
namespace {

// tm_year counts from 1900 and tm_mon from zero, so 126 and 11 mean December 2026. The time never
// varies, so two calls with the same arguments describe the same archive.
ArchiveName At2026(std::string target, uint16_t chip, std::string suffix = {}) {
    ArchiveName name;
    name.local_time.tm_year = 126;
    name.local_time.tm_mon = 11;
    name.local_time.tm_mday = 24;
    name.local_time.tm_hour = 23;
    name.local_time.tm_min = 40;
    name.local_time.tm_sec = 5;
    name.target = std::move(target);
    name.chip_id = chip;
    name.suffix = std::move(suffix);
    return name;
}

TEST(ArchiveFileName, NamesTheTimeTheTargetAndTheChip) {
    // The last argument numbers the attempt at a free name: 1 leaves no trace, while 3 below puts
    // "-3" between the chip and the suffix. The chip is four upper-case hex digits, so 0x00D5
    // keeps its zeros.
    EXPECT_EQ(ArchiveFileName(At2026("system", 0xBFB6), 1), "2026-12-24T23-40-05_system_BFB6.bin");
    EXPECT_EQ(ArchiveFileName(At2026("pci-00-0B-0", 0x00D5), 1), "2026-12-24T23-40-05_pci-00-0B-0_00D5.bin");
    EXPECT_EQ(ArchiveFileName(At2026("ct", 0xDAC1, "_dryrun"), 3), "2026-12-24T23-40-05_ct_DAC1-3_dryrun.bin");
}

TEST(StoreArchive, StoresTheImageWholeAndNeverOverAnEarlierOne) {
    testing::TemporaryFolder folder;
    const std::vector<uint8_t> first(40000, 0x11), second(40000, 0x22);
    const std::filesystem::path backups = folder.path() / "romsmith" / "backups";

    Result<std::filesystem::path> a = StoreArchive(backups, At2026("system", 0xBFB6), first);
    ASSERT_TRUE(a.ok()) << a.message();
    // The name is already taken by the first image, so this one has to end up under the "-2" name.
    Result<std::filesystem::path> b = StoreArchive(backups, At2026("system", 0xBFB6), second);
    ASSERT_TRUE(b.ok()) << b.message();

    EXPECT_EQ(a->filename(), "2026-12-24T23-40-05_system_BFB6.bin");
    EXPECT_EQ(b->filename(), "2026-12-24T23-40-05_system_BFB6-2.bin");
    std::ifstream in_a(*a, std::ios::binary), in_b(*b, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in_a), {}), std::string(first.begin(), first.end()));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in_b), {}), std::string(second.begin(), second.end()));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(backups)) {
        // rfind with position 0 can match only at the start of the name, which makes this a prefix
        // test.
        EXPECT_EQ(entry.path().filename().string().rfind(".archive-", 0), std::string::npos) << "no temporary left";
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

// An image of several pieces with a short last one: every byte lands once,
// in its place, and the archive asks for nothing beyond the image; also
// past the megabyte at which the disk is set writing.
TEST(StoreArchive, AnImageTakenInPiecesIsStoredWhole) {
    for (size_t size : {size_t(3 * 65536 + 123), size_t(2 * 1024 * 1024 + 65536 + 5)}) {
        SCOPED_TRACE(size);
        testing::TemporaryFolder folder;
        std::vector<uint8_t> image(size);
        // i * 7 alone repeats every 256 bytes, so every 64 KB piece would look the same. Adding i
        // / 65536 makes the pieces differ, and a piece stored in the wrong place shows up.
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + i / 65536);
        std::vector<int> asked(image.size(), 0);
        Result<std::filesystem::path> stored = StoreArchive(folder.path() / "backups", At2026("system", 0xBFB6),
                                                            image.size(), [&](size_t offset, std::span<uint8_t> into) {
                                                                ASSERT_LE(offset + into.size(), image.size());
                                                                for (size_t i = 0; i < into.size(); ++i) {
                                                                    into[i] = image[offset + i];
                                                                    ++asked[offset + i];
                                                                }
                                                            });
        ASSERT_TRUE(stored.ok()) << stored.message();
        std::ifstream in(*stored, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == std::string(image.begin(), image.end()));
        EXPECT_EQ(std::count(asked.begin(), asked.end(), 1), std::ptrdiff_t(asked.size())) << "each byte read once";
    }
}

TEST(StoreArchive, AFolderThatCannotBeMadeStoresNothingAndSaysWhy) {
    testing::TemporaryFolder folder;
    // An ordinary file holding the folder's name makes creating the folder fail whatever the
    // user's rights are.
    folder.WriteFile("backups", "a file where the folder belongs");
    Result<std::filesystem::path> stored = StoreArchive(folder.path() / "backups", At2026("system", 0xBFB6),
                                                        std::vector<uint8_t>(8));
    ASSERT_FALSE(stored.ok());
    EXPECT_NE(stored.message().find("backups"), std::string::npos) << stored.message();
    EXPECT_EQ(folder.ReadFile("backups"), "a file where the folder belongs");
}

}  // namespace
}  // namespace romsmith::host
