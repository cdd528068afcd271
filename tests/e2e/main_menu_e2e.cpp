// The main menu end to end: key scripts drive the program on an emulated 440BX
// board, and each test reads the screens at the key waits, the log, the
// chip's contents and the files it wrote.
#include <gtest/gtest.h>

#include "support/menu_bench.h"

namespace romsmith::e2e {
namespace {

// ---------------------------------------------------------------------------
// Flash BIOS image INCLUDING bootblock

class FlashIncluding : public ::testing::TestWithParam<char> {};

TEST_P(FlashIncluding, TheAnswerDecidesAndTheBackupFlashFollows) {
    const bool yes = GetParam() == 'Y';
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 1), image = RandomImage(kChipSize, 2);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Choose(main_item::kFlashIncluding).Mark("prompt").Type("new.bin").Press("ENTER").Mark("question");
    keys.Press(std::string(1, GetParam())).Mark("after");
    // The backup flash is offered once a flash reached the write; N declines it.
    keys.Choose(main_item::kFlashBackup).Mark("backup item").Press("N ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0) << "no write failed, so Escape ends the program at once";
    EXPECT_EQ(run.At(keys, "prompt").Row(20), At(18, "Image file name:"));
    const Screen& question = run.At(keys, "question");
    EXPECT_EQ(question.Row(20), At(18, "Image file name: new.bin"));
    EXPECT_EQ(question.Row(22), kProceed) << question.Text();

    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(10), kMainFirstRow);
    EXPECT_EQ(after.Row(8), yes ? kSuccess : kNotAvailable);
    EXPECT_EQ(run.At(keys, "backup item").Row(22), yes ? kBackupQuestion : "");

    EXPECT_TRUE(bench.Chip() == (yes ? image : old_image));
    if (yes) {
        EXPECT_TRUE(LoggedInOrder(run.log, {"RomSmith running in interactive mode", "Flashing BIOS including BootBlock",
                                            "Flashing 262144b long BIOS image to 0", "Flashing completed successfully",
                                            "Exiting RomSmith..."}))
            << LogText(run.log);
    } else {
        EXPECT_EQ(Count(run.log, "Flashing BIOS including BootBlock"), 0u) << LogText(run.log);
        EXPECT_EQ(Count(run.log, "Flashing 262144b long BIOS image to 0"), 0u);
    }
}

// The generator gives the tests readable suffixes, Yes and No. Googletest accepts only letters,
// digits and underscores there, and each suffix must be unique.
INSTANTIATE_TEST_SUITE_P(Answers, FlashIncluding, ::testing::Values('Y', 'N'),
                         [](const auto& instance) { return std::string(instance.param == 'Y' ? "Yes" : "No"); });

// ---------------------------------------------------------------------------
// Flash backup BIOS image to Flash ROM, saves, redetection

TEST(BackupFlash, RestoresTheImageFoundAtStartAndIsUsableOnlyAfterAFlash) {
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 7), image = RandomImage(kChipSize, 8);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    // No flash has happened yet, so the item is expected to ask nothing. The script therefore
    // sends no answer and goes straight on to the next choice.
    keys.Choose(main_item::kFlashBackup).Mark("disabled at start");
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y");
    keys.Choose(main_item::kFlashBackup).Mark("question").Press("Y").Mark("after");
    // The backup flash uses up its own permission: choosing the item again must not bring up a
    // question, and ESC is the next key.
    keys.Choose(main_item::kFlashBackup).Mark("disabled again").Press("ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "disabled at start")));
    EXPECT_EQ(run.At(keys, "question").Row(22), kBackupQuestion);
    const Screen& after = run.At(keys, "after");
    EXPECT_TRUE(ProgressRowsClear(after)) << after.Text();
    EXPECT_EQ(after.Row(8), kSuccess) << "the backup flash leaves the status row as it was";
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "disabled again"))) << run.At(keys, "disabled again").Text();
    EXPECT_TRUE(bench.Chip() == old_image) << "the chip holds the image from the start again";
    // The success line is listed twice on purpose. The second one has to follow the backup line,
    // which ties it to the backup flash and not to the first one.
    EXPECT_TRUE(LoggedInOrder(run.log, {"Flashing BIOS including BootBlock", "Flashing completed successfully",
                                        "Flashing backup BIOS to Flash ROM", "Flashing 262144b long BIOS image to 0",
                                        "Flashing completed successfully"}))
        << LogText(run.log);
    // The item is chosen three times but may act only once, between the two disabled states.
    EXPECT_EQ(Count(run.log, "Flashing backup BIOS to Flash ROM"), 1u);
}

