#include "dos_runtime/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/machine_test_support.h"

namespace romsmith::dos_runtime {
namespace {

using machine::testing::ScratchFolder;

std::vector<uint8_t> Bytes(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

size_t EntriesIn(const std::filesystem::path& folder) {
    return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(WholeFile, ReplacesTheFileAndLeavesNoTemporary) {
    ScratchFolder folder;
    const auto path = folder / "flash.bin";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(10, 1)).ok());
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(20, 2)).ok());
    EXPECT_EQ(ReadWholeFile(path).value(), Bytes(20, 2));
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

// Large contents are written, and handed to the disk, in steps; every
// byte arrives in its place, at the sizes around a step's end.
TEST(WholeFile, ReplacementHoldsEveryByteAtAnySize) {
    ScratchFolder folder;
    const auto path = folder / "flash.bin";
    constexpr size_t kMegabyte = 1024 * 1024;
    for (size_t size : {size_t(0), size_t(1), kMegabyte - 1, kMegabyte, kMegabyte + 1, 3 * kMegabyte + 17}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> image(size);
        for (size_t i = 0; i < size; ++i) image[i] = uint8_t(i * 7 + (i >> 20));
        ASSERT_TRUE(WriteFileAtomically(path, image).ok());
        EXPECT_TRUE(ReadWholeFile(path).value() == image);
        EXPECT_EQ(EntriesIn(folder.path()), 1u);
    }
}

TEST(WholeFile, ReplacementKeepsThePermissions) {
    ScratchFolder folder;
    const auto path = folder / "cmos.bin";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(4, 1)).ok());
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(4, 2)).ok());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(WholeFile, FolderThatVanishedIsAnError) {
    ScratchFolder folder;
    const auto path = folder / "gone" / "cmos.bin";
    const Result<void> result = WriteFileAtomically(path, Bytes(4, 0));
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find("cmos.bin"), std::string::npos) << result.message();
}

TEST(WholeFile, FailedReplaceKeepsWhatWasThere) {
    ScratchFolder folder;
    const auto path = folder / "cmos.bin";
    std::filesystem::create_directory(path);
    std::ofstream(path / "keep") << "x";
    EXPECT_FALSE(WriteFileAtomically(path, Bytes(4, 0)).ok());
    EXPECT_TRUE(std::filesystem::exists(path / "keep"));
    EXPECT_EQ(EntriesIn(folder.path()), 1u) << "the temporary file is removed";
}

// A disk that fills up during the write (a file-size limit stands in for
// it, since root ignores read-only folders): the old contents stay.
TEST(WholeFile, WriteThatRunsOutOfSpaceKeepsTheOldContents) {
    ScratchFolder folder;
    const auto path = folder / "flash.bin";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(1000, 0xAA)).ok());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result<void> result = WriteFileAtomically(path, Bytes(65536, 0x55));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(ReadWholeFile(path).value(), Bytes(1000, 0xAA));
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

}  // namespace
}  // namespace romsmith::dos_runtime
