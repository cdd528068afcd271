// What a board keeps in its flash chip across runs, as a real one does: the
// Award BIOS ID is bytes of the chip, written and verified like any other.
#include <gtest/gtest.h>

#include "support/run_program.h"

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
    // Another board's ID: only --other-board writes it.
    Result run = box.Run(On(profile, {"--other-board", "-LOG", "-E", "new.bin"}));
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

namespace romsmith::e2e {
namespace {

// A chip whose ID was erased stays unknown until the repair sequence gives
// it its codes back; the repair lasts, so the next start detects it.
TEST(ErasedChipId, TheRepairLastsIntoTheNextRun) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "DA45", "id_erased = true\n");
    const fs::path id_file = FlashFileOf(profile, "DA45").string() + ".id";
    auto detection = [&] {
        fs::remove(box.Work() / "ROMSMITH.LOG");
        Result run = box.Run(On(profile, {"-LOG", "-QUIT"}));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return ReadFile(box.Work() / "ROMSMITH.LOG");
    };
    EXPECT_NE(detection().find("Flash ROM chip not detected"), std::string::npos);
    EXPECT_NE(detection().find("Flash ROM chip not detected"), std::string::npos)
        << "a run without repair keeps it erased";
    EXPECT_FALSE(fs::exists(id_file)) << "the ID cells were not rewritten";

    Result repair = box.Run(On(profile, {"-FORCE", "DA45", "-REPAIR"}));
    ASSERT_EQ(repair.exit_code, 0) << repair.err;
    EXPECT_EQ(ReadFile(id_file), "\xDA\x45");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_NE(detection().find("Flash ROM chip detected: Winbond W29C020(C)/022/5V"), std::string::npos);
    }
}

TEST(ErasedChipId, AnIdFileOfTheWrongSizeIsRefusedAndKept) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "DA45", "id_erased = true\n");
    const fs::path id_file = FlashFileOf(profile, "DA45").string() + ".id";
    WriteFile(id_file, std::string("\xDA\x45\x00", 3));
    Result run = box.Run(On(profile, {"-QUIT"}));
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find(id_file.filename().string()), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(id_file), std::string("\xDA\x45\x00", 3));
}

// A locked boot block is the chip's own boot block: on a bottom-boot part
// the 16 KB block at offset 0, and nothing else keeps its old bytes.
TEST(LockedBootBlock, ABottomBootPartKeepsOnlyItsBottomBlock) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "0134", "boot_block_locked = true\n");
    const std::string old = RandomImage(kChipSize, 1);
    WriteFile(FlashFileOf(profile, "0134"), old);
    const std::string image = RandomImage(kChipSize, 2);
    WriteFile(box.Work() / "new.bin", image);
    Result run = box.Run(On(profile, {"-LOG", "-E", "new.bin"}));
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_EQ(log.find("Flashing completed successfully"), std::string::npos) << log;
    const std::string cells = ReadFile(FlashFileOf(profile, "0134"));
    ASSERT_EQ(cells.size(), kChipSize);
    constexpr size_t kBootBlock = 16 * 1024;
    EXPECT_TRUE(cells.substr(0, kBootBlock) == old.substr(0, kBootBlock)) << "the boot block kept the old BIOS";
    EXPECT_TRUE(cells.substr(kBootBlock) == image.substr(kBootBlock)) << "every other byte was written";
}

// -UNLOCK takes effect on the chip, and the chip keeps it: the next run
// flashes the boot block of a W29C020 whose profile says it is locked.
TEST(LockedBootBlock, AnUnlockLastsIntoTheNextRun) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "DA45", "boot_block_locked = true\n");
    const std::string old = RandomImage(kChipSize, 3);
    WriteFile(FlashFileOf(profile, "DA45"), old);
    const std::string image = RandomImage(kChipSize, 4);
    WriteFile(box.Work() / "new.bin", image);
    constexpr size_t kBootBlock = 16 * 1024;

    // Locked: the flash leaves the top 16 KB and fails.
    Result locked = box.Run(On(profile, {"--assume=no", "-E", "new.bin"}));
    EXPECT_EQ(locked.exit_code, 3) << locked.out << locked.err;
    std::string cells = ReadFile(FlashFileOf(profile, "DA45"));
    ASSERT_EQ(cells.size(), kChipSize);
    EXPECT_TRUE(cells.substr(kChipSize - kBootBlock) == old.substr(kChipSize - kBootBlock));

    Result unlocked = box.Run(On(profile, {"-UNLOCK"}));
    EXPECT_EQ(unlocked.exit_code, 0) << unlocked.out << unlocked.err;
    EXPECT_EQ(ReadFile(FlashFileOf(profile, "DA45").string() + ".bootlock"), std::string(1, '\0'));

    Result flashed = box.Run(On(profile, {"-E", "new.bin"}));
    EXPECT_EQ(flashed.exit_code, 0) << flashed.out << flashed.err;
    EXPECT_NE(flashed.out.find("Flashing completed successfully"), std::string::npos) << flashed.out;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "DA45")) == image) << "the whole chip, boot block included, is new";
}

// The lock file is the chip's state: one holding anything but 0 or 1 is
// refused before the run, and kept.
TEST(LockedBootBlock, ALockFileOfOtherContentsIsRefusedAndKept) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "DA45", "boot_block_locked = true\n");
    const fs::path lock_file = FlashFileOf(profile, "DA45").string() + ".bootlock";
    for (const std::string& contents : {std::string("\x02"), std::string(2, '\0'), std::string()}) {
        SCOPED_TRACE(contents.size());
        WriteFile(lock_file, contents);
        Result run = box.Run(On(profile, {"-QUIT"}));
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(lock_file.filename().string()), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(lock_file), contents);
    }
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