TEST(Saves, DefaultNamesHoldTheBackupAndThePresentBootBlock) {
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 9), image = RandomImage(kChipSize, 10);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    // Flashing first makes the chip differ from the backup in memory. Without it both saves could
    // read from either source and the test would still pass.
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y");
    // ENTER with nothing typed accepts the name already in the prompt, which is why the files are
    // looked up below as backup.bin and backup.boo.
    keys.Choose(main_item::kSaveBackup).Mark("image prompt").Press("ENTER").Mark("image saved");
    keys.Choose(main_item::kAdvanced).Choose(advanced_item::kSaveBootBlock).Mark("boot prompt").Press("ENTER");
    // The first ESC leaves the Advanced submenu and the second ends the program.
    keys.Mark("boot saved").Press("ESC ESC");
    MenuRun run = bench.Run(keys);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.At(keys, "image prompt").Row(20), At(18, "Image file name: backup.bin"));
    EXPECT_EQ(run.At(keys, "boot prompt").Row(20), At(18, "Bootblock file name: backup.boo"));
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "image saved")));
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "boot saved")));
    EXPECT_TRUE(ReadFile(bench.Work() / "backup.bin") == old_image) << "the backup is not refreshed by flashing";
    // The boot block is the last kBootBlock bytes of the image. substr without a length runs to
    // the end, so a file that is too long or too short fails as well.
    EXPECT_TRUE(ReadFile(bench.Work() / "backup.boo") == image.substr(kChipSize - kBootBlock))
        << "the boot block is read from the chip as it is now";
    EXPECT_TRUE(LoggedInOrder(run.log, {"BIOS image saved to file backup.bin", "BootBlock backup saved to backup.boo"}))
        << LogText(run.log);
}

TEST(Redetect, AfterAFlashTheNewBackupIsSavedAndTheForcedChipIsDetected) {
    Bench bench;
    const std::string old_image = RandomImage(kChipSize, 11), image = RandomImage(kChipSize, 12);
    bench.SetChip(old_image);
    WriteFile(bench.Work() / "new.bin", image);
    Keys keys;
    keys.Mark("start");
    keys.Choose(main_item::kFlashIncluding).Type("new.bin").Press("ENTER Y");
    keys.Choose(main_item::kSaveBackup).Type("before.bin").Press("ENTER");
    keys.Choose(main_item::kRedetect).Mark("redetected");
    keys.Choose(main_item::kSaveBackup).Type("after.bin").Press("ENTER");
    keys.Choose(main_item::kFlashBackup).Mark("backup flash").Press("ESC");
    MenuRun run = bench.Run(keys, {.words = {"-FORCE", "BFB6"}});

    EXPECT_EQ(run.exit_code, 0) << run.err;
    const Screen& start = run.At(keys, "start");
    EXPECT_EQ(start.Row(5), " (0000,0000)   Flash ROM chip: SST 39SF020(A)/5V (forced)");
    const Screen& redetected = run.At(keys, "redetected");
    EXPECT_EQ(redetected.Row(5), " (BFB6,FFFF)   Flash ROM chip: SST 39SF020(A)/5V") << redetected.Text();
    EXPECT_EQ(redetected.Row(8), kSuccess) << "redetection keeps the last write status";
    EXPECT_EQ(redetected.Row(10), kMainFirstRow);
    EXPECT_TRUE(ProgressRowsClear(run.At(keys, "backup flash"))) << "the backup flash is disabled again";

    EXPECT_TRUE(ReadFile(bench.Work() / "before.bin") == old_image);
    EXPECT_TRUE(ReadFile(bench.Work() / "after.bin") == image) << "the new backup holds the flashed contents";
    EXPECT_TRUE(LoggedInOrder(
        run.log, {"Flash ROM chip forced: SST 39SF020(A)/5V", "Flashing completed successfully",
                  "BIOS image saved to file before.bin", "Restarting RomSmith...", "Shutting down to real mode",
                  "Turning off XMS support", "Initializing again", "System ROM selected",
                  "Flash ROM chip detected: SST 39SF020(A)/5V", "Flash ROM ID: BFB6,FFFF", "Welcome back",
                  "BIOS image saved to file after.bin", "Exiting RomSmith..."}))
        << LogText(run.log);
}

}  // namespace
}  // namespace romsmith::e2e
