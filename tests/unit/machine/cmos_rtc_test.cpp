/*
 * Drives the emulated CMOS memory through its index and data ports, 70h/71h for the lower bank and
 * 72h/73h for the upper one, and checks size, mirroring, write protection and the file behind it.
 * The four access helpers write the index and then move one byte, so no test leans on an index
 * left by an earlier access. The size tests run a probe that changes cells and puts them back,
 * then compare the machine's own contents array. The file tests go through SaveState and a second
 * machine built from the same profile.
 */
#include "machine/cmos_rtc.h"

#include <gtest/gtest.h>

#include "machine/state_file.h"
#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;
using testing::ScratchFolder;

uint8_t Lower(EmulatedPc& pc, uint8_t reg) {
    pc.Out8(Port(0x70), reg);
    return pc.In8(Port(0x71));
}
void SetLower(EmulatedPc& pc, uint8_t reg, uint8_t value) {
    pc.Out8(Port(0x70), reg);
    pc.Out8(Port(0x71), value);
}
uint8_t Upper(EmulatedPc& pc, uint8_t reg) {
    pc.Out8(Port(0x72), reg);
    return pc.In8(Port(0x73));
}
void SetUpper(EmulatedPc& pc, uint8_t reg, uint8_t value) {
    pc.Out8(Port(0x72), reg);
    pc.Out8(Port(0x73), value);
}

// The size probe: a mirror of 10h at 50h means 64 bytes; an upper bank
// that keeps a value means 256.
int ProbeTop(EmulatedPc& pc) {
    // Equal bytes alone prove nothing, as two separate cells may hold the same value, so the probe
    // changes 50h and looks whether 10h follows. With a = 3Ch it writes 69h; reading 69h back at
    // 10h means one cell under two indexes.
    const uint8_t a = Lower(pc, 0x10), b = Lower(pc, 0x50);
    if (a == b) {
        SetLower(pc, 0x50, a ^ 0x55);
        const uint8_t c = Lower(pc, 0x10);
        SetLower(pc, 0x10, a);
        SetLower(pc, 0x50, b);
        if (c == uint8_t(a ^ 0x55)) return 63;
    }
    const uint8_t c = Lower(pc, 0x10), d = Upper(pc, 0x90);
    // The two cells get different values so that a shared cell fails the check: 90h is 10h with
    // bit 7 set, and an upper bank that aliased the lower would turn the 55h into AAh.
    SetLower(pc, 0x10, 0x55);
    SetUpper(pc, 0x90, 0xAA);
    const int top = Lower(pc, 0x10) == 0x55 && Upper(pc, 0x90) == 0xAA ? 255 : 127;
    SetLower(pc, 0x10, c);
    SetUpper(pc, 0x90, d);
    return top;
}

// Pairs the profile's size in bytes with the highest register index the probe should report.
class CmosSizes : public ::testing::TestWithParam<std::pair<uint16_t, int>> {};

