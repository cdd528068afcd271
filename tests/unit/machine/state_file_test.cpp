#include "machine/state_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "machine/flash_mapping.h"
#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::ScratchFolder;

std::vector<uint8_t> Bytes(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

// A missing file gives its initial contents and is not made: the first
// save makes it, once every check of the profile has passed.
TEST(StateFile, LoadStateFileMakesNothingAndChecksTheSize) {
    ScratchFolder folder;
    const auto path = folder / "flash.bin";
    Result<std::vector<uint8_t>> initial = LoadStateFile(path, 16, 0xFF, 16);
    ASSERT_TRUE(initial.ok()) << initial.message();
    EXPECT_EQ(*initial, Bytes(16, 0xFF));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(path, Bytes(16, 0x5A)).ok());
    EXPECT_EQ(LoadStateFile(path, 16, 0xFF, 16).value(), Bytes(16, 0x5A));
    EXPECT_TRUE(LoadStateFile(path, 16, 0xFF, 0).ok()) << "any size accepted";
    EXPECT_FALSE(LoadStateFile(path, 32, 0xFF, 32).ok());
}

TEST(MachineState, SaveFailureIsReportedAsAValue) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "state");
    Profile profile = testing::MemoryProfile();
    profile.cmos.contents = folder / "state" / "cmos.bin";
    auto pc = testing::MakePc(profile);
    std::filesystem::remove_all(folder / "state");
    const Result<void> saved = pc->SaveState();
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.message().find("cmos.bin"), std::string::npos) << saved.message();
}

// A save writes a state file only when the state differs from what the
// file holds: a run that changed nothing leaves both files alone (no rewrite
// of a 16 MB chip, no flush to the disk), a changed CMOS or chip is written,
// and a file that was removed meanwhile is written again.
TEST(MachineState, SaveWritesWhatChangedOrWasTouched) {
    ScratchFolder folder;
    Profile profile = testing::MemoryProfile();
    profile.cmos.contents = folder / "cmos.bin";
    profile.flash.contents = folder / "flash.bin";
    profile.flash.id = 0xBFB6;  // SST 39SF020A, 256 KB: the size of a new flash file
    auto pc = testing::MakePc(profile);
    FlashModel* chip = MapFlashChip(*pc);
    ASSERT_NE(chip, nullptr);
    const auto stamps = [&] {
        return std::make_pair(dos_runtime::StampOf(profile.cmos.contents),
                              dos_runtime::StampOf(profile.flash.contents));
    };
    EXPECT_FALSE(stamps().first || stamps().second) << "made by the first save only";
    ASSERT_TRUE(pc->SaveState().ok());
    const auto loaded = stamps();
    ASSERT_TRUE(loaded.first && loaded.second);

    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_EQ(stamps(), loaded) << "nothing changed, nothing written";

    pc->Out8(Port(0x70), 0x20);
    pc->Out8(Port(0x71), 0x5A);
    ASSERT_TRUE(pc->SaveState().ok());
    const auto cmos_saved = stamps();
    EXPECT_NE(cmos_saved.first, loaded.first);
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.cmos.contents).value().at(0x20), 0x5A);
    EXPECT_EQ(cmos_saved.second, loaded.second) << "the chip did not change";
    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_EQ(stamps(), cmos_saved) << "saved once, not again";

    // One byte programmed by the JEDEC command cycles, then read once the
    // program time has passed.
    for (auto [offset, value] :
         {std::pair<uint32_t, uint8_t>{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xA0}, {0x100, 0x12}})
        chip->Write(offset, value);
    pc->Clock().AdvanceMicroseconds(1000);
    ASSERT_EQ(chip->Read(0x100), 0x12);
    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.flash.contents).value().at(0x100), 0x12);
    EXPECT_NE(stamps().second, cmos_saved.second);

    std::filesystem::remove(profile.flash.contents);
    std::filesystem::remove(profile.cmos.contents);
    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.flash.contents).value().size(), 256u * 1024)
        << "a removed file is written again";
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.cmos.contents).value().at(0x20), 0x5A);
}

// A file rewritten by someone else while its device's state stayed as it
// was loaded is the newer: the save leaves it and names it. Once the
// device's state changes, the run's state is written.
TEST(MachineState, SaveLeavesAFileChangedOutsideWhileTheStateStayed) {
    ScratchFolder folder;
    Profile profile = testing::MemoryProfile();
    profile.cmos.contents = folder / "cmos.bin";
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(profile.cmos.contents, Bytes(128, 0x11)).ok());
    auto pc = testing::MakePc(profile);
    std::ofstream(profile.cmos.contents, std::ios::binary) << std::string(128, '\x22');
    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.cmos.contents).value(), Bytes(128, 0x22));
    EXPECT_EQ(pc->ChangedOutside(), std::vector<std::filesystem::path>{profile.cmos.contents});

    pc->Out8(Port(0x70), 0x20);
    pc->Out8(Port(0x71), 0x5A);
    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_TRUE(pc->ChangedOutside().empty());
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.cmos.contents).value().at(0x20), 0x5A);
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.cmos.contents).value().at(0x21), 0x11) << "the run's state";
}

// A flash file of another size than the chip is not what the chip holds:
// the first save writes the chip's whole contents.
TEST(MachineState, FlashFileOfAnotherSizeIsWrittenAtTheFirstSave) {
    ScratchFolder folder;
    Profile profile = testing::MemoryProfile();
    profile.flash.contents = folder / "flash.bin";
    profile.flash.id = 0x01AD;  // Am29F016, 2 MB; a new flash file holds 256 KB
    auto pc = testing::MakePc(profile);
    ASSERT_NE(MapFlashChip(*pc), nullptr);
    ASSERT_TRUE(pc->SaveState().ok());
    EXPECT_EQ(dos_runtime::ReadWholeFile(profile.flash.contents).value(), Bytes(2u << 20, 0xFF));
}

}  // namespace
}  // namespace romsmith::machine
