/*
 * Checks how a profile becomes a machine: when a flash chip model is plugged in, when the plain
 * ROM stays, who hears of a power failure and which set-ups are refused. Tests build a profile
 * around a flash ID and an optional contents file, hand it to AssembleEmulatedMachine and use the
 * result through memory reads and writes. A chip model gives itself away by answering the ID
 * command sequence, which a ROM ignores. The flat data segment is loaded before the addresses just
 * below 4 GB are used.
 */
#include "machine/emulated_machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dos_runtime/whole_file.h"
#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MemoryProfile;
using testing::ScratchFolder;

// The product repeats every 256 bytes, and the shift adds one per 512, so blocks differ: offset 0
// holds 00h, 200h holds 01h and 30000h holds 80h. The whole pattern repeats only after 128 KB.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 5 + (i >> 9));
    return bytes;
}

Profile FlashProfileOf(uint16_t id, const std::filesystem::path& contents) {
    Profile profile = MemoryProfile();
    // With the A20 line off, address bit 20 would read as 0 and FFFC0000h would turn into
    // FFEC0000h, outside the chip.
    profile.dos.a20 = dos_runtime::A20State::On;
    profile.flash.id = id;
    profile.flash.contents = contents;
    return profile;
}

using Codes = std::pair<uint8_t, uint8_t>;

// The JEDEC software ID sequence at the chip's base, then its first two cells.
Codes ReadIdCodes(EmulatedPc& pc, uint32_t base) {
    // The three writes have to arrive in this order for the chip to switch from its cells to its
    // ID codes. No exit command follows, so cell contents have to be read before this helper is
    // called.
    pc.Write8(PhysAddr(base + 0x5555), 0xAA);
    pc.Write8(PhysAddr(base + 0x2AAA), 0x55);
    pc.Write8(PhysAddr(base + 0x5555), 0x90);
    return {pc.Read8(PhysAddr(base)), pc.Read8(PhysAddr(base + 1))};
}

TEST(AssembleEmulatedMachine, PutsTheProfilesChipInItsSocketBehindTheBoard) {
    ScratchFolder folder;
    const std::vector<uint8_t> contents = Pattern(0x40000);
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(folder / "flash.bin", contents).ok());
    auto assembled = AssembleEmulatedMachine(FlashProfileOf(0xBFB6, folder / "flash.bin"), {});
    ASSERT_TRUE(assembled.ok()) << assembled.message();
    ASSERT_NE((*assembled)->chip, nullptr);
    EXPECT_EQ((*assembled)->chip->JedecId(), 0xBFB6);
    EmulatedPc& pc = *(*assembled)->pc;
    pc.LoadFlatDataSegment(true);
    // The chip ends at 4 GB, so its first byte is at 100000000h - 40000h = FFFC0000h.
    EXPECT_EQ(pc.Read8(PhysAddr(0xFFFC0000)), contents[0]);
    EXPECT_EQ(pc.Read8(PhysAddr(0xFFFFFFFF)), contents[0x3FFFF]);
    // Below 1 MB the board's BIOS segment shows the chip's last 64 KB.
    EXPECT_EQ(pc.Read8(PhysAddr(0xF0000)), contents[0x30000]);
    // F0000h shows chip offset 40000h - 10000h = 30000h, which makes FFFFFh the chip's last byte.
    EXPECT_EQ(pc.Read8(PhysAddr(0xFFFFF)), contents[0x3FFFF]);
    EXPECT_EQ(ReadIdCodes(pc, 0xFFFC0000), Codes(0xBF, 0xB6));
}

