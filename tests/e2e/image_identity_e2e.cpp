// A mainboard image is compared with the board before it is written: another
// board's BIOS is refused with both IDs named (the menus ask), flashed with
// --other-board; an image of this board, or one without a readable identity,
// goes on. A PCI card's ROM, the c't Flasher's chip and the boot block alone
// are not compared.
#include <gtest/gtest.h>

#include "support/other_board.h"
#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr const char* kBothIds = "the image is for 2A69KA1B, this board runs 2A69KG0J";

class ImageIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        WriteOtherBoardImage(box_, "p2b.bin");
        own_ = Chip();
        other_ = ReadFile(box_.Work() / "p2b.bin");
    }
    std::string Chip() const { return ReadFile(box_.DefaultMachine() / "flash.bin"); }
    std::string Log() const { return ReadFile(box_.Work() / "ROMSMITH.LOG"); }

    Sandbox box_;
    std::string own_, other_;
};

TEST_F(ImageIdentity, AnotherBoardsImageIsRefusedInBatchNamingBothIds) {
    ASSERT_NE(own_, other_);
    const fs::path dump = box_.Root() / "screen.txt";
    for (const char* dry_run : {"--dry-run", "--strict"}) {
        SCOPED_TRACE(dry_run);
        const Result run = box_.Run({dry_run, "-LOG", "-E", "p2b.bin", "--screen-dump=" + dump.string()});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(Has(ReadFile(dump), kBothIds)) << ReadFile(dump);
        EXPECT_TRUE(Has(run.out, std::string("Image refused: ") + kBothIds +
                                     "; the image is for the board ASUSTeK "
                                     "Computer INC. P2B, this board is ABIT BH6; --other-board flashes it anyway"))
            << run.out;
        EXPECT_TRUE(Has(Log(), kBothIds)) << Log();
        EXPECT_FALSE(Has(run.out, "Backup image archived")) << "refused before the write";
        EXPECT_TRUE(Chip() == own_) << "the chip is untouched";
    }
}

