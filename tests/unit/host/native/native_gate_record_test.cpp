/*
 * Exercises the gate record on a real file system: storing, loading, replacing and removing it,
 * then refusing a symbolic link and a file with loose permissions. The fixture gives each test an
 * empty scratch directory, and a record that is absent or refused loads as no value.
 */
#include "host/native/gate_record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace romsmith::host {
namespace {

namespace fs = std::filesystem;

class GateRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("romsmith-gate-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would otherwise bring its files
        // along.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "romsmith.gate").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
};

TEST_F(GateRecordFileTest, KeepsTheRecordForTheOwnerAloneUntilRemoved) {
    GateRecordFile record(path_);
    EXPECT_FALSE(record.Load().has_value());
    EXPECT_TRUE(record.Store("pci 38 4C 00000201 Intel method: reg $4C\n").ok());
    struct stat facts {};
    ASSERT_EQ(::stat(path_.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    // A second run reads what the first left behind.
    EXPECT_EQ(GateRecordFile(path_).Load(), "pci 38 4C 00000201 Intel method: reg $4C\n");
    // A shorter record replaces the longer one whole.
    EXPECT_TRUE(record.Store("port 004C 00 x\n").ok());
    EXPECT_EQ(record.Load(), "port 004C 00 x\n");
    record.Remove();
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_FALSE(record.Load().has_value());
}

TEST_F(GateRecordFileTest, NeverFollowsALinkNorTrustsAFileOthersCouldWrite) {
    const std::string target = (dir_ / "elsewhere").string();
    std::ofstream(target) << "untouched";
    fs::create_symlink(target, path_);
    GateRecordFile record(path_);
    EXPECT_NE(record.Store("pci 38 4C 00000201 x\n").message().find("cannot keep the record " + path_),
              std::string::npos);
    EXPECT_FALSE(record.Load().has_value());
    // Reads the target itself, since a Store that reports failure could still have written through
    // the link.
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "untouched");

    // The link goes first, as opening the path while it stood would write into the target. The
    // mode is then set by chmod because the umask can strip write bits at creation.
    fs::remove(path_);
    std::ofstream(path_) << "pci 38 4C 00C7004D planted\n";
    ::chmod(path_.c_str(), 0666);
    EXPECT_FALSE(record.Load().has_value());
}

}  // namespace
}  // namespace romsmith::host