TEST_P(CmosSizes, ProbeFindsTheSizeAndLeavesTheRegisters) {
    Profile profile = MemoryProfile();
    profile.cmos.size = GetParam().first;
    auto pc = MakePc(profile);
    SetLower(*pc, 0x10, 0x3C);
    EXPECT_EQ(ProbeTop(*pc), GetParam().second);
    EXPECT_EQ(Lower(*pc, 0x10), 0x3C);
    // Reads the array behind the ports, so any cell the probe left changed shows up. On 64 bytes
    // its writes to 50h land in 10h too.
    for (size_t i = 0; i < pc->Cmos().Size(); ++i) {
        EXPECT_EQ(pc->Cmos().Contents()[i], i == 0x10 ? 0x3C : 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cmos, CmosSizes,
                         ::testing::Values(std::pair<uint16_t, int>{64, 63}, std::pair<uint16_t, int>{128, 127},
                                           std::pair<uint16_t, int>{256, 255}),
                         [](const auto& instance) { return std::to_string(instance.param.first); });

TEST(Cmos, SixtyFourByteCmosMirrorsEveryRegisterAbove3Fh) {
    Profile profile = MemoryProfile();
    profile.cmos.size = 64;
    auto pc = MakePc(profile);
    SetLower(*pc, 0x50, 0x99);
    // 64 bytes leave six index bits: 50h and 3Fh give 10h.
    EXPECT_EQ(Lower(*pc, 0x10), 0x99);
    EXPECT_EQ(Upper(*pc, 0x90), 0xFF) << "no upper bank";
}

TEST(Cmos, UpperBankIsSeparateOnlyOn256Bytes) {
    Profile profile = MemoryProfile();
    profile.cmos.size = 128;
    auto small = MakePc(profile);
    SetUpper(*small, 0x90, 0x12);
    EXPECT_EQ(Upper(*small, 0x90), 0xFF) << "72h/73h answer nothing on 128 bytes";

    profile.cmos.size = 256;
    auto large = MakePc(profile);
    SetUpper(*large, 0x90, 0x12);
    SetUpper(*large, 0xFF, 0x34);
    EXPECT_EQ(Upper(*large, 0x90), 0x12);
    // 10h is 90h without bit 7, so its zero shows that the upper write did not fall through to the
    // lower bank.
    EXPECT_EQ(Lower(*large, 0x10), 0x00);
    EXPECT_EQ(large->Cmos().Contents()[0xFF], 0x34);
}

TEST(Cmos, ReadOnlyRegistersIgnoreWritesAndNmiBitIsNoIndexBit) {
    Profile profile = MemoryProfile();
    profile.cmos.size = 256;
    // The list holds whole register numbers across both banks: 40h is reached through 71h, A0h
    // through 73h. 41h is left out as the writable neighbour.
    profile.cmos.read_only = {0x40, 0xA0};
    auto pc = MakePc(profile);
    SetLower(*pc, 0x40, 0x77);
    SetUpper(*pc, 0xA0, 0x77);
    SetLower(*pc, 0x41, 0x77);
    EXPECT_EQ(Lower(*pc, 0x40), 0x00);
    EXPECT_EQ(Upper(*pc, 0xA0), 0x00);
    EXPECT_EQ(Lower(*pc, 0x41), 0x77);
    EXPECT_EQ(Lower(*pc, 0x80 | 0x41), 0x77) << "bit 7 of port 70h masks NMI";
}

TEST(Cmos, WordAccessIsTwoByteCyclesOnTheIsaBus) {
    auto pc = MakePc();
    pc->Out16(Port(0x70), 0x5A2E);  // index 2Eh to port 70h, 5Ah to port 71h
    EXPECT_EQ(Lower(*pc, 0x2E), 0x5A);
    pc->Out8(Port(0x70), 0x2E);
    EXPECT_EQ(pc->In16(Port(0x70)), 0x5AFF) << "the index port reads FFh, the data port 5Ah";
}

// A missing file starts zero-filled and is made by the first save.
TEST(CmosFile, MissingFileIsCreatedAndStateIsSavedBack) {
    ScratchFolder folder;
    Profile profile = MemoryProfile();
    profile.cmos.size = 128;
    profile.cmos.contents = folder / "cmos.bin";
    {
        auto pc = MakePc(profile);
        EXPECT_FALSE(std::filesystem::exists(profile.cmos.contents));
        ASSERT_TRUE(pc->SaveState().ok());
        Result<std::vector<uint8_t>> created = dos_runtime::ReadWholeFile(profile.cmos.contents);
        ASSERT_TRUE(created.ok()) << created.message();
        EXPECT_EQ(*created, std::vector<uint8_t>(128, 0));
        // Changed after the file exists, so the second save has to overwrite it for the next
        // machine to find ABh.
        SetLower(*pc, 0x2E, 0xAB);
        ASSERT_TRUE(pc->SaveState().ok());
    }
    auto again = MakePc(profile);
    EXPECT_EQ(Lower(*again, 0x2E), 0xAB);
}

TEST(CmosFile, FileOfAnotherSizeIsRefusedWithItsName) {
    ScratchFolder folder;
    Profile profile = MemoryProfile();
    profile.cmos.size = 256;
    profile.cmos.contents = folder / "cmos.bin";
    // 128 is a valid size in itself; the refusal comes from the mismatch with the 256 of the
    // profile.
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(profile.cmos.contents, std::vector<uint8_t>(128)).ok());
    auto created = EmulatedPc::Create(profile);
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.message().find("cmos.bin"), std::string::npos) << created.message();
    EXPECT_NE(created.message().find("256"), std::string::npos) << created.message();
}

}  // namespace
}  // namespace romsmith::machine