struct InterfaceCase {
    const char* name;
    const char* word;  // the program's switch for it, "" when it finds the interface itself
};

class BiosInterface : public ::testing::TestWithParam<InterfaceCase> {};

// The BIOS makers' flash routines open what their firmware opens on the
// board: on the 440BX with its PIIX4E also the decode of the chip's lower
// half, so a 256 KB chip is written whole.
TEST_P(BiosInterface, OpensTheWholeChipOfTheBoard) {
    const InterfaceCase& c = GetParam();
    Sandbox box;
    fs::path profile = MachineWithChip(box, "BFB6", "", "\n[bios]\ninterface = \"" + std::string(c.name) + "\"\n");
    const std::string image = RandomImage(kChipSize, 40);
    WriteFile(box.Work() / "new.bin", image);
    std::vector<std::string> words = {"-LOG", "-E", "new.bin"};
    if (*c.word) words.insert(words.begin(), c.word);
    Result run = box.Run(On(profile, words));
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    ASSERT_EQ(run.exit_code, 0) << run.err << log;
    EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "BFB6")) == image) << "the whole chip holds the image";
}

INSTANTIATE_TEST_SUITE_P(Vendors, BiosInterface,
                         ::testing::Values(InterfaceCase{"award", ""}, InterfaceCase{"ami", "-AMI"},
                                           InterfaceCase{"asus", "-ASUS"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// A firmware hub whose lock registers the firmware locked down: the
// program's opening of the registers is ignored, every erase is refused, and
// the flash fails loudly with the old BIOS whole.
TEST(LockedDownHub, TheFlashFailsLoudlyAndTheOldBiosStays) {
    Sandbox box;
    fs::path profile = MachineWithChip(box, "89AD", "lock_down = true\n");
    const std::string old = RandomImage(512 * 1024, 50);
    WriteFile(FlashFileOf(profile, "89AD"), old);
    WriteFile(box.Work() / "new.bin", RandomImage(512 * 1024, 51));
    Result run = box.Run(On(profile, {"-LOG", "-E", "new.bin"}));
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    EXPECT_NE(run.exit_code, 0) << log;
    EXPECT_NE(log.find("Flashing failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Flashing completed successfully"), std::string::npos) << log;
    EXPECT_TRUE(ReadFile(FlashFileOf(profile, "89AD")) == old) << "the old BIOS is whole";
}

}  // namespace
}  // namespace romsmith::e2e

namespace romsmith::e2e {
namespace {

// An ALi Aladdin V board whose firmware wired the chip's A17 to a PMU
// output (south bridge register 54h bit 4) and left the output high: the
// processor sees one 128 KB half at a time, and the program's A17 route
// reaches both halves through register C0h of the PMU.
TEST(AliA17Board, TheWholeChipIsWrittenThroughThePmuOutput) {
    Sandbox box;
    fs::path profile = box.Root() / "machine" / "ali.toml";
    fs::create_directories(profile.parent_path());
    WriteFile(profile,
              "name = \"ALi Aladdin V with A17 on a GPO\"\n\n[bios]\ndmi = false\n\n"
              "[flash]\nid = \"BFB6\"\ncontents = \"flash-BFB6.bin\"\n"
              "\n[[pci]]\nat = \"00:00.0\"\nid = \"10B9:1541\"\nclass = 0x060000\n"
              "\n[[pci]]\nat = \"00:07.0\"\nid = \"10B9:1533\"\nclass = 0x060100\nregisters = [[0x54, 0x10]]\n"
              "\n[[pci]]\nat = \"00:11.0\"\nid = \"10B9:7101\"\nclass = 0x068000\nregisters = [[0xC2, 0x08]]\n"
              "\n[[gate]]\nkind = \"pci\"\nat = \"00:07.0\"\nreg = 0x44\nmask = 0x40000000\nvalue = 0x40000000\n");
    const std::string image = RandomImage(kChipSize, 60);
    WriteFile(box.Work() / "new.bin", image);
    Result run = box.Run(On(profile, {"-LOG", "-E", "new.bin"}));
    const std::string log = ReadFile(box.Work() / "ROMSMITH.LOG");
    ASSERT_EQ(run.exit_code, 0) << run.err << log;
    EXPECT_NE(log.find("ALi method: using GPO to control A17"), std::string::npos) << log;
    EXPECT_NE(log.find("Flashing completed successfully"), std::string::npos) << log;
    EXPECT_TRUE(ReadFile(profile.parent_path() / "flash-BFB6.bin") == image) << "both halves hold the image";
}

TEST(PciRegisterPresets, AreRefusedBeyondAByte) {
    struct Case {
        const char* what;
        const char* registers;
        const char* says;
    };
    const Case cases[] = {
        {"offset above FFh", "[[0x100, 0x10]]", "pci[0].registers[0][0]"},
        {"value above FFh", "[[0x54, 0x110]]", "pci[0].registers[0][1]"},
        {"not a pair", "[[0x54]]", "pci[0].registers[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        fs::path profile = box.Root() / "m.toml";
        WriteFile(profile,
                  std::string("[[pci]]\nat = \"00:07.0\"\nid = \"10B9:1533\"\nregisters = ") + c.registers + "\n");
        Result run = box.Run(On(profile, {"-QUIT"}));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("m.toml"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace romsmith::e2e
