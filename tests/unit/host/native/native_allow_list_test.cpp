#include "host/native/allow_list.h"

#include <map>

#include <gtest/gtest.h>

namespace romsmith::host {
namespace {

TEST(NativeAllowList, FixedPortsAndTheirWidths) {
    const PortAllowList list = PortAllowList::Fixed();
    struct Case {
        uint16_t port;
        unsigned width;
        bool allowed;
    };
    const Case cases[] = {
        // Configuration mechanism #1: the address as a doubleword only, the
        // mechanism byte, the data port at any width inside it.
        {0x0CF8, 4, true},
        {0x0CF8, 1, false},
        {0x0CF8, 2, false},
        {0x0CFA, 2, false},
        {0x0CFB, 1, true},
        {0x0CFB, 4, false},
        {0x0CFC, 4, true},
        {0x0CFE, 2, true},
        {0x0CFF, 1, true},
        {0x0CFE, 4, false},  // runs past CFFh
        // The reset-control register, whatever width reaches it.
        {0x0CF9, 1, false},
        {0x0CF9, 2, false},
        {0x0070, 1, true},
        {0x0073, 1, true},
        {0x0074, 1, false},
        {0x002E, 1, true},
        {0x002F, 1, true},
        {0x004E, 1, true},
        {0x004F, 1, true},
        {0x0042, 1, true},
        {0x0043, 1, true},
        {0x0061, 1, true},
        {0x0040, 1, false},  // timer channel 0 belongs to Linux
        // The methods' and board steps' ports stay closed until one is identified.
        {0x0022, 1, false},
        {0x0023, 1, false},
        {0x0024, 1, false},
        {0x0026, 1, false},
        {0x00A8, 1, false},
        {0x0C6F, 1, false},
        {0x084D, 1, false},
        {0x6134, 4, false},
        {0x0370, 1, false},
        // So does the c't Flasher's range: its port comes from the command line.
        {0x0200, 1, false},
        {0x0300, 1, false},
        {0x03F4, 1, false},
        // What the program must never reach on a real machine: the keyboard
        // controller, port 92h (reset), the DMA and interrupt controllers.
        {0x0060, 1, false},
        {0x0064, 1, false},
        {0x0092, 1, false},
        {0x0020, 1, false},
        {0x0000, 1, false},
        {0xFFFF, 1, false},
        {0xFFFE, 4, false},
        {0x0070, 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Allows(c.port, c.width), c.allowed) << std::hex << c.port << " width " << c.width;
    }
}

TEST(NativeAllowList, AddedRanges) {
    PortAllowList list;
    EXPECT_FALSE(list.Allows(0xD800, 1));
    list.Add({0xD800, 0xD8FF});
    EXPECT_TRUE(list.Allows(0xD800, 4));
    EXPECT_TRUE(list.Allows(0xD8FC, 4));
    EXPECT_FALSE(list.Allows(0xD8FE, 4));
    list.Add({0x10, 0x0F});  // empty: ignored
    EXPECT_FALSE(list.Allows(0x10, 1));
    list.Add({0x300, 0x300}, 1);  // a byte register
    EXPECT_TRUE(list.Allows(0x300, 1));
    EXPECT_FALSE(list.Allows(0x300, 2));
    // No range opens the reset-control register.
    list.Add({0x0C00, 0x0CFF});
    EXPECT_TRUE(list.Allows(0x0CF8, 1));
    EXPECT_FALSE(list.Allows(0x0CF9, 1));
    EXPECT_FALSE(list.Allows(0x0CF8, 2));
    EXPECT_FALSE(list.Allows(0x0CF6, 4));
    EXPECT_TRUE(list.Allows(0x0CF8, 4));  // the configuration address
}

TEST(NativeAllowList, MethodPortsAreTheOnesTheStepsUse) {
    auto known = [](PortRange wanted) {
        for (const MethodPorts& m : MethodPortRanges())
            if (m.range.Contains(wanted)) return true;
        return false;
    };
    for (PortRange used : {PortRange{0x22, 0x23}, PortRange{0x24, 0x24}, PortRange{0x26, 0x26}, PortRange{0xA8, 0xA9},
                           PortRange{0x370, 0x370}, PortRange{0x372, 0x372}, PortRange{0x84D, 0x84D},
                           PortRange{0xC6F, 0xC6F}, PortRange{0x6134, 0x6137}}) {
        EXPECT_TRUE(known(used)) << std::hex << used.first;
    }
    for (PortRange other : {PortRange{0x25, 0x25}, PortRange{0x22, 0x24}, PortRange{0x371, 0x371},
                            PortRange{0x6134, 0x6138}, PortRange{0xCF9, 0xCF9}, PortRange{0x92, 0x92}}) {
        EXPECT_FALSE(known(other)) << std::hex << other.first;
    }
}

// A bus-0 configuration space of a few functions.
struct FakeConfig {
    std::map<std::pair<uint8_t, uint8_t>, uint32_t> registers;
    uint32_t operator()(uint8_t devfn, uint8_t reg) const {
        auto it = registers.find({devfn, reg});
        return it == registers.end() ? 0xFFFFFFFFu : it->second;
    }
};

TEST(NativeAllowList, BoardPortsComeFromTheChipsetRegisters) {
    FakeConfig config;
    const uint8_t ich = 0x1F << 3, via_power = (7 << 3) | 4, host = 0;
    config.registers[{host, 0x00}] = 0x71908086;  // a host bridge is no ISA bridge
    config.registers[{host, 0x08}] = 0x06000003;
    config.registers[{ich, 0x00}] = 0x24408086;
    config.registers[{ich, 0x08}] = 0x06010002;
    config.registers[{ich, 0x58}] = 0x00000501;  // GPIO base 500h
    config.registers[{ich, 0x5C}] = 0x00000010;  // outputs enabled
    config.registers[{via_power, 0x00}] = 0x30571106;
    config.registers[{via_power, 0x40}] = 0x00008000;
    config.registers[{via_power, 0x48}] = 0x00006001;  // base 6000h
    EXPECT_EQ(BoardPortRanges(config), (std::vector<PortRange>{{0x6000 + 0x4C, 0x6000 + 0x4F}, {0x50E, 0x50E}}));

    // Disabled output blocks give no ports.
    config.registers[{ich, 0x5C}] = 0;
    config.registers[{via_power, 0x40}] = 0;
    EXPECT_TRUE(BoardPortRanges(config).empty());
}

TEST(NativeAllowList, CtWindowIsWritableOnlyForTheCtTarget) {
    auto access_of = [](CtFlasherTarget ct, std::string_view name) {
        for (const MemoryWindow& w : FixedMemoryWindows(ct))
            if (w.name == name) return w.access;
        ADD_FAILURE() << name;
        return WindowAccess::ReadOnly;
    };
    EXPECT_EQ(access_of(CtFlasherTarget::No, "c't Flasher window"), WindowAccess::ReadOnly);
    EXPECT_EQ(access_of(CtFlasherTarget::Yes, "c't Flasher window"), WindowAccess::ReadWrite);
    EXPECT_EQ(access_of(CtFlasherTarget::Yes, "BIOS segment"), WindowAccess::ReadOnly);
    EXPECT_EQ(access_of(CtFlasherTarget::No, "flash window"), WindowAccess::ReadWrite);

    // The flash window ends at 4 GB; the lock registers lie 4 and 8 MB
    // below its start, as the firmware hubs decode them.
    const std::vector<MemoryWindow> windows = FixedMemoryWindows(CtFlasherTarget::No);
    EXPECT_EQ(windows[2].range, (PhysRange{0xFFC00000, 0x100000000ull}));
    EXPECT_EQ(windows[3].range, (PhysRange{0xFF800000, 0xFFC00000}));
    EXPECT_EQ(windows[4].range, (PhysRange{0xFF400000, 0xFF800000}));
}

TEST(NativeAllowList, CardIoRangesFromSysfsResources) {
    const std::string resource =
        "0x000000000000c000 0x000000000000c0ff 0x0000000000040101\n"  // BAR0: I/O
        "0x00000000febf1000 0x00000000febf10ff 0x0000000000040200\n"  // BAR1: memory
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x000000000000c100 0x000000000000c11f 0x0000000000040101\n"  // BAR3: I/O
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x00000000feb80000 0x00000000febbffff 0x0000000000046200\n"   // ROM
        "0x000000000000d000 0x000000000000d0ff 0x0000000000000101\n";  // past the BARs
    const std::vector<PciResource> parsed = ParsePciResources(resource);
    ASSERT_EQ(parsed.size(), 8u);
    EXPECT_EQ(parsed[6], (PciResource{0xfeb80000, 0xfebbffff, 0x46200}));
    EXPECT_EQ(CardIoRanges(parsed), (std::vector<PortRange>{{0xC000, 0xC0FF}, {0xC100, 0xC11F}}));
    EXPECT_TRUE(ParsePciResources("").empty());
    EXPECT_TRUE(CardIoRanges(ParsePciResources("garbage\n")).empty());
}

}  // namespace
}  // namespace romsmith::host
