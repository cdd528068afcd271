/*
 * Checks that MapFlashChip puts the chip named in a machine's profile at the top of the 4 GB
 * address space, where the machine's own reads and writes reach it. The tests build a profile with
 * ChipProfile, make the machine, load the flat data segment and map the chip, then send flash
 * commands to physical addresses. A chip of a given size starts at 4 GB less that size, so 256 KB
 * begins at FFFC0000h. Saving the state writes the cells back to the contents file, and an ID with
 * no model gives a null pointer.
 */
#include "machine/flash_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/state_file.h"
#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;
using testing::ScratchFolder;

// Holds 00h at offset 0 and F8h at 3FFFFh, and mixes in the upper address bits so that rows of 256
// bytes differ from their neighbours.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + (i >> 8));
    return bytes;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read at once by the machine.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Profile ChipProfile(uint16_t id, const std::filesystem::path& contents = {}) {
    Profile profile = MemoryProfile();
    // On a PC a closed A20 gate forces address bit 20 to 0, which would turn FFFC0000h into
    // FFEC0000h and miss the chip.
    profile.dos.a20 = dos_runtime::A20State::On;
    profile.flash.id = id;
    profile.flash.contents = contents;
    return profile;
}

TEST(MapFlashChip, PutsTheModelWithTheRomContentsAtTheTopOf4Gb) {
    ScratchFolder folder;
    const std::vector<uint8_t> contents = Pattern(0x40000);
    WriteFile(folder / "flash.bin", contents);
    auto pc = MakePc(ChipProfile(0xBFB6, folder / "flash.bin"));
    pc->LoadFlatDataSegment(true);
    FlashModel* model = MapFlashChip(*pc);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->JedecId(), 0xBFB6);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFC0000)), contents[0]);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFFFFFF)), contents[0x3FFFF]);

    // The model answers commands: its ID mode shows the codes.
    pc->Write8(PhysAddr(0xFFFC5555), 0xAA);
    // The sequence uses chip offsets 5555h and 2AAAh added to the chip's start, FFFC0000h.
    pc->Write8(PhysAddr(0xFFFC2AAA), 0x55);
    pc->Write8(PhysAddr(0xFFFC5555), 0x90);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFC0000)), 0xBF);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFC0001)), 0xB6);
}

TEST(MapFlashChip, SavesTheCellsToTheFlashFile) {
    ScratchFolder folder;
    WriteFile(folder / "flash.bin", Pattern(0x40000));
    auto pc = MakePc(ChipProfile(0xBFB6, folder / "flash.bin"));
    pc->LoadFlatDataSegment(true);
    ASSERT_NE(MapFlashChip(*pc), nullptr);
    // Sector erase of the 4 KB sector at 1000h, then time for it to finish.
    for (auto [address, value] : {std::pair{0x5555u, 0xAAu},
                                  {0x2AAAu, 0x55u},
                                  {0x5555u, 0x80u},
                                  {0x5555u, 0xAAu},
                                  {0x2AAAu, 0x55u},
                                  {0x1000u, 0x30u}}) {
        pc->Write8(PhysAddr(0xFFFC0000 + address), uint8_t(value));
    }
    // The erase runs on the machine's clock and needs this time; until it is over a read of the
    // sector gives status and not FFh.
    pc->WaitMilliseconds(100);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFC1000)), 0xFF);  // done: the array reads erased
    ASSERT_TRUE(pc->SaveState().ok());
    Result<std::vector<uint8_t>> saved = dos_runtime::ReadWholeFile(folder / "flash.bin");
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->size(), 0x40000u);
    // The byte just below the sector, 08h in the pattern, must come through the save unchanged.
    EXPECT_EQ((*saved)[0x0FFF], Pattern(0x40000)[0x0FFF]);
    EXPECT_EQ((*saved)[0x1000], 0xFF);
    EXPECT_EQ((*saved)[0x1FFF], 0xFF);
}

TEST(MapFlashChip, ChipSmallerThanItsSpanEndsAtTheTop) {
    auto pc = MakePc(ChipProfile(0xBF1B));  // SST 49LF003A, 384 KB
    pc->LoadFlatDataSegment(true);
    FlashModel* model = MapFlashChip(*pc);
    ASSERT_NE(model, nullptr);
    // 384 KB is 60000h, so the chip starts at 4 GB - 60000h = FFFA0000h, and both the command
    // cycles and the ID codes are found from there.
    pc->Write8(PhysAddr(0xFFFA5555), 0xAA);
    pc->Write8(PhysAddr(0xFFFA2AAA), 0x55);
    pc->Write8(PhysAddr(0xFFFA5555), 0x90);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFA0000)), 0xBF);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFA0001)), 0x1B);
}

TEST(MapFlashChip, LockRegisterPlanesLieBelowTheChip) {
    auto pc = MakePc(ChipProfile(0x1FEE));  // AT49LH004: two planes
    pc->LoadFlatDataSegment(true);
    ASSERT_NE(MapFlashChip(*pc), nullptr);
    // Write-locked at power-up, in both planes.
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFBF0002)) & 0x01, 0x01);
    // The second plane is reached 8 MB below the chip's addresses, FFFF4002h - 800000h, and the
    // first 4 MB below, FFFF0002h - 400000h.
    EXPECT_EQ(pc->Read8(PhysAddr(0xFF7F4002)) & 0x01, 0x01);
    pc->Write8(PhysAddr(0xFFBF0002), 0x00);
    // Bit 0 now reads 0, which shows that a register took the write and not just that the address
    // reads as ones.
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFBF0002)) & 0x01, 0x00);
}

TEST(MapFlashChip, UnknownChipLeavesThePlainRom) {
    auto pc = MakePc(ChipProfile(0x8900));
    pc->LoadFlatDataSegment(true);
    // With no model for this ID the ID sequence below has nothing to answer it, so the first byte
    // stays FFh instead of turning into 89h.
    EXPECT_EQ(MapFlashChip(*pc), nullptr);
    pc->Write8(PhysAddr(0xFFFC5555), 0xAA);
    pc->Write8(PhysAddr(0xFFFC2AAA), 0x55);
    pc->Write8(PhysAddr(0xFFFC5555), 0x90);
    EXPECT_EQ(pc->Read8(PhysAddr(0xFFFC0000)), 0xFF);
}

}  // namespace
}  // namespace romsmith::machine