TEST_F(ImageIdentity, OtherBoardFlashesItAnyway) {
    const Result run = box_.Run({"--other-board", "-E", "p2b.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, std::string("Image for another board: ") + kBothIds)) << run.out;
    EXPECT_TRUE(Has(run.out, "flashed with --other-board")) << run.out;
    EXPECT_TRUE(Has(run.out, "Verification passed")) << run.out;
    EXPECT_TRUE(Chip() == other_);
}

TEST_F(ImageIdentity, AnImageOfThisBoardPasses) {
    // A new version of this board's BIOS: its packed modules changed.
    std::string update = own_;
    for (size_t i = 0x100; i < 0x2100; ++i) update[i] = char(update[i] ^ 0x5A);
    WriteFile(box_.Work() / "update.bin", update);
    const Result run = box_.Run({"-E", "update.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(
        Has(run.out, "Image identity matches this board: Award BIOS ID 2A69KG0J, DMI board ABIT BH6, BIOS maker Award"))
        << run.out;
    EXPECT_TRUE(Chip() == update);
}

TEST_F(ImageIdentity, AnImageWithoutIdentitySaysSoAndGoesOn) {
    const std::string image = RandomImage(256 * 1024, 29);
    WriteFile(box_.Work() / "plain.bin", image);
    const Result run = box_.Run({"-E", "plain.bin"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "The image holds no readable identity")) << run.out;
    EXPECT_TRUE(Chip() == image);
}

TEST_F(ImageIdentity, ABoardWithoutIdentitySaysSoAndGoesOn) {
    // A board whose chip is erased, without DMI or a BIOS ID text to read.
    const fs::path blank = MachineWithChip(box_, "BFB6", "", "[bios]\ndmi = false\n");
    const Result run = box_.Run(On(blank, {"-E", "p2b.bin"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "This board shows no readable identity")) << run.out;
    EXPECT_TRUE(ReadFile(FlashFileOf(blank, "BFB6")) == other_);
}

TEST_F(ImageIdentity, TheMenusAskWithBothIds) {
    const std::string question = "WARNING: IMAGE IS FOR 2A69KA1B, THIS BOARD RUNS 2A69KG0J. PROCEED [Y,N]?";
    const fs::path screens = box_.Root() / "screens.txt";
    // Flash including the boot block, the file, its question, then this one.
    const Result declined = box_.Run(
        {"-LOG", "--keys=@DOWN ENTER \"p2b.bin\" ENTER Y N", "--screen-trace=" + screens.string()});
    EXPECT_EQ(declined.exit_code, 255) << "the menu waits for a key again";
    EXPECT_TRUE(Has(ReadFile(screens), question)) << ReadFile(screens);
    EXPECT_TRUE(Has(declined.out, question + " N")) << declined.out;
    EXPECT_TRUE(Has(declined.out, "Image for another board not flashed")) << declined.out;
    EXPECT_TRUE(Has(Log(), kBothIds)) << Log();
    EXPECT_TRUE(Chip() == own_);

    const Result accepted = box_.Run({"--keys=@DOWN ENTER \"p2b.bin\" ENTER Y Y"});
    EXPECT_EQ(accepted.exit_code, 255);
    EXPECT_TRUE(Has(accepted.out, "Image for another board flashed as answered")) << accepted.out;
    EXPECT_TRUE(Has(accepted.out, "Flashing completed successfully")) << accepted.out;
    EXPECT_TRUE(Chip() == other_);
}

TEST_F(ImageIdentity, TheBootBlockAloneIsNotCompared) {
    WriteFile(box_.Work() / "p2b.boo", other_.substr(other_.size() - 8192));
    // Advanced menu, "Flash boot block", the file, its question.
    const Result run = box_.Run(
        {"--keys=@HOME DOWN DOWN DOWN DOWN DOWN ENTER HOME DOWN DOWN ENTER \"p2b.boo\" ENTER Y"});
    EXPECT_TRUE(Has(run.out, "Verification passed")) << run.out;
    EXPECT_FALSE(Has(run.out, "identity")) << run.out;
    EXPECT_FALSE(Has(run.out, "another board")) << run.out;
    EXPECT_EQ(Chip().substr(own_.size() - 8192), other_.substr(other_.size() - 8192));
}

TEST_F(ImageIdentity, APciCardsRomIsNotCompared) {
    const fs::path profile = CopyMachine(box_, "card-plain");
    const fs::path rom = profile.parent_path() / "card-plain.rom.bin";
    WriteFile(rom, RandomImage(128 * 1024, 30));
    // The P2B's top 128 KB, its IDs in it, made a card ROM by its signature.
    std::string image = other_.substr(other_.size() - 128 * 1024);
    image[0] = '\x55';
    image[1] = '\xAA';
    WriteFile(box_.Work() / "card.bin", image);
    const Result run = box_.Run(On(profile, {"--keys=@1 ENTER", "-PCIROM", "-E", "card.bin"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(Has(run.out, "identity")) << run.out;
    EXPECT_FALSE(Has(run.out, "another board")) << run.out;
    EXPECT_TRUE(ReadFile(rom) == image);
}

TEST_F(ImageIdentity, TheCtFlashersChipIsNotCompared) {
    const fs::path profile = CopyMachine(box_, "card-ct");
    const fs::path chip = profile.parent_path() / "card-ct.ct.bin";
    WriteFile(chip, RandomImage(128 * 1024, 31));
    // The P2B's top 128 KB, its IDs in it, for the programmer's socket.
    const std::string image = other_.substr(other_.size() - 128 * 1024);
    WriteFile(box_.Work() / "ct.bin", image);
    const Result run = box_.Run(On(profile, {"-CTFLASH", "-E", "ct.bin"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(Has(run.out, "identity")) << run.out;
    EXPECT_FALSE(Has(run.out, "another board")) << run.out;
    EXPECT_TRUE(ReadFile(chip) == image);
}

}  // namespace
}  // namespace romsmith::e2e
