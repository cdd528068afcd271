// The expansion ROM register probed on one function: its size from the
// address bits that follow the writes, and the registers and the interrupt
// flag put back.
#include "chipset/expansion_rom.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/recording_machine.h"

namespace romsmith {
namespace {

// A PCI function at every location whose ROM register implements the given
// bits, and a record of the interrupt flag at every configuration access.
class OneFunctionMachine : public testing_support::RecordingMachine {
public:
    explicit OneFunctionMachine(uint32_t rom_writable) : rom_writable_(rom_writable) {}

    uint32_t In32(Port port) override {
        flags.push_back(interrupts);
        if (port.value != 0xCFC) return 0xFFFFFFFF;
        return regs[uint8_t(address_)];
    }
    void Out32(Port port, uint32_t value) override {
        flags.push_back(interrupts);
        if (port.value == 0xCF8) address_ = value & 0xFC;
        if (port.value == 0xCFC) {
            const uint8_t reg = uint8_t(address_);
            writes.push_back({reg, value});
            regs[reg] = reg == 0x30 ? (regs[reg] & ~rom_writable_) | (value & rom_writable_) : value;
        }
    }

    std::map<uint8_t, uint32_t> regs{{0x00, 0x12348086}, {0x04, 0x0005}, {0x30, 0x00000000}};
    std::vector<bool> flags;
    std::vector<std::pair<uint8_t, uint32_t>> writes;  // register, value

private:
    uint32_t rom_writable_;
    uint32_t address_ = 0;
};

struct ProbeCase {
    const char* name;
    uint32_t writable;
    uint32_t size;
};

class ProbeRomSizeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeRomSizeTest, SizeFromTheBitsThatFollowAndEverythingPutBack) {
    OneFunctionMachine machine(GetParam().writable);
    HardwareAccess hardware(machine);
    PciConfig pci(hardware);
    machine.regs[0x30] = 0x00000000;
    EXPECT_EQ(ProbeRomSize(hardware, pci, 0, 3, 0), GetParam().size);
    EXPECT_EQ(machine.regs[0x04], 0x0005u);
    EXPECT_EQ(machine.regs[0x30], 0x00000000u);
    ASSERT_FALSE(machine.flags.empty());
    for (bool enabled : machine.flags) EXPECT_FALSE(enabled) << "interrupts off from the first access to the last";
    EXPECT_TRUE(machine.interrupts) << "and on again afterwards";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeRomSizeTest,
                         ::testing::Values(ProbeCase{"decodes_128k", 0xFFFE0001, 0x20000},
                                           ProbeCase{"decodes_2k", 0xFFFFF801, 0x800},
                                           ProbeCase{"no_register", 0x00000000, 0},
                                           ProbeCase{"gap_in_the_address_bits", 0xFFF60001, 0}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(ProbeRomSize, ARegisterReadingAllOnesAfterBothWritesIsNoRom) {
    OneFunctionMachine machine(0);
    HardwareAccess hardware(machine);
    PciConfig pci(hardware);
    machine.regs[0x30] = 0xFFFFFFFF;
    // Writes do not stick: both reads give FFFFFFFFh, so the mask is 0.
    EXPECT_EQ(ProbeRomSize(hardware, pci, 0, 3, 0), 0u);
}

// With its enable bit set a sizing pattern would make the ROM answer at the
// top of 4 GB (over the system flash) and at 0 (over RAM) while the memory
// decode is on: the probe keeps the bit clear and leaves the command alone.
TEST(ProbeRomSize, TheRomIsNeverEnabledWhileItsRegisterIsSized) {
    for (uint32_t before : {0x00000000u, 0xFEBC0000u, 0xFEBC0001u}) {
        SCOPED_TRACE(::testing::Message() << "register 30h before: " << std::hex << before);
        OneFunctionMachine machine(0xFFFE0001);
        HardwareAccess hardware(machine);
        PciConfig pci(hardware);
        machine.regs[0x04] = 0x0007;
        machine.regs[0x30] = before;
        EXPECT_EQ(ProbeRomSize(hardware, pci, 0, 3, 0), 0x20000u);
        ASSERT_FALSE(machine.writes.empty());
        for (size_t i = 0; i + 1 < machine.writes.size(); ++i) {
            EXPECT_EQ(machine.writes[i].first, 0x30) << "only the ROM register is written";
            EXPECT_EQ(machine.writes[i].second & 1, 0u) << "write " << i << ": " << machine.writes[i].second;
        }
        EXPECT_EQ(machine.writes.back(), (std::pair<uint8_t, uint32_t>{0x30, before})) << "put back last";
        EXPECT_EQ(machine.regs[0x04], 0x0007u);
    }
}

}  // namespace
}  // namespace romsmith
