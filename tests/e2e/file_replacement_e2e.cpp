// Files the program writes over what is already there (-SAVE here; -CMOSS,
// the menus' saves and the boot block go through the same replacement):
// a regular file keeps its mode and owner, a symbolic link is followed, a
// device or FIFO is written into or refused and never replaced by a plain
// file, a name is refused whole rather than cut, and a backup never lands
// on the image being flashed. Also the files the program reads and logs to
// that are not plain files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <thread>

#include "support/image_file_fixture.h"

namespace romsmith::e2e {
namespace {

// A run that waits on a FIFO with nobody at the other end must fail the
// test, not hang it.
class FileReplacement : public ImageFileFixture {
protected:
    FileReplacement() : ImageFileFixture({.seed = 81, .time_limit_ms = 20000}) {}
};

TEST_F(FileReplacement, ARegularFileKeepsItsModeAndOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const fs::path backup = box_.Work() / "backup.bin";
    WriteFile(backup, "earlier");
    ASSERT_EQ(::chown(backup.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(backup.c_str(), 0600), 0);
    Result run = Run({"-SAVE", "backup.bin", "-QUIT"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    struct stat after {};
    ASSERT_EQ(::stat(backup.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_TRUE(ReadFile(backup) == old_);
}

TEST_F(FileReplacement, ASymbolicLinkIsFollowedAndStaysALink) {
    const fs::path real = box_.Root() / "kept" / "real.bin";
    fs::create_directories(real.parent_path());
    WriteFile(real, "earlier");
    fs::create_symlink(real, box_.Work() / "link.bin");
    Result run = Run({"-SAVE", "link.bin", "-QUIT"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(box_.Work() / "link.bin"));
    EXPECT_TRUE(ReadFile(real) == old_);
}

// A device is written into; a FIFO that someone reads is too; a FIFO nobody
// reads is refused at once. None is ever replaced by a plain file.
TEST_F(FileReplacement, DevicesAndFifosAreWrittenIntoOrRefusedNeverReplaced) {
    Result into_device = Run({"-LOG", "-SAVE", "/dev/null", "-QUIT"});
    EXPECT_EQ(into_device.exit_code, 0) << into_device.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_NE(ReadFile(box_.Work() / "ROMSMITH.LOG").find("/dev/null is a device: written into directly"),
              std::string::npos);

    const fs::path fifo = box_.Work() / "fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    Result nobody_reads = Run({"-LOG", "-SAVE", "fifo.bin", "-QUIT"});
    EXPECT_NE(nobody_reads.exit_code, Sandbox::kKilled) << "the save waited for a reader";
    EXPECT_EQ(nobody_reads.exit_code, 1) << nobody_reads.err;
    EXPECT_NE(ReadFile(box_.Work() / "ROMSMITH.LOG").find("fifo.bin is a FIFO that nobody reads: nothing written"),
              std::string::npos);
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was replaced by a plain file";

    // A reader that holds the FIFO open from before the save and gives up
    // after ten seconds, so a save that never comes cannot hang the test.
    const int reading = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reading, 0);
    std::string read_back;
    std::thread reader([&] {
        char buffer[65536];
        for (int waited = 0; waited < 10000;) {
            const ssize_t n = ::read(reading, buffer, sizeof buffer);
            if (n > 0) {
                read_back.append(buffer, size_t(n));
                continue;
            }
            if (n == 0 && !read_back.empty()) break;  // the writer closed it
            ::usleep(10000);
            waited += 10;
        }
    });
    Result someone_reads = Run({"-SAVE", "fifo.bin", "-QUIT"});
    reader.join();
    ::close(reading);
    EXPECT_EQ(someone_reads.exit_code, 0) << someone_reads.err;
    EXPECT_TRUE(read_back == old_) << read_back.size();
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FileReplacement, NamesTooLongAreRefusedNeverCut) {
    // A folder deep enough that the whole name passes 127 characters.
    fs::path deep = box_.Work();
    while (deep.string().size() < 140) deep /= "long-folder-name";
    fs::create_directories(deep);
    const std::string name = (deep / "bios-backup-2026.bin").string();
    Result run = Run({"-SAVE", name, "-QUIT"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(ReadFile(Dump()).find("is longer than 127 characters"), std::string::npos) << ReadFile(Dump());
    for (const auto& entry : fs::recursive_directory_iterator(deep.parent_path())) {
        EXPECT_FALSE(entry.is_regular_file()) << "a file was written: " << entry.path();
    }

    // A leaf that the file system cannot hold with the marks of its
    // temporary name (-CMOSS takes names of any length): refused with a
    // message, nothing written.
    const std::string leaf(230, 'b');
    Result leaf_run = Run({"-LOG", "-CMOSS", leaf});
    EXPECT_EQ(leaf_run.exit_code, 1) << leaf_run.err;
    EXPECT_NE(ReadFile(box_.Work() / "ROMSMITH.LOG").find("the name is too long to be written"), std::string::npos);
    EXPECT_FALSE(fs::exists(box_.Work() / leaf));
}

// -SAVE naming the image -E flashes, under its own name, another spelling,
// or a hard link, would put the old BIOS where the new image was and flash
// it back.
TEST_F(FileReplacement, ABackupOverTheImageBeingFlashedIsRefusedFirst) {
    fs::create_hard_link(box_.Work() / "new.bin", box_.Work() / "same.bin");
    for (const char* save : {"new.bin", "./new.bin", "same.bin"}) {
        SCOPED_TRACE(save);
        Result run = Run({"-LOG", "-SAVE", save, "-E", "new.bin"});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_NE(ReadFile(Dump()).find("names the image that -E flashes: nothing done"), std::string::npos)
            << ReadFile(Dump());
        EXPECT_TRUE(ReadFile(box_.Work() / "new.bin") == image_) << "the image was overwritten";
        EXPECT_TRUE(Chip() == old_) << "the chip was written";
    }
}

// Image files that are empty or not plain files, and a log that is a FIFO.
TEST_F(FileReplacement, ImagesThatAreEmptyOrNotFilesAreRefusedAndALogFifoDoesNotBlock) {
    WriteFile(box_.Work() / "empty.bin", "");
    ASSERT_EQ(::mkfifo((box_.Work() / "fifo.bin").c_str(), 0644), 0);
    struct Case {
        const char* image;
        const char* message;
    };
    for (const Case& c :
         {Case{"empty.bin", "Image file empty.bin is empty: nothing flashed"},
          Case{"fifo.bin", "fifo.bin is not a regular file"}, Case{"/dev/zero", "/dev/zero is not a regular file"}}) {
        SCOPED_TRACE(c.image);
        Result run = Run({"-LOG", "-E", c.image});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_NE(ReadFile(Dump()).find(c.message), std::string::npos) << ReadFile(Dump());
        const std::string log = ReadFile(box_.Work() / "ROMSMITH.LOG");
        EXPECT_EQ(log.find("Flashing completed successfully"), std::string::npos) << log;
        EXPECT_TRUE(Chip() == old_);
    }

    fs::remove(box_.Work() / "ROMSMITH.LOG");
    ASSERT_EQ(::mkfifo((box_.Work() / "ROMSMITH.LOG").c_str(), 0644), 0);
    Result logged = Run({"-LOG", "-E", "new.bin"});
    EXPECT_EQ(logged.exit_code, 0) << logged.err;
    EXPECT_NE(ReadFile(Dump()).find("Warning: unable to write to log file, logging disabled."), std::string::npos);
    EXPECT_TRUE(Chip() == image_) << "the flash goes on without its log";
}

}  // namespace
}  // namespace romsmith::e2e
