// Batch runs from start to end: detect, report, save, flash with
// verification, and leave the machine as it was found.
#include <gtest/gtest.h>

#include "support/log_lines.h"
#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

// Index of the first line at or after from that starts with text; -1 if none.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // rfind a prefix test.
    for (int i = from; i < int(lines.size()); ++i)
        if (lines[size_t(i)].rfind(text, 0) == 0) return i;
    return -1;
}

// Names no machine, so the run creates the default one. Its flash.bin is therefore read after the
// run and serves as the reference for the saved file.
TEST(Batch, SaveAndQuitOnTheDefaultMachine) {
    Sandbox box;
    Result run = box.Run({"-LOG", "-SAVE", "b.bin", "-QUIT"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string flash = ReadFile(box.DefaultMachine() / "flash.bin");
    ASSERT_EQ(flash.size(), 256u * 1024);
    EXPECT_TRUE(ReadFile(box.Work() / "b.bin") == flash) << "the saved image is the chip's contents";

    auto lines = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    // Each search begins at the line found before it, and the comparisons below then require the
    // five messages in this order.
    int chipset = Find(lines, "Chipset detected: Intel AGPSet 440BX/ZX");
    int chip = Find(lines, "Flash ROM chip detected: SST 39SF020(A)/5V", chipset);
    int id = Find(lines, "Flash ROM ID: BFB6,", chip);
    int saved = Find(lines, "BIOS image saved to file b.bin", id);
    int exiting = Find(lines, "Exiting RomSmith...", saved);
    EXPECT_GE(chipset, 0);
    EXPECT_GT(chip, chipset);
    EXPECT_GT(id, chip);
    EXPECT_GT(saved, id);
    EXPECT_GT(exiting, saved);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Calling back() on an empty vector is undefined, so the test has to stop here if no line is
    // left.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string(78, '-'));
}

// The save goes to the file in pieces of several transfers; every size of
// chip, below one piece, a few pieces and many, arrives whole and in order.
TEST(Batch, SaveHoldsTheWholeChipAtEverySize) {
    struct Case {
        const char* chip_id;
        // Also the seed of the image, so each size gets contents of its own.
        uint32_t size_kb;
    };
    for (const Case c : {Case{"1F03", 64}, Case{"BF13", 512}, Case{"C26B", 2048}}) {
        SCOPED_TRACE(c.chip_id);
        Sandbox box;
        const fs::path profile = MachineWithChip(box, c.chip_id);
        const std::string image = RandomImage(c.size_kb * 1024, c.size_kb);
        // The chip's contents are put in place before the run, so the save is compared with known
        // bytes and not with what the program created.
        WriteFile(FlashFileOf(profile, c.chip_id), image);
        std::vector<std::string> words{"-SAVE", "b.bin", "-QUIT"};
        if (c.size_kb > 1024) {
            // Beyond the board's 1 MB decode: placed on a board without PCI.
            WriteFile(profile,
                      std::string("[flash]\nid = \"") + c.chip_id + "\"\ncontents = \"flash-" + c.chip_id + ".bin\"\n");
            char base[16];
            // Places the chip so that it ends at 4 GB: 2048 KB is 200000h, and 100000000h -
            // 200000h gives FFE00000. The sum is done in 64 bits because 4 GB itself does not fit
            // in 32; the result does.
            std::snprintf(base, sizeof base, "%08X", uint32_t(0x100000000ull - c.size_kb * 1024ull));
            // The vector holds strings of its own, so the text stays valid after base goes out of
            // scope.
            words.insert(words.begin(), {"-BASE", base});
        }
        Result run = box.Run(On(profile, words));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(ReadFile(box.Work() / "b.bin") == image) << "the saved image is the chip's contents";
    }
}

// Saves and flashes in one run. The old contents in old.bin prove that the save read the chip
// before the flash changed it.
TEST(Batch, EmergencyFlashWritesAndVerifiesAfterSavingTheOldImage) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);  // creates the default machine
    // Has to be read now, since the next run rewrites flash.bin.
    std::string old_image = ReadFile(box.DefaultMachine() / "flash.bin");
    std::string image = RandomImage(old_image.size(), 7);
    WriteFile(box.Work() / "new.bin", image);
    Result run = box.Run({"-LOG", "-SAVE", "old.bin", "-E", "new.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(ReadFile(box.Work() / "old.bin") == old_image) << "old.bin holds the image from before";
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image) << "the chip holds new.bin";
    auto lines = ReadLogLines(box.Work() / "ROMSMITH.LOG");
    EXPECT_GE(Find(lines, "Entering emergency mode"), 0);
    EXPECT_GE(Find(lines, "Flashing 262144b long BIOS image to 0"), 0);
    EXPECT_GE(Find(lines, "Flashing completed successfully"), 0);
}

// A 32 KB file on the 256 KB chip belongs at offset 262144 - 32768 = 229376, and the bytes below
// that must stay as they were.
TEST(Batch, ASmallerFileIsWrittenToTheTopOfTheChip) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    std::string old_image = ReadFile(box.DefaultMachine() / "flash.bin");
    std::string top = RandomImage(32 * 1024, 3);
    WriteFile(box.Work() / "top.bin", top);
    Result run = box.Run({"-E", "top.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string flash = ReadFile(box.DefaultMachine() / "flash.bin");
    EXPECT_TRUE(flash.substr(flash.size() - top.size()) == top) << "the file ends at the chip's last byte";
    EXPECT_TRUE(flash.substr(0, flash.size() - top.size()) == old_image.substr(0, flash.size() - top.size()))
        << "the rest of the chip keeps its contents";
}

// The run says which part of the chip a smaller image fills and that the
// rest keeps its contents, before the write, in the transcript and the log.
TEST(Batch, ASmallerImageSaysWhatItLeavesBeforeTheWrite) {
    Sandbox box;
    WriteFile(box.Work() / "half.bin", RandomImage(128 * 1024, 5));
    Result run = box.Run({"-LOG", "-E", "half.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The 128 KB image ends at the last byte, 3FFFF, so it starts at 40000h - 20000h = 20000h, and
    // 256 - 128 leaves 128 KB untouched.
    const std::string said = "Chip offsets 00020000-0003FFFF written; the other 128 KB keep their contents";
    // The added line end makes sure that the sentence closes its line, with nothing after it.
    const size_t at = run.out.find(said + "\n");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_LT(at, run.out.find("Flashing in progress")) << "said before the write";
    // Starting one past the first match finds only a second occurrence.
    EXPECT_EQ(run.out.find(said, at + 1), std::string::npos) << "said once";
    EXPECT_NE(ReadFile(box.Work() / "ROMSMITH.LOG").find(said), std::string::npos);

    WriteFile(box.Work() / "whole.bin", RandomImage(256 * 1024, 6));
    // Runs on the chip that already holds half.bin; what counts for the message is the file's
    // size, which now equals the chip's.
    Result full = box.Run({"-E", "whole.bin"});
    EXPECT_EQ(full.exit_code, 0) << full.err;
    EXPECT_EQ(full.out.find("keep their contents"), std::string::npos) << "a whole image leaves nothing";
}

TEST(Batch, AnImageLargerThanTheChipIsRefusedBeforeAnythingIsWritten) {
    Sandbox box;
    // This run only creates the default machine, so that there is a flash.bin to compare with
    // afterwards.
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    std::string old_image = ReadFile(box.DefaultMachine() / "flash.bin");
    // Twice the size of the 256 KB chip.
    WriteFile(box.Work() / "big.bin", RandomImage(512 * 1024, 1));
    fs::path dump = box.Root() / "s.txt";
    Result run = box.Run({"-E", "big.bin", "--screen-dump=" + dump.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("FILE SIZE DOES NOT MATCH FLASH ROM CHIP SIZE!"), std::string::npos);
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "nothing was written";
}

// Compares no chip contents, so no machine is prepared first; the exit code and the message on the
// dumped screen are enough.
TEST(Batch, MissingEmergencyFileIsFatal) {
    Sandbox box;
    fs::path dump = box.Root() / "s.txt";
    Result run = box.Run({"-E", "none.bin", "--screen-dump=" + dump.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(ReadFile(dump).find("Unable to open file none.bin !"), std::string::npos);
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// The flash must be complete in the log and in the chip's file although the run ends by -REBOOT
// and skips the closing message.
TEST(Batch, RebootAfterAFlashEndsAsAResetWithoutTheExitHandler) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    std::string image = RandomImage(256 * 1024, 21);
    WriteFile(box.Work() / "new.bin", image);
    Result run = box.Run({"-LOG", "-E", "new.bin", "-REBOOT"});
    EXPECT_EQ(run.exit_code, 0);
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos);
    EXPECT_EQ(log.find("Exiting RomSmith..."), std::string::npos) << "the reset bypasses the exit handler";
    // flash.bin has to be up to date even on this way out, where the exit handler does not run.
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == image) << "the machine's files are kept";
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

TEST(Batch, AFailedSaveStopsTheRunBeforeAnyWriteAndKeepsWhatWasThere) {
    Sandbox box;
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    std::string old_image = ReadFile(box.DefaultMachine() / "flash.bin");
    // A directory under the name of the save makes opening the file for writing fail, whatever
    // rights the user running the test has.
    fs::create_directory(box.Work() / "old.bin");
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 2));
    fs::path dump = box.Root() / "s.txt";
    Result run = box.Run({"-LOG", "-SAVE", "old.bin", "-E", "new.bin", "--screen-dump=" + dump.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(fs::is_directory(box.Work() / "old.bin"));
    // The -E on the same command line must not be reached: without the backup the old contents
    // would be lost.
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "nothing flashed without the backup";
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_EQ(log.find("BIOS image saved"), std::string::npos);
    // Its absence shows that the run ended before the flash began, not partway through it.
    EXPECT_EQ(log.find("Entering emergency mode"), std::string::npos);
    EXPECT_NE(log.find("Unable to write file!"), std::string::npos);
}

}  // namespace
}  // namespace romsmith::e2e
