#include "dos_runtime/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

// A real machine's outputs are its owner's alone when they are new.
TEST(WholeFile, ANewFileTakesTheModeAsked) {
    ScratchFolder folder;
    const auto path = folder / "result.json";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes(4, 1), 0600).ok());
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
    // A file cannot be renamed over a folder, which makes the replacement fail even though the
    // surrounding folder is writable.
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

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The write of the last file fails (its folder is gone): the first file
// keeps what it held, and no temporary is left.
TEST(WriteTogether, AFailureBeforeTheRenamesReplacesNoFile) {
    ScratchFolder folder;
    const auto first = folder / "cmos.bin";
    ASSERT_TRUE(WriteFileAtomically(first, Bytes(8, 1)).ok());
    const std::vector<uint8_t> cmos = Bytes(8, 2), flash = Bytes(64, 3);
    const FileWrite writes[] = {{first, cmos}, {folder / "gone" / "flash.bin", flash}};
    const Result<void> written = WriteFilesTogether(writes);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.message().find("flash.bin: cannot create a temporary file"), std::string::npos)
        << written.message();
    EXPECT_NE(written.message().find("no file was replaced"), std::string::npos) << written.message();
    EXPECT_EQ(ReadWholeFile(first).value(), Bytes(8, 1));
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"cmos.bin"});
}

// A rename that fails (the second file's name is taken by a folder) after
// the first succeeded: the journal stays, and the next start puts the
// second file in place once the name is free.
TEST(WriteTogether, ARenameThatFailsIsFinishedAtTheNextStart) {
    ScratchFolder folder;
    const auto first = folder / "cmos.bin", second = folder / "flash.bin";
    ASSERT_TRUE(WriteFileAtomically(first, Bytes(8, 1)).ok());
    std::filesystem::create_directory(second);
    std::ofstream(second / "keep") << "x";
    const std::vector<uint8_t> cmos = Bytes(8, 2), flash = Bytes(64, 3);
    const FileWrite writes[] = {{first, cmos}, {second, flash}};
    const Result<void> written = WriteFilesTogether(writes);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.message().find("flash.bin: cannot replace"), std::string::npos) << written.message();
    EXPECT_NE(written.message().find(".cmos.bin.journal at the next start"), std::string::npos) << written.message();
    EXPECT_EQ(ReadWholeFile(first).value(), cmos);

    std::filesystem::remove_all(second);
    const std::filesystem::path files[] = {first, second};
    ASSERT_TRUE(RecoverFiles(files).ok());
    EXPECT_EQ(ReadWholeFile(second).value(), flash);
    EXPECT_EQ(ReadWholeFile(first).value(), cmos);
    EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"cmos.bin", "flash.bin"}));
}

// What a run that died leaves beside the files it wrote (its temporaries,
// the journal's temporary) is removed; the hidden files of other names
// stay.
TEST(WriteTogether, RecoveryRemovesTheTemporariesOfTheFilesOnly) {
    ScratchFolder folder;
    const auto file = folder / "flash.bin";
    ASSERT_TRUE(WriteFileAtomically(file, Bytes(8, 1)).ok());
    for (const char* name : {".flash.bin.a1B2c3", "..flash.bin.journal.Zz9Yy8", ".flash.bin.keep", ".other.bin.a1B2c3"})
        std::ofstream(folder / name) << "x";
    const std::filesystem::path files[] = {file};
    ASSERT_TRUE(RecoverFiles(files).ok());
    EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{".flash.bin.keep", ".other.bin.a1B2c3", "flash.bin"}));
    EXPECT_EQ(ReadWholeFile(file).value(), Bytes(8, 1));
}

}  // namespace
}  // namespace romsmith::dos_runtime
