#include "machine/gated_flash.h"

#include <gtest/gtest.h>

#include <vector>

#include "dos_runtime/address_space.h"
#include "machine/port_bus.h"

namespace romsmith::machine {
namespace {

constexpr uint32_t kChipSize = 0x100000;       // FFF00000h-FFFFFFFFh
constexpr uint32_t kLowOffset = 0x00000;       // FFF00000h: decoded by bit 25 of 4Ch
constexpr uint32_t kMiddleOffset = 0x80000;    // FFF80000h: by bit 23
constexpr uint32_t kTopOffset = 0xFFFF0;       // the top 128 KB: always decoded
constexpr uint32_t kWriteEnable = 0x00040000;  // 4Eh bit 2: the PIIX BIOS write enable
constexpr uint32_t kDecodeFff8 = 0x00800000;   // XBCS bit 7, the extended BIOS enable
constexpr uint32_t kDecodeFff0 = 0x02000000;   // XBCS bit 9, the PIIX4's 1-Meg extended BIOS enable

// A chip that keeps every write cycle it is given.
class RecordingChip final : public dos_runtime::MemoryDevice {
public:
    uint8_t Read(uint32_t) override { return 0; }
    void Write(uint32_t offset, uint8_t value) override { writes.push_back({offset, value}); }
    bool Got(uint32_t offset, uint8_t value) const {
        for (const auto& w : writes)
            if (w.first == offset && w.second == value) return true;
        return false;
    }
    std::vector<std::pair<uint32_t, uint8_t>> writes;
};

PciFunctionProfile Piix4Isa() {
    PciFunctionProfile f;
    f.at = {0, 7, 0};
    f.vendor = 0x8086;
    f.device = 0x7110;
    f.class_code = 0x060100;
    return f;
}

GateProfile Gate(GateKind kind, uint32_t mask, uint32_t value) {
    GateProfile g;
    g.kind = kind;
    g.mask = mask;
    g.value = value;
    return g;
}

// How a cycle reaches the window: called directly, or through an address
// space, which hands the writes to the chip itself while the window lets
// them all through.
enum class Via { Window, AddressSpace };

struct Rig {
    explicit Rig(Profile p, Via v = Via::Window)
        : via(v), profile(std::move(p)), devices(bus, profile), window(chip, kChipSize, devices) {
        space.MapDevice(window.Base(), kChipSize, window);
    }
    void Config(uint8_t device, uint8_t reg, uint32_t value) {
        bus.Out(0xCF8, 0x80000000u | uint32_t(device) << 11 | reg, 4);
        bus.Out(0xCFC, value, 4);
    }
    void Write(uint32_t offset, uint8_t value) {
        if (via == Via::Window) return window.Write(offset, value);
        space.Write8(window.Base() + offset, value);
    }
    Via via;
    dos_runtime::AddressSpace space;  // outlives the bus, which may hold its offer
    Profile profile;
    PortBus bus;
    ChipsetDevices devices;
    RecordingChip chip;
    GatedFlash window;
};

// The window's answer for a write must follow every change of the bridges'
// registers, however the change is made, from one cycle to the next.
TEST(GatedFlash, AWriteFollowsTheBridgesFromOneCycleToTheNext) {
    enum class How { Cycle, Model };
    struct Case {
        const char* what;
        uint32_t before;  // register 4Ch
        How how;
        uint32_t after;
        bool low, middle, top;  // whether a write reaches there after the change
    };
    const Case cases[] = {
        {"gate closed by a configuration cycle", kWriteEnable | kDecodeFff0 | kDecodeFff8, How::Cycle,
         kDecodeFff0 | kDecodeFff8, false, false, false},
        {"gate closed by the bridge's model", kWriteEnable | kDecodeFff0 | kDecodeFff8, How::Model,
         kDecodeFff0 | kDecodeFff8, false, false, false},
        {"gate opened", kDecodeFff0 | kDecodeFff8, How::Cycle, kWriteEnable | kDecodeFff0 | kDecodeFff8, true, true,
         true},
        {"decode of FFF00000h taken away", kWriteEnable | kDecodeFff0 | kDecodeFff8, How::Cycle,
         kWriteEnable | kDecodeFff8, false, true, true},
        {"decode of FFF80000h given", kWriteEnable, How::Model, kWriteEnable | kDecodeFff8, false, true, true},
        {"unrelated register written", kWriteEnable, How::Cycle, kWriteEnable, false, false, true},
    };
    for (const Case& c : cases) {
        for (Via via : {Via::Window, Via::AddressSpace}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(via == Via::Window ? "cycles to the window" : "cycles through an address space");
            Profile p;
            p.pci = {Piix4Isa()};
            Rig rig(p, via);
            rig.Config(7, 0x4C, c.before);
            for (int i = 0; i < 3; ++i) {
                for (uint32_t offset : {kLowOffset, kMiddleOffset, kTopOffset}) rig.Write(offset, 0x11);
            }
            EXPECT_EQ(rig.chip.Got(kTopOffset, 0x11), (c.before & kWriteEnable) != 0);
            if (c.how == How::Cycle) {
                if (c.before == c.after)
                    rig.Config(7, 0x50, 0x12345678);
                else
                    rig.Config(7, 0x4C, c.after);
            } else {
                rig.devices.Function(7, 0)->Set(0x4C, c.after);
            }
            for (uint32_t offset : {kLowOffset, kMiddleOffset, kTopOffset}) rig.Write(offset, 0x22);
            EXPECT_EQ(rig.chip.Got(kLowOffset, 0x22), c.low);
            EXPECT_EQ(rig.chip.Got(kMiddleOffset, 0x22), c.middle);
            EXPECT_EQ(rig.chip.Got(kTopOffset, 0x22), c.top);
            // The top 128 KB is always decoded.
            auto reaches = [](uint32_t reg, uint32_t decode) {
                return (reg & kWriteEnable) && (reg & decode) == decode;
            };
            const uint64_t before_dropped = uint64_t(!reaches(c.before, kDecodeFff0)) +
                                            uint64_t(!reaches(c.before, kDecodeFff8)) + uint64_t(!reaches(c.before, 0));
            const uint64_t after_dropped = uint64_t(!c.low) + uint64_t(!c.middle) + uint64_t(!c.top);
            EXPECT_EQ(rig.window.DroppedWrites(), 3 * before_dropped + after_dropped)
                << "every write that does not reach the chip is counted";
        }
    }
}

TEST(GatedFlash, AGateOnAFunctionAddedLaterHoldsFromItsArrival) {
    Profile p;
    GateProfile gate = Gate(GateKind::Pci, 0x01, 0x00);
    gate.at = {0, 9, 0};
    gate.reg = 0x40;
    p.gates = {gate};
    Rig rig(p);
    rig.window.Write(kTopOffset, 0x11);
    EXPECT_FALSE(rig.chip.Got(kTopOffset, 0x11)) << "a gate on an absent function never holds";
    rig.devices.Pci().Add({0, 9, 0}, std::make_unique<PciFunction>(0x1234, 0x5678, 0, 0x068000));
    rig.window.Write(kTopOffset, 0x22);
    EXPECT_TRUE(rig.chip.Got(kTopOffset, 0x22));
}

// A gate on a port is not a PCI register: every cycle asks it.
TEST(GatedFlash, APortGateIsAskedOnEveryCycle) {
    for (Via via : {Via::Window, Via::AddressSpace}) {
        SCOPED_TRACE(via == Via::Window ? "cycles to the window" : "cycles through an address space");
        Profile p;
        GateProfile gate = Gate(GateKind::Port, 0x10, 0x10);
        gate.port = 0x084D;
        p.gates = {gate};
        Rig rig(p, via);
        rig.Write(kTopOffset, 0x11);
        rig.bus.Out(0x084D, 0x10, 1);
        rig.Write(kTopOffset, 0x22);
        rig.Write(kTopOffset, 0x22);
        rig.bus.Out(0x084D, 0x00, 1);
        rig.Write(kTopOffset, 0x33);
        EXPECT_FALSE(rig.chip.Got(kTopOffset, 0x11));
        EXPECT_TRUE(rig.chip.Got(kTopOffset, 0x22));
        EXPECT_FALSE(rig.chip.Got(kTopOffset, 0x33));
        EXPECT_EQ(rig.window.DroppedWrites(), 2u);
    }
}

// A chip reading its array, which may offer its cells as host memory.
class OfferingChip final : public dos_runtime::MemoryDevice {
public:
    explicit OfferingChip(bool offers) : cells(kChipSize, 0x5A), offers_cells(offers) {}
    uint8_t Read(uint32_t offset) override { return cells.at(offset); }
    void Write(uint32_t, uint8_t) override {}
    const uint8_t* OfferDirectReads(uint32_t offset, uint32_t, dos_runtime::OfferHolder&) override {
        return offers_cells ? cells.data() + offset : nullptr;
    }
    std::vector<uint8_t> cells;
    bool offers_cells;
};

// Through the window, the chip's bytes are read straight from its cells, or
// by calling the chip without the window, only while the bridges decode
// them: every change of the decode shows in the next read.
TEST(GatedFlash, ReadsFollowTheDecodeFromOneCycleToTheNext) {
    enum class How { Cycle, Model };
    struct Case {
        const char* what;
        How how;
        uint32_t after;  // register 4Ch
        uint8_t low;     // what a read of FFF00000h returns after the change
    };
    const Case cases[] = {
        {"decode of FFF00000h taken away by a configuration cycle", How::Cycle, kDecodeFff8, 0xFF},
        {"decode of FFF00000h taken away by the bridge's model", How::Model, kDecodeFff8, 0xFF},
        {"decode kept, the write enable set", How::Cycle, kDecodeFff0 | kDecodeFff8 | kWriteEnable, 0x5A},
    };
    for (const Case& c : cases) {
        for (bool offers_cells : {true, false}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(offers_cells ? "the chip offers its cells" : "the chip is called");
            Profile p;
            p.pci = {Piix4Isa()};
            dos_runtime::AddressSpace space;  // outlives the bus, which may hold its offer
            PortBus bus;
            ChipsetDevices devices(bus, p);
            OfferingChip chip(offers_cells);
            GatedFlash window(chip, kChipSize, devices);
            space.MapDevice(window.Base(), kChipSize, window);
            devices.Function(7, 0)->Set(0x4C, kDecodeFff0 | kDecodeFff8);
            EXPECT_EQ(space.Read8(window.Base() + kLowOffset), 0x5A);
            EXPECT_EQ(space.Read8(window.Base() + kLowOffset), 0x5A);
            if (c.how == How::Cycle) {
                bus.Out(0xCF8, 0x80000000u | 7u << 11 | 0x4C, 4);
                bus.Out(0xCFC, c.after, 4);
            } else {
                devices.Function(7, 0)->Set(0x4C, c.after);
            }
            EXPECT_EQ(space.Read8(window.Base() + kLowOffset), c.low);
            EXPECT_EQ(space.Read8(window.Base() + kTopOffset), 0x5A);
        }
    }
}

}  // namespace
}  // namespace romsmith::machine
