#include "machine/chipset_devices.h"

#include <gtest/gtest.h>

#include "machine/super_io_chip.h"

namespace romsmith::machine {
namespace {

// Places the function on bus 0; fields not set here keep the defaults of PciFunctionProfile.
PciFunctionProfile Fn(uint8_t device, uint8_t function, uint16_t vendor, uint16_t id, uint32_t class_code) {
    PciFunctionProfile f;
    f.at = {0, device, function};
    f.vendor = vendor;
    f.device = id;
    f.class_code = class_code;
    return f;
}

// Stores the same number as register and as port, so one helper serves each gate kind. Callers
// still fill in the PCI address or the index and data ports where the kind needs them.
GateProfile Gate(GateKind kind, uint16_t port_or_reg, uint32_t mask, uint32_t value) {
    GateProfile g;
    g.kind = kind;
    g.reg = port_or_reg;
    g.port = port_or_reg;
    g.mask = mask;
    g.value = value;
    return g;
}

// The member order matters: devices is built from bus and profile, so both must be declared, and
// thus constructed, before it.
struct Rig {
    explicit Rig(Profile p) : profile(std::move(p)), devices(bus, profile) {}
    void Config(uint8_t device, uint8_t function, uint8_t reg, uint32_t value) {
        // Selects a configuration dword, then replaces all 32 bits of it. For device 7, function
        // 0, register 4Ch the address is 80000000h | 3800h | 4Ch = 8000384Ch.
        bus.Out(0xCF8, 0x80000000u | uint32_t(device) << 11 | uint32_t(function) << 8 | reg, 4);
        bus.Out(0xCFC, value, 4);
    }
    Profile profile;
    PortBus bus;
    ChipsetDevices devices;
};

TEST(ChipsetDevices, BridgesBringTheirOwnWriteGates) {
    struct Case {
        const char* what;
        PciFunctionProfile bridge;
        uint8_t reg;
        uint32_t bit;
    };
    const Case cases[] = {
        {"PIIX4", Fn(7, 0, 0x8086, 0x7110, 0x060100), 0x4C, 0x00040000},
        {"PIIX3", Fn(7, 0, 0x8086, 0x7000, 0x060100), 0x4C, 0x00040000},
        {"ICH2", Fn(0x1F, 0, 0x8086, 0x2440, 0x060100), 0x4C, 0x00010000},
        {"ICH6", Fn(0x1F, 0, 0x8086, 0x2640, 0x060100), 0xDC, 0x00000001},
        {"VT8235", Fn(0x11, 0, 0x1106, 0x3177, 0x060100), 0x40, 0x00000010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p;
        p.pci = {c.bridge};
        Rig rig(p);
        EXPECT_EQ(rig.devices.Gates().size(), 1u);
        EXPECT_FALSE(rig.devices.FlashWritesEnabled());
        rig.Config(c.bridge.at.device, 0, c.reg, c.bit);
        EXPECT_TRUE(rig.devices.FlashWritesEnabled());
    }
    Profile none;
    none.pci = {Fn(0, 0, 0x10B9, 0x1541, 0x060000)};
    EXPECT_TRUE(Rig(none).devices.FlashWritesEnabled()) << "an unknown board has no gate";
}

// BIOS_CNTL of the ICH families: with the BIOS lock enable (bit 1) set, a
// write that sets the write enable (bit 0) is undone by the firmware's SMI
// handler; the lock itself cannot be cleared; without it the bit sticks.
TEST(ChipsetDevices, IchBiosLockEnableKeepsTheWriteEnableOff) {
    struct Case {
        const char* what;
        uint16_t device;
        uint8_t reg;     // the doubleword holding BIOS_CNTL
        unsigned shift;  // of BIOS_CNTL within it
    };
    const Case cases[] = {
        {"ICH5", 0x24D0, 0x4C, 16},
        {"ICH6", 0x2640, 0xDC, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p;
        p.pci = {Fn(0x1F, 0, 0x8086, c.device, 0x060100)};
        Rig rig(p);
        PciFunction& lpc = *rig.devices.Function(0x1F, 0);

        rig.Config(0x1F, 0, c.reg, 1u << c.shift);
        EXPECT_TRUE(rig.devices.FlashWritesEnabled()) << "without the lock the write enable sticks";
        rig.Config(0x1F, 0, c.reg, 0);

        rig.Config(0x1F, 0, c.reg, 2u << c.shift);
        rig.Config(0x1F, 0, c.reg, 3u << c.shift);
        EXPECT_EQ(lpc.Get(c.reg), 2u << c.shift) << "the write enable did not stay off";
        EXPECT_FALSE(rig.devices.FlashWritesEnabled());
        rig.Config(0x1F, 0, c.reg, 0);
        EXPECT_EQ(lpc.Get(c.reg), 2u << c.shift) << "the lock was cleared";
    }
}

TEST(ChipsetDevices, EveryProfileGateMustHold) {
    Profile p;
    p.pci = {Fn(7, 0, 0x8086, 0x7110, 0x060100)};
    // Names the same bit as the bridge's own gate, but as a byte register: bit 18 of dword 4Ch is
    // bit 2 of byte 4Eh. The one write to 4Ch below therefore satisfies both.
    GateProfile pci = Gate(GateKind::Pci, 0x4E, 0x04, 0x04);
    pci.at = {0, 7, 0};
    GateProfile index = Gate(GateKind::Index, 0x11, 0x40, 0x40);
    index.index_port = 0xA8;
    index.data_port = 0xA9;
    p.gates = {pci, Gate(GateKind::Port, 0x084D, 0x10, 0x10), index};
    Rig rig(p);
    EXPECT_FALSE(rig.devices.FlashWritesEnabled());
    rig.Config(7, 0, 0x4C, 0x00040000);
    rig.bus.Out(0x084D, 0x10, 1);
    // The PCI and port gates hold by now; the index gate alone keeps writes off.
    EXPECT_FALSE(rig.devices.FlashWritesEnabled());
    rig.bus.Out(0xA8, 0x11, 1);
    rig.bus.Out(0xA9, 0x40, 1);
    EXPECT_TRUE(rig.devices.FlashWritesEnabled());
    // Taking back a single gate is enough to disable writes, so an earlier success is not
    // remembered.
    rig.bus.Out(0x084D, 0x00, 1);
    EXPECT_FALSE(rig.devices.FlashWritesEnabled());
}

TEST(ChipsetDevices, AGateOnSomethingAbsentNeverHolds) {
    Profile p;
    // With mask 0 and value 0 the comparison would succeed on whatever was read, so a false result
    // can come only from the missing device.
    GateProfile pci = Gate(GateKind::Pci, 0x40, 0, 0);
    pci.at = {0, 9, 0};
    p.gates = {pci};
    EXPECT_FALSE(Rig(p).devices.FlashWritesEnabled());
    p.gates = {Gate(GateKind::SuperIo, 0x24, 0, 0)};
    EXPECT_FALSE(Rig(p).devices.FlashWritesEnabled());
}

// XBCS is the upper word of the doubleword at 4Ch: bit 7 (bit 23 here) is
// the extended BIOS enable, bit 9 (bit 25) the PIIX4's 1-Meg extended BIOS
// enable; bit 6 (bit 22) is the lower BIOS enable of E0000h, no top range.
struct PiixDecodeCase {
    const char* name;
    uint16_t isa_device;
    uint32_t reg_4c;
    bool upper_half;  // FFF80000h-FFFDFFFFh
    bool lower_half;  // FFF00000h-FFF7FFFFh
};

TEST(ChipsetDevices, PiixDecodesTheTop128KbUntilTheExtendedBitsAreSet) {
    const PiixDecodeCase cases[] = {
        {"Piix4AtReset", 0x7110, 0x00000000, false, false},
        {"Piix4LowerBiosEnableOnly", 0x7110, 0x00400000, false, false},
        {"Piix4ExtendedBios", 0x7110, 0x00800000, true, false},
        {"Piix4OneMegWithoutExtended", 0x7110, 0x02000000, false, true},
        {"Piix4Both", 0x7110, 0x02C40000, true, true},
        {"Piix3ExtendedBios", 0x7000, 0x00C40000, true, false},
        {"Piix3HasNoOneMegDecode", 0x7000, 0x02C40000, true, false},
    };
    for (const PiixDecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p;
        p.pci = {Fn(7, 0, 0x8086, c.isa_device, 0x060100)};
        Rig rig(p);
        rig.Config(7, 0, 0x4C, c.reg_4c);
        EXPECT_TRUE(rig.devices.Decodes(0xFFFE0000));
        EXPECT_TRUE(rig.devices.Decodes(0xFFFFFFFF));
        EXPECT_EQ(rig.devices.Decodes(0xFFFDFFFF), c.upper_half);
        EXPECT_EQ(rig.devices.Decodes(0xFFF80000), c.upper_half);
        EXPECT_EQ(rig.devices.Decodes(0xFFF7FFFF), c.lower_half);
        EXPECT_EQ(rig.devices.Decodes(0xFFF00000), c.lower_half);
        EXPECT_FALSE(rig.devices.Decodes(0xFFEFFFFF));
    }
    Profile other;
    other.pci = {Fn(0x11, 0, 0x1106, 0x3074, 0x060100)};
    EXPECT_TRUE(Rig(other).devices.Decodes(0xFFC00000));
}

TEST(ChipsetDevices, AliM1489RegistersStayLockedUntilTheKeyIsWritten) {
    Profile p;
    p.pci = {Fn(0, 0, 0x10B9, 0x1489, 0x060000)};
    Rig rig(p);
    auto write = [&](uint8_t reg, uint8_t value) {
        rig.bus.Out(0x22, reg, 1);
        rig.bus.Out(0x23, value, 1);
    };
    auto read = [&](uint8_t reg) {
        rig.bus.Out(0x22, reg, 1);
        return uint8_t(rig.bus.In(0x23, 1));
    };
    write(0x12, 0x11);
    // Register() shows the stored byte behind the lock, while read() goes through the ports. Both
    // are needed to tell a dropped write from a hidden value.
    EXPECT_EQ(rig.devices.Pair(0x22)->Register(0x12), 0x00);
    EXPECT_EQ(read(0x12), 0xFF);
    write(0x03, 0xC5);
    write(0x12, 0x11);
    EXPECT_EQ(read(0x12), 0x11);
    // Locking again hides the contents but does not clear them: the port reads FFh while 11h stays
    // stored.
    write(0x03, 0x00);
    EXPECT_EQ(read(0x12), 0xFF);
    EXPECT_EQ(rig.devices.Pair(0x22)->Register(0x12), 0x11);
}

// A device that was on a port before a movable block covered it.
struct Marker final : dos_runtime::PortDevice {
    uint32_t In(uint16_t, unsigned) override { return 0x42; }
    void Out(uint16_t, uint32_t, unsigned) override {}
};

TEST(ChipsetDevices, AMovedBlockGivesItsOldPortsBack) {
    Profile p;
    p.pci = {Fn(7, 0, 0x8086, 0x7110, 0x060100), Fn(7, 3, 0x8086, 0x7113, 0x068000)};
    Marker marker;
    PortBus bus;
    // The marker has to be on the bus before the chipset is created, because the test checks that
    // the block uncovers an earlier device when it moves away.
    bus.Map(0x6134, 0x6134, marker);
    ChipsetDevices devices(bus, p);
    EXPECT_EQ(bus.In(0x4034, 1), 0xFF) << "GPO at the base the BIOS left";
    EXPECT_EQ(bus.In(0x6134, 1), 0x42);
    // Selects register 40h of device 7, function 3. The value 6101h moves the block to 6100h, so
    // its offset 34h lands on the marker's port 6134h.
    bus.Out(0xCF8, 0x80003B40, 4);
    bus.Out(0xCFC, 0x00006101, 4);
    EXPECT_EQ(bus.In(0x6134, 4), 0xFFFFFFFFu);
    bus.Out(0x6135, 0xFD, 1);
    EXPECT_EQ(devices.PiixPmBlock()->Byte(0x35), 0xFD);
    EXPECT_EQ(bus.In(0x4034, 1), 0xFF);
    // Port CF8h still selects register 40h, so the data write alone moves the block back. Byte 35h
    // keeps its FDh and now shows at 4035h.
    bus.Out(0xCFC, 0x00004001, 4);
    EXPECT_EQ(bus.In(0x6134, 1), 0x42);
    EXPECT_EQ(bus.In(0x4035, 1), 0xFD);
    // The I/O space enable.
    bus.Out(0xCF8, 0x80003B80, 4);
    bus.Out(0xCFC, 0, 4);
    EXPECT_EQ(bus.In(0x4035, 1), 0xFF);
}

TEST(ChipsetDevices, PortLatchesPowerUpProtected) {
    Profile p;
    p.gates = {Gate(GateKind::Port, 0x0370, 0x02, 0x02), Gate(GateKind::Port, 0x6135, 0x02, 0x00)};
    Rig rig(p);
    // Gate bits start opposite to the value that opens them, the others start at 1: mask 02h with
    // value 02h gives FDh, with value 00h gives FFh.
    EXPECT_EQ(rig.devices.Latch(0x0370)->Value(), 0xFD);
    EXPECT_EQ(rig.devices.Latch(0x6135)->Value(), 0xFF);
    EXPECT_FALSE(rig.devices.GateHolds(rig.devices.Gates()[0]));
    EXPECT_FALSE(rig.devices.GateHolds(rig.devices.Gates()[1]));
}

TEST(ChipsetDevices, FirmwareOpensEveryGateAndPutsBackWhatItFound) {
    Profile p;
    p.pci = {Fn(7, 0, 0x8086, 0x7110, 0x060100)};
    p.superio = SuperIoProfile{0x2E, 0x8705};
    GateProfile pci = Gate(GateKind::Pci, 0x4C, 0x00040000, 0x00040000);
    pci.at = {0, 7, 0};
    p.gates = {pci, Gate(GateKind::Port, 0x084D, 0x10, 0x10), Gate(GateKind::SuperIo, 0x24, 0x80, 0x00)};
    Rig rig(p);
    rig.Config(7, 0, 0x4C, 0x00000003);
    rig.devices.SuperIo()->SetGlobalRegister(0x24, 0x81);
    rig.devices.FirmwareOpenGates();
    EXPECT_TRUE(rig.devices.FlashWritesEnabled());
    // The gate's bit 18, and the PIIX4's decode of the whole megabyte
    // (XBCS bits 7 and 9).
    EXPECT_EQ(rig.devices.Pci().Read32({0, 7, 0}, 0x4C), 0x02840003u);
    EXPECT_TRUE(rig.devices.Decodes(0xFFF00000));
    EXPECT_EQ(rig.devices.SuperIo()->GlobalRegister(0x24), 0x01);
    rig.devices.FirmwareCloseGates();
    EXPECT_FALSE(rig.devices.FlashWritesEnabled());
    EXPECT_EQ(rig.devices.Pci().Read32({0, 7, 0}, 0x4C), 0x00000003u);
    EXPECT_FALSE(rig.devices.Decodes(0xFFF00000));
    EXPECT_EQ(rig.devices.SuperIo()->GlobalRegister(0x24), 0x81);
    EXPECT_EQ(rig.devices.Latch(0x084D)->Value(), 0xEF);
}

}  // namespace
}  // namespace romsmith::machine
