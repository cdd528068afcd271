// The guards around every write to a chip: image checks, the archive of the
// backup, the refusal of a chip base that is not flash, the verification
// report and the dry run.
#include <gtest/gtest.h>

#include "run_program.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A fresh default machine with its flash contents.
std::string StartDefaultMachine(const Sandbox& box) {
    EXPECT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    return ReadFile(box.DefaultMachine() / "flash.bin");
}

struct RefusedImage {
    const char* name;
    std::string image;
    const char* shown;   // on the screen
    const char* logged;  // in the log
    bool acceptable;     // --accept-image flashes it
};
void PrintTo(const RefusedImage& c, std::ostream* out) { *out << c.name; }

std::string WithoutResetJump() {
    std::string image = RandomImage(256 * 1024, 5);
    image.replace(image.size() - 16, 16, std::string(16, '\0'));
    return image;
}

class ImageChecks : public ::testing::TestWithParam<RefusedImage> {};

TEST_P(ImageChecks, RefuseBeforeAnythingIsWrittenAndAcceptImageFlashesWhatCanBeRead) {
    const RefusedImage& c = GetParam();
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "new.bin", c.image);
    fs::path dump = box.Root() / "screen.txt";
    Result refused = box.Run({"-LOG", "-E", "new.bin", "--screen-dump=" + dump.string()});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(Has(ReadFile(dump), c.shown)) << ReadFile(dump);
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), c.logged)) << ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "the chip is untouched";

    Result accepted = box.Run({"--accept-image", "-E", "new.bin"});
    if (c.acceptable) {
        EXPECT_EQ(accepted.exit_code, 0) << accepted.err;
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == c.image) << "flashed when accepted";
    } else {
        EXPECT_EQ(accepted.exit_code, 1);
        EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image) << "still cannot be read";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ImageChecks,
    ::testing::Values(
        RefusedImage{"size_200000", RandomImage(200000, 4), "Unable to read file!",
                     "Image file of 200000b refused: its size is not a multiple of 32768 bytes", false},
        RefusedImage{"all_ff", std::string(256 * 1024, '\xFF'), "Image refused (all FFh); --accept-image flashes it",
                     "Image refused: every byte of the image is FFh", true},
        RefusedImage{"all_00", std::string(256 * 1024, '\0'), "Image refused (all 00h); --accept-image flashes it",
                     "Image refused: every byte of the image is 00h", true},
        RefusedImage{"no_reset_jump", WithoutResetJump(), "Image refused (no reset jump); --accept-image flashes it",
                     "Image refused: the image's last 16 bytes, where the processor starts, hold no x86 jump", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageChecks, AMenuFlashOfARefusedImageReturnsToTheMenuWithTheChipUntouched) {
    Sandbox box;
    const std::string old_image = StartDefaultMachine(box);
    WriteFile(box.Work() / "erased.bin", std::string(256 * 1024, '\xFF'));
    fs::path screens = box.Root() / "screens.txt";
    Result run = box.Run({"-LOG", "--keys=@DOWN ENTER \"erased.bin\" ENTER Y", "--screen-trace=" + screens.string()});
    EXPECT_EQ(run.exit_code, 255) << "the menu waits for a key again";
    std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_TRUE(Has(log, "Image refused: every byte of the image is FFh")) << log;
    EXPECT_FALSE(Has(log, "Flashing completed successfully"));
    EXPECT_TRUE(ReadFile(box.DefaultMachine() / "flash.bin") == old_image);
}

TEST(ImageChecks, ACardRomWithoutItsSignatureIsRefused) {
    Sandbox box;
    const fs::path profile = CopyMachine(box, "card-plain");
    const fs::path rom = profile.parent_path() / "card-plain.rom.bin";
    const std::string old_image = RandomImage(128 * 1024, 11);
    WriteFile(rom, old_image);
    std::string unsigned_image = RandomImage(128 * 1024, 12);
    unsigned_image[0] = '\0';
    WriteFile(box.Work() / "new.bin", unsigned_image);
    Result run = box.Run(On(profile, {"--keys=@1 ENTER", "-LOG", "-PCIROM", "-E", "new.bin"}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Has(ReadFile(box.Work() / "ROMSMITH.LOG"), "expansion-ROM signature 55h AAh"));
    EXPECT_TRUE(ReadFile(rom) == old_image);
}

}  // namespace
}  // namespace romsmith::e2e