TEST(AssembleEmulatedMachine, KeepsThePlainRomForAChipTheCatalogueLacks) {
    ScratchFolder folder;
    const std::vector<uint8_t> contents = Pattern(0x40000);
    ASSERT_TRUE(dos_runtime::WriteFileAtomically(folder / "flash.bin", contents).ok());
    // No chip model exists for this ID. That is no error: assembly succeeds, chip stays null and
    // the file's bytes are mapped all the same.
    auto assembled = AssembleEmulatedMachine(FlashProfileOf(0x8900, folder / "flash.bin"), {});
    ASSERT_TRUE(assembled.ok()) << assembled.message();
    EXPECT_EQ((*assembled)->chip, nullptr);
    EmulatedPc& pc = *(*assembled)->pc;
    pc.LoadFlatDataSegment(true);
    // A ROM answers no commands: the cells read as they are.
    EXPECT_EQ(ReadIdCodes(pc, 0xFFFC0000), Codes(contents[0], contents[1]));
}

TEST(AssembleEmulatedMachine, HandsThePowerFailureToItsHandler) {
    Profile profile = FlashProfileOf(0xBFB6, {});
    // The first write already cuts the power. The ID sequence makes three writes, and the handler
    // must run once, not again for the other two.
    profile.flash.faults.power_fail_after_writes = 1;
    int failures = 0;
    EmulatedMachineOptions options;
    // The lambda refers to the local counter, which is declared before the machine and so outlives
    // it.
    options.power_failed = [&] { ++failures; };
    auto assembled = AssembleEmulatedMachine(profile, options);
    ASSERT_TRUE(assembled.ok()) << assembled.message();
    EmulatedPc& pc = *(*assembled)->pc;
    pc.LoadFlatDataSegment(true);
    (void)ReadIdCodes(pc, 0xFFFC0000);
    EXPECT_EQ(failures, 1);
}

// Each case breaks one thing in a common starting profile. The expected error is only a part of
// the message, because the scratch folder's path is known only at run time.
struct RefusalCase {
    const char* name;
    std::function<void(Profile&, EmulatedMachineOptions&, const ScratchFolder&)> change;
    const char* error_holds;
};

class AssemblyRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AssemblyRefusals, NameWhatIsWrong) {
    ScratchFolder folder;
    Profile profile = FlashProfileOf(0xBFB6, {});
    profile.file = folder / "pc.toml";
    EmulatedMachineOptions options;
    GetParam().change(profile, options, folder);
    auto assembled = AssembleEmulatedMachine(profile, options);
    ASSERT_FALSE(assembled.ok());
    EXPECT_NE(assembled.message().find(GetParam().error_holds), std::string::npos) << assembled.message();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssemblyRefusals,
    ::testing::Values(RefusalCase{"TraceInAMissingFolder",
                                  [](Profile&, EmulatedMachineOptions& options, const ScratchFolder& folder) {
                                      // The folder in between is never created, so the trace file
                                      // cannot be opened.
                                      options.trace = folder / "missing" / "bus.trace";
                                  },
                                  "missing/bus.trace"},
                      RefusalCase{"ExpansionRomOnABridge",
                                  [](Profile& profile, EmulatedMachineOptions&, const ScratchFolder&) {
                                      PciFunctionProfile bridge;
                                      bridge.at = {0, 1, 0};
                                      bridge.vendor = 0x8086;
                                      bridge.device = 0x7191;
                                      bridge.class_code = 0x060400;
                                      // An expansion ROM is what makes this entry wrong. The error
                                      // names it pci[0], the first in the list.
                                      bridge.rom_kb = 32;
                                      profile.pci.push_back(bridge);
                                  },
                                  "pci[0].rom_kb: 8086:7191 is part of the chipset"},
                      RefusalCase{"FlashFileOfTheWrongSize",
                                  [](Profile& profile, EmulatedMachineOptions&, const ScratchFolder& folder) {
                                      // An ASSERT inside a lambda leaves only the lambda, which
                                      // has to return void for it. The 1000 bytes do not fit the
                                      // chip's 256 KB.
                                      ASSERT_TRUE(
                                          dos_runtime::WriteFileAtomically(folder / "flash.bin", Pattern(1000)).ok());
                                      profile.flash.contents = folder / "flash.bin";
                                  },
                                  "flash.bin"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace romsmith::machine
