#include "host/native/allow_list.h"

#include <map>
#include <utility>
#include <vector>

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
        // The fixed devices are byte registers: a wider access would reach
        // the registers after them too.
        {0x0070, 4, false},
        {0x0070, 2, false},
        {0x0072, 2, false},
        {0x002E, 2, false},
        {0x004E, 2, false},
        {0x0042, 2, false},
        {0x0061, 4, false},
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

// Each pair opens only on a machine of the vendors whose chipsets use it:
// elsewhere 22h/23h is the interrupt mode register of an APIC machine.
TEST(NativeAllowList, MethodPortsOpenOnlyForTheirChipsetsVendors) {
    struct Case {
        PortRange wanted;
        std::vector<uint16_t> vendors;  // on bus 0
        bool allowed;
    };
    const Case cases[] = {
        {{0x22, 0x23}, {0x10B9, 0x1234}, true},  // ALi
        {{0x22, 0x22}, {0x1039}, true},          // SiS
        {{0x23, 0x23}, {0x1080}, true},          // Cypress
        {{0x22, 0x23}, {0x8086}, false},         // an Intel machine: the IMCR
        {{0x22, 0x23}, {0x1106, 0x1022}, false}, {{0x22, 0x23}, {}, false},
        {{0xA8, 0xA9}, {0x1106}, true},          {{0xA8, 0xA9}, {0x10B9}, false},
        {{0x24, 0x24}, {0x1066}, true},          {{0x26, 0x26}, {0x8086}, false},
        {{0xC6F, 0xC6F}, {0x1166}, true},        {{0xC6F, 0xC6F}, {0x1106}, false},
        {{0x370, 0x370}, {0x1106}, true},        {{0x84D, 0x84D}, {0x8086}, false},
        {{0x6134, 0x6137}, {0x8086}, true},      {{0x6134, 0x6137}, {0x1106}, false},
        {{0x25, 0x25}, {0x10B9, 0x1066}, false},  // no method's port at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MethodPortsAllow(c.wanted, c.vendors), c.allowed)
            << std::hex << c.wanted.first << "-" << c.wanted.last << " with " << c.vendors.size() << " vendors";
    }
}

// What /sys/bus/pnp/devices/*/resources shows: the floppy controller, the
// root bridge with its forwarding windows, a device switched off.
TEST(NativeAllowList, PlugAndPlayResourcesGiveTheDevicesPorts) {
    EXPECT_EQ(ParsePnpResources("state = active\nio 0x3f2-0x3f5\nio 0x3f7\nirq 6\ndma 2\n"),
              (std::vector<PortRange>{{0x3F2, 0x3F5}, {0x3F7, 0x3F7}}));
    EXPECT_EQ(ParsePnpResources("state = active\n"
                                "io 0x0-0xcf7 window\n"
                                "io 0xcf8-0xcff\n"
                                "io 0xd00-0xffff window\n"
                                "mem 0x000a0000-0x000bffff window\n"),
              (std::vector<PortRange>{{0xCF8, 0xCFF}}));
    EXPECT_EQ(ParsePnpResources("state = disabled\nio disabled\nio 0x70-0x71\nirq 8"),
              (std::vector<PortRange>{{0x70, 0x71}}));
    EXPECT_TRUE(ParsePnpResources("").empty());
    EXPECT_TRUE(ParsePnpResources("io 0x3f5-0x3f2\nio 0x10000-0x10007\nio 0xzz\n").empty());

    const std::vector<PnpPorts> devices = {
        {"00:05", {0x3F2, 0x3F5}}, {"00:05", {0x3F7, 0x3F7}}, {"00:0c", {0x300, 0x31F}}};
    EXPECT_EQ(PnpDeviceAt(devices, {0x3F4, 0x3F4}), (PnpPorts{"00:05", {0x3F2, 0x3F5}}));
    EXPECT_EQ(PnpDeviceAt(devices, {0x310, 0x310})->device, "00:0c");
    EXPECT_EQ(PnpDeviceAt(devices, {0x3F6, 0x3F6}), std::nullopt);
    EXPECT_EQ(PnpDeviceAt(devices, {0x320, 0x320}), std::nullopt);
}

// The c't window where a QEMU guest's video BIOS and option ROMs lie, and
// where a board's RAM reaches into it: read-only there, in whole pages.
TEST(NativeAllowList, TheCtWindowIsWritableOnlyWhereNoRomOrRamIs) {
    const MemoryWindow ct = FixedMemoryWindows(CtFlasherTarget::Yes)[1];
    ASSERT_EQ(ct.name, "c't Flasher window");
    auto pieces = [&](std::string_view iomem) {
        std::vector<std::pair<PhysRange, WindowAccess>> out;
        for (const MemoryWindow& w : CtWindowPieces(ct, ParseIomem(iomem).value())) {
            EXPECT_EQ(w.name, ct.name);
            out.push_back({w.range, w.access});
        }
        return out;
    };
    using Piece = std::pair<PhysRange, WindowAccess>;
    constexpr WindowAccess ro = WindowAccess::ReadOnly, rw = WindowAccess::ReadWrite;
    EXPECT_EQ(pieces("000c0000-000c93ff : Video ROM\n"
                     "000c9800-000ca3ff : Adapter ROM\n"
                     "000ca800-000cadff : Adapter ROM\n"
                     "000a0000-000dffff : PCI Bus 0000:00\n"
                     "000f0000-000fffff : System ROM\n"),
              (std::vector<Piece>{{{0xC0000, 0xCB000}, ro}, {{0xCB000, 0xE0000}, rw}}));
    EXPECT_EQ(pieces("000d0000-000d7fff : Adapter ROM\n000d8000-000dffff : System RAM\n"),
              (std::vector<Piece>{{{0xC0000, 0xD0000}, rw}, {{0xD0000, 0xE0000}, ro}}));
    EXPECT_EQ(pieces("000a0000-000bffff : PCI Bus 0000:00\n"), (std::vector<Piece>{{{0xC0000, 0xE0000}, rw}}));
    // Not the target: read-only as it is.
    const MemoryWindow read_only = FixedMemoryWindows(CtFlasherTarget::No)[1];
    const std::vector<MemoryWindow> kept = CtWindowPieces(read_only, ParseIomem("").value());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].range, (PhysRange{0xC0000, 0xE0000}));
    EXPECT_EQ(kept[0].access, ro);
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
