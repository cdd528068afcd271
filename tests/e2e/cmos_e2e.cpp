// Saving, restoring and clearing the CMOS settings from the command line, on
// emulated machines with 64, 128 and 256 bytes of CMOS RAM.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// Runs the program with -CMOSS, -CMOSC and -CMOSR and compares the machine's CMOS file with the
// settings file in the work directory. A settings file starts at register 14, because registers 0
// to 13 belong to the clock, so its length is the CMOS size less 14. State passes from one run to
// the next through the files of the Sandbox, which is why the tests chain a save, a clear and a
// restore in one box. The failing runs are checked by exit code 1, by their message and by what
// they must leave unchanged.
std::string Bytes(const std::string& s, size_t from, size_t count) { return s.substr(from, count); }

struct SizeCase {
    const char* machine;  // empty: the default machine
    size_t cmos_bytes;
    // Always cmos_bytes less the 14 clock registers: 64 gives 50, 128 gives 114, 256 gives 242.
    size_t file_bytes;
};

class CmosSave : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CmosSave, WritesTheSettingsRegistersOnly) {
    Sandbox box;
    std::string machine = GetParam().machine;
    std::vector<std::string> words = {"-LOG", "-CMOSS", "a.cmo", "--screen-dump=" + (box.Root() / "s.txt").string()};
    fs::path cmos_file;
    // A named machine is copied into the sandbox and keeps its CMOS file beside the profile; the
    // default machine keeps it in its own directory.
    if (!machine.empty()) {
        fs::path profile = CopyMachine(box, machine);
        words = On(profile, words);
        cmos_file = profile.parent_path() / (machine + ".cmos.bin");
    } else {
        cmos_file = box.DefaultMachine() / "cmos.bin";
    }
    Result run = box.Run(words);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string saved = ReadFile(box.Work() / "a.cmo");
    std::string cmos = ReadFile(cmos_file);
    // Has to stop the test on a mismatch, since substr below throws when the CMOS file is shorter
    // than 14 bytes.
    ASSERT_EQ(cmos.size(), GetParam().cmos_bytes);
    EXPECT_EQ(saved.size(), GetParam().file_bytes);
    EXPECT_EQ(saved, cmos.substr(14, GetParam().file_bytes)) << "byte i is register 14 + i";
    EXPECT_NE(ReadFile(box.Root() / "s.txt").find("        CMOS settings saved to a.cmo"), std::string::npos);
    EXPECT_NE(ReadFile(box.Work() / "ROMSMITH.LOG").find(": CMOS settings saved to a.cmo\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CmosSave,
                         ::testing::Values(SizeCase{"", 128, 114}, SizeCase{"cmos64", 64, 50},
                                           SizeCase{"cmos256", 256, 242}),
                         [](const auto& instance) {
                             // GoogleTest does not accept an empty parameter name, so the default
                             // machine gets a word of its own.
                             return std::string(*instance.param.machine ? instance.param.machine : "default");
                         });

TEST(CmosRestore, WrongSizeIsRefusedWithTheRequiredSize) {
    Sandbox box;
    fs::path profile = CopyMachine(box, "cmos256");
    // 114 bytes would be right for 128 bytes of CMOS, but this machine has 256 and needs 256 - 14
    // = 242.
    WriteFile(box.Work() / "small.cmo", std::string(114, '\x11'));
    Result run = box.Run(On(profile, {"-CMOSR", "small.cmo", "--screen-dump=" + (box.Root() / "s.txt").string()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(ReadFile(box.Root() / "s.txt").find("Invalid file size - must be exactly 242 bytes !"),
              std::string::npos);
}

TEST(CmosRestore, RestoresTheSavedSettingsAndKeepsTheClock) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-CMOSS", "a.cmo"}).exit_code, 0);
    // Read after the save, so this is exactly the state the clear starts from.
    std::string before = ReadFile(box.DefaultMachine() / "cmos.bin");
    ASSERT_EQ(box.Run({"-CMOSC"}).exit_code, 0);
    std::string cleared = ReadFile(box.DefaultMachine() / "cmos.bin");
    EXPECT_EQ(Bytes(cleared, 0, 14), Bytes(before, 0, 14)) << "registers 0 to 13 are never touched";
    EXPECT_EQ(Bytes(cleared, 14, 114), std::string(114, '\0'));
    ASSERT_EQ(box.Run({"-CMOSR", "a.cmo"}).exit_code, 0);
    // Compares the whole file, so the restore must bring back registers 14 to 127 and also leave
    // the clock registers alone.
    EXPECT_EQ(ReadFile(box.DefaultMachine() / "cmos.bin"), before);
}

TEST(CmosReadOnlyRegister, ClearEndsWithMessage24AndRestoreReportsMessage26) {
    Sandbox box;
    fs::path profile = CopyMachine(box, "readonly-cmos");
    fs::path cmos_file = profile.parent_path() / "readonly-cmos.cmos.bin";
    std::string start(128, '\0');
    // Setting bit 0 makes register 14 hold 15 and register 64 hold 65. A register that already
    // held zero would pass the check after the clear without having been written.
    for (size_t i = 0; i < start.size(); ++i) start[i] = char(i | 1);  // no register holds 00h
    WriteFile(cmos_file, start);
    fs::path dump = box.Root() / "s.txt";
    // Saved before the clear, so a.cmo keeps the starting values; the read-only register 40h is
    // byte 64 - 14 = 50 of it.
    ASSERT_EQ(box.Run(On(profile, {"-CMOSS", "a.cmo"})).exit_code, 0);

    Result clear = box.Run(On(profile, {"-CMOSC", "--screen-dump=" + dump.string()}));
    // One register that cannot be cleared makes the whole run fail, although the loop below finds
    // the others at zero.
    EXPECT_EQ(clear.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("ERROR CLEARING CMOS RAM - MAY BE (PARTIALLY) WRITE PROTECTED."), std::string::npos);
    std::string cmos = ReadFile(cmos_file);
    std::string file = ReadFile(box.Work() / "a.cmo");
    for (size_t r = 14; r < 128; ++r) {
        if (r == 0x40)
            EXPECT_EQ(cmos[r], file[r - 14]) << "the read-only register keeps its value";
        else
            EXPECT_EQ(cmos[r], '\0') << r;
    }

    std::string pattern(114, '\0');
    // Gives 80h to F1h, values found neither in the start pattern nor in cleared registers.
    // Register 40h is asked to take 80h + 50 = B2h while it holds 41h, so the restore is bound to
    // meet an error.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = char(0x80 + i);
    WriteFile(box.Work() / "p.cmo", pattern);
    Result restore = box.Run(On(profile, {"-LOG", "-CMOSR", "p.cmo", "--screen-dump=" + dump.string()}));
    EXPECT_EQ(restore.exit_code, 1) << "a restore that could not write every register is not a success";
    cmos = ReadFile(cmos_file);
    for (size_t r = 14; r < 128; ++r) {
        if (r == 0x40) continue;
        EXPECT_EQ(uint8_t(cmos[r]), uint8_t(pattern[r - 14])) << "other registers are written";
    }
    EXPECT_NE(ReadFile(box.Work() / "ROMSMITH.LOG").find("Error restoring CMOS settings - may be write protected"),
              std::string::npos);
}

TEST(CmosBadInput, MissingAndDirectoryFilesGiveAClearMessageAndKeepTheState) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-CMOSS", "first.cmo"}).exit_code, 0);
    // Taken once after the good run and compared at the end, so it covers all three failing runs.
    std::string state = ReadFile(box.DefaultMachine() / "cmos.bin");
    fs::path dump = box.Root() / "s.txt";

    Result missing = box.Run({"-CMOSR", "nothing.cmo", "--screen-dump=" + dump.string()});
    EXPECT_EQ(missing.exit_code, 1);
    // The message carries the file name, so a screen dump left by an earlier run could not satisfy
    // the check for the next one.
    EXPECT_NE(ReadFile(dump).find("Unable to open file nothing.cmo !"), std::string::npos);

    fs::create_directory(box.Work() / "folder.cmo");
    Result directory = box.Run({"-CMOSR", "folder.cmo", "--screen-dump=" + dump.string()});
    EXPECT_EQ(directory.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("Unable to open file folder.cmo !"), std::string::npos);

    Result save_over_directory = box.Run({"-CMOSS", "folder.cmo", "--screen-dump=" + dump.string()});
    EXPECT_EQ(save_over_directory.exit_code, 1);
    // The failed save must not replace the directory with a file.
    EXPECT_TRUE(fs::is_directory(box.Work() / "folder.cmo"));
    EXPECT_EQ(ReadFile(box.DefaultMachine() / "cmos.bin"), state);
}

TEST(CmosBadInput, FullDiskKeepsTheEarlierBackup) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Sandbox box;
    fs::path disk = box.Work() / "disk";
    fs::create_directory(disk);
    // With 4 KB pages, 8 KB is two pages: one for good.cmo and one that the fill file uses up.
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k"), 0);
    // Declared after box, so it is destroyed first and the file system is unmounted before the
    // sandbox goes, on an early return as well.
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{disk};
    // An earlier backup, then fill the disk.
    WriteFile(disk / "good.cmo", std::string(114, 'G'));
    // Far more than fits; the file ends up cut short, and what counts is that no space is left for
    // the save.
    WriteFile(disk / "fill", std::string(64 * 1024, 'F'));
    std::string state = ReadFile(box.DefaultMachine() / "cmos.bin");
    fs::path dump = box.Root() / "s.txt";
    Result run = box.Run({"-CMOSS", "disk/good.cmo", "--screen-dump=" + dump.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(ReadFile(disk / "good.cmo"), std::string(114, 'G')) << "the earlier backup is untouched";
    std::string screens = ReadFile(dump);
    // Either message is accepted, since a full disk may be noticed when the file is created or
    // only when it is written.
    EXPECT_TRUE(screens.find("Unable to write file!") != std::string::npos ||
                screens.find("Unable to create file disk/good.cmo !") != std::string::npos)
        << screens;
    // The two entries expected are good.cmo and fill; a third would be a leftover of the failed
    // save.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(disk)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace romsmith::e2e
