// What a board keeps in its flash chip across runs, as a real one does: the
// Award BIOS ID is bytes of the chip, written and verified like any other.
#include <gtest/gtest.h>

#include "run_program.h"

namespace romsmith::e2e {
namespace {

constexpr uint32_t kChipSize = 256 * 1024;
constexpr uint32_t kAwardIdOffset = kChipSize - 0x18;

fs::path AwardBoard(const Sandbox& box) {
    return MachineWithChip(box, "BFB6", "", "\n[bios]\ndmi = false\naward_id = \"2A69KA1U\"\n");
}

TEST(AwardIdBoard, AFreshFlashFileHoldsTheIdBelowTheTop) {
    Sandbox box;
    fs::path profile = AwardBoard(box);
    ASSERT_EQ(box.Run(On(profile, {"-QUIT"})).exit_code, 0);
    const std::string cells = ReadFile(FlashFileOf(profile, "BFB6"));
    ASSERT_EQ(cells.size(), kChipSize);
    EXPECT_EQ(cells.substr(kAwardIdOffset, 8), "2A69KA1U");
    EXPECT_EQ(cells.substr(0, kAwardIdOffset), std::string(kAwardIdOffset, '\xFF'));
}

TEST(AwardIdBoard, AnImageWithOtherBytesAtTheIdFlashesAndVerifies) {
    Sandbox box;
    fs::path profile = AwardBoard(box);
    std::string image = RandomImage(kChipSize, 18);
    image.replace(kAwardIdOffset, 8, "6A69KA1B");
    WriteFile(box.Work() / "new.bin", image);
    Result run = box.Run(On(profile, {"-LOG", "-E", "new.bin"}));
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    ASSERT_EQ(run.exit_code, 0) << run.err << log;
    EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == image) << "the chip holds the image, its ID included";

    // The next start reads the new ID from the chip.
    fs::remove(box.Work() / "ROMSMITH.LOG");
    ASSERT_EQ(box.Run(On(profile, {"-LOG", "-QUIT"})).exit_code, 0);
    EXPECT_NE(ReadFile(box.Work() / "ROMSMITH.LOG").find("Detected Award BIOS ID: 6A69KA1B"), std::string::npos);
}

}  // namespace
}  // namespace romsmith::e2e
