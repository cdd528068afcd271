/*
 * Checks that the emulated processor follows the class and mode in its profile: which flag bits
 * can change, which instructions exist and which addresses can be reached. An operation the
 * processor refuses does not end the test; it adds to a fault count that runs on for the life of
 * the PC, so the expected counts are totals up to that point.
 */
#include "dos_runtime/cpu_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;

constexpr uint32_t kBits12To14 = 0x7000;
constexpr uint32_t kAc = 1u << 18;
constexpr uint32_t kId = 1u << 21;

// Each class in the table keeps one more group of bits than the class before it, which is how the
// probes tell them apart.
struct FlagCase {
    dos_runtime::CpuClass cpu_class;
    const char* name;
    bool iopl_sticks, ac_changes, id_changes;
};

class FlagTests : public ::testing::TestWithParam<FlagCase> {};

// The three probes the program makes: bits 12-14 (286 or not), AC (386 or
// not), ID (CPUID or not), each set and then cleared again.
TEST_P(FlagTests, ProbesSeeTheBitsOfTheClass) {
    Profile profile = MemoryProfile();
    profile.cpu.cpu_class = GetParam().cpu_class;
    auto pc = MakePc(profile);
    const uint32_t original = pc->ReadFlags();

    // LoadFlags returns the flags as they stand after the load, so a bit the class lacks comes
    // back 0. On the i386 row 7000h sticks, but AC does not. This load also clears the other
    // flags, IF among them, until the original value is loaded again below.
    EXPECT_EQ((pc->LoadFlags(kBits12To14) & kBits12To14) != 0, GetParam().iopl_sticks);
    EXPECT_EQ((pc->LoadFlags(original | kAc) & kAc) != 0, GetParam().ac_changes);
    EXPECT_EQ((pc->LoadFlags(original | kId) & kId) != 0, GetParam().id_changes);
    EXPECT_EQ(pc->LoadFlags(original), original);
    EXPECT_EQ(pc->ReadFlags() & 0x2, 0x2u) << "bit 1 always reads 1";
}

INSTANTIATE_TEST_SUITE_P(Classes, FlagTests,
                         ::testing::Values(FlagCase{dos_runtime::CpuClass::I286, "i286", false, false, false},
                                           FlagCase{dos_runtime::CpuClass::I386, "i386", true, false, false},
                                           FlagCase{dos_runtime::CpuClass::I486, "i486", true, true, false},
                                           FlagCase{dos_runtime::CpuClass::Pentium, "pentium", true, true, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(Cpu, LoadFlagsCarriesTheInterruptFlag) {
    auto pc = MakePc();
    EXPECT_TRUE(pc->InterruptsEnabled());
    // The flags must be saved before interrupts are disabled, or the saved copy would hold IF as
    // 0.
    const uint32_t saved = pc->ReadFlags();
    pc->DisableInterrupts();
    EXPECT_FALSE(pc->InterruptsEnabled());
    pc->LoadFlags(saved);  // restoring the saved flags restores IF
    EXPECT_TRUE(pc->InterruptsEnabled());
}

TEST(Cpu, PentiumAnswersCpuidWithIntelAndTheTimeStampCounter) {
    auto pc = MakePc();
    const CpuidResult leaf0 = pc->Cpuid(0);
    EXPECT_EQ(leaf0.eax, 1u);
    char vendor[13] = {};
    // CPUID leaf 0 spreads the vendor text over EBX, EDX, ECX in that order. The thirteenth byte
    // stays 0 and ends the string.
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    EXPECT_STREQ(vendor, "GenuineIntel");
    // Bit 4 of EDX in leaf 1 reports the time stamp counter.
    EXPECT_NE(pc->Cpuid(1).edx & (1u << 4), 0u);
    EXPECT_EQ(pc->Faults().count, 0u);
}

TEST(Cpu, InstructionsTheClassLacksAreFaults) {
    Profile profile = MemoryProfile();
    profile.cpu.cpu_class = dos_runtime::CpuClass::I486;
    auto pc = MakePc(profile);
    EXPECT_EQ(pc->Cpuid(0).eax, 0u);
    pc->ReadTimeStampCounter();
    // CPUID and the time stamp read count one fault each.
    EXPECT_EQ(pc->Faults().count, 2u);
    pc->WriteBackAndInvalidateCaches();  // a 486 has WBINVD
    EXPECT_EQ(pc->Faults().count, 2u);
    EXPECT_EQ(pc->Cpu().CacheFlushes(), 1u);
}

TEST(Cpu, CacheBitsOfCr0AreWrittenAndReadBack) {
    auto pc = MakePc();
    const uint32_t cr0 = pc->ReadCr0();
    // 60000000h is bits 30 (CD) and 29 (NW) of CR0; both set turns caching off.
    EXPECT_EQ(cr0 & 0x60000000u, 0u) << "caches on after the BIOS";
    pc->WriteCr0(cr0 | 0x60000000u);
    EXPECT_EQ(pc->ReadCr0(), cr0 | 0x60000000u);
    pc->WriteBackAndInvalidateCaches();
    pc->WriteCr0(cr0);
    EXPECT_EQ(pc->ReadCr0(), cr0);
    EXPECT_EQ(pc->Cpu().Cr0Writes(), 2u);
    EXPECT_EQ(pc->Cpu().CacheFlushes(), 1u);
}

TEST(Cpu, V86ModeHasProtectionOnAndRefusesTheFlatSegment) {
    Profile profile = MemoryProfile();
    profile.cpu.mode = dos_runtime::CpuMode::V86;
    auto pc = MakePc(profile);
    EXPECT_TRUE(pc->ProtectionEnabled());
    pc->LoadFlatDataSegment(true);
    EXPECT_FALSE(pc->Cpu().FlatDataSegment());
    EXPECT_EQ(pc->Faults().count, 1u);

    auto real = MakePc();
    EXPECT_FALSE(real->ProtectionEnabled());
}

TEST(Cpu, MemoryAboveTheRealModeReachNeedsTheFlatSegment) {
    auto pc = MakePc();
    // FFFF0h + FFFFh = 10FFEFh, the last byte a real-mode segment can address.
    pc->Write8(PhysAddr(0x10FFEF), 0x12);  // FFFF:FFFF, reachable in real mode
    EXPECT_EQ(pc->Read8(PhysAddr(0x10FFEF)), 0x12);
    EXPECT_EQ(pc->Faults().count, 0u);

    pc->Write8(PhysAddr(0x200000), 0x34);
    EXPECT_EQ(pc->Read8(PhysAddr(0x200000)), 0xFF);
    // The refused write and the refused read each count, and the read returns FFh.
    EXPECT_EQ(pc->Faults().count, 2u);

    pc->LoadFlatDataSegment(true);
    pc->Write8(PhysAddr(0x200000), 0x34);
    EXPECT_EQ(pc->Read8(PhysAddr(0x200000)), 0x34);
    pc->LoadFlatDataSegment(false);
    std::vector<uint8_t> block(16);
    pc->ReadBlock(PhysAddr(0x10FFF8), block);
    // The refused block adds one fault for the whole transfer, not one for each of its 16 bytes,
    // taking the total from 2 to 3.
    EXPECT_EQ(pc->Faults().count, 3u) << "a block reaching past FFFF:FFFF";
}

}  // namespace
}  // namespace romsmith::machine
