/*
 * Checks PCI configuration access through the address port CF8h and the data ports from CFCh. A
 * test selects a function and register first, and the data cycles that follow act on that
 * selection until it changes. The fixture keeps plain pointers to functions the bus owns, so
 * results can be checked without going through the ports.
 */
#include "machine/pci_bus.h"

#include <gtest/gtest.h>

#include <memory>

namespace romsmith::machine {
namespace {

struct Bus {
    Bus() {
        host = &bus.Add({0, 0, 0}, std::make_unique<PciFunction>(0x8086, 0x7190, 0x03, 0x060000));
        isa = &bus.Add({0, 7, 0}, std::make_unique<PciFunction>(0x8086, 0x7110, 0x02, 0x060100));
        ide = &bus.Add({0, 7, 1}, std::make_unique<PciFunction>(0x8086, 0x7111, 0x01, 0x010180));
        card = &bus.Add({1, 0, 0}, std::make_unique<PciFunction>(0x10EC, 0x8139, 0x10, 0x020000));
        // This comes after the last Add, once both functions of device 7 are present.
        bus.MarkMultiFunctionDevices();
    }
    void Select(uint8_t b, uint8_t d, uint8_t f, uint8_t reg) {
        // Bit 31 enables the access. Device 7, register 4Ch gives 80000000h + 3800h + 4Ch =
        // 8000384Ch.
        bus.Out(0xCF8, 0x80000000u | uint32_t(b) << 16 | uint32_t(d) << 11 | uint32_t(f) << 8 | reg, 4);
    }
    PciBus bus;
    PciFunction *host, *isa, *ide, *card;
};

TEST(PciBus, AnswersConfigurationCyclesOfEveryWidth) {
    Bus b;
    b.Select(0, 0, 0, 0x00);
    EXPECT_EQ(b.bus.In(0xCFC, 4), 0x71908086u);
    // Registers are little-endian, so the port two bytes up returns the upper half, the device ID.
    EXPECT_EQ(b.bus.In(0xCFE, 2), 0x7190u);
    EXPECT_EQ(b.bus.In(0xCFD, 1), 0x80u);
    b.Select(0, 0, 0, 0x08);
    EXPECT_EQ(b.bus.In(0xCFC, 4), 0x06000003u);
    b.Select(1, 0, 0, 0x00);
    EXPECT_EQ(b.bus.In(0xCFC, 4), 0x813910ECu);
}

TEST(PciBus, AbsentFunctionsAndADisabledAddressReadAllOnes) {
    Bus b;
    b.Select(0, 3, 0, 0x00);
    EXPECT_EQ(b.bus.In(0xCFC, 4), 0xFFFFFFFFu);
    b.bus.Out(0xCF8, 0x00000000, 4);
    EXPECT_EQ(b.bus.In(0xCFC, 4), 0xFFFFFFFFu);
    b.bus.Out(0xCFC, 0, 4);
    EXPECT_EQ(b.host->Get(0x00), 0x71908086u);
}

TEST(PciBus, OnlyDoublewordAccessesReachTheAddressLatch) {
    Bus b;
    b.Select(0, 7, 0, 0x4C);
    b.bus.Out(0xCF8, 0x12, 1);
    b.bus.Out(0xCFB, 0x01, 1);
    EXPECT_EQ(b.bus.AddressLatch(), 0x8000384Cu);
    // The byte written to CFBh lands in a separate register and leaves the latch as it was.
    EXPECT_EQ(b.bus.MechanismRegister(), 0x01);
    EXPECT_EQ(b.bus.In(0xCF8, 4), 0x8000384Cu);
}

TEST(PciBus, WritesKeepOnlyTheWritableBits) {
    Bus b;
    b.Select(0, 7, 0, 0x00);
    b.bus.Out(0xCFC, 0x12345678, 4);
    EXPECT_EQ(b.isa->Get(0x00), 0x71108086u) << "ids are read-only";
    b.Select(0, 7, 0, 0x08);
    b.bus.Out(0xCFC, 0, 4);
    EXPECT_EQ(b.isa->Get(0x08), 0x06010002u) << "class and revision are read-only";
    b.Select(0, 7, 0, 0x4C);
    b.bus.Out(0xCFE, 0x0247, 2);
    // CFEh is two bytes into the register, so 0247h fills bits 16 to 31.
    EXPECT_EQ(b.isa->Get(0x4C), 0x02470000u);
    b.bus.Out(0xCFC, 0xAABBCCDD, 4);
    EXPECT_EQ(b.isa->Get(0x4C), 0xAABBCCDDu);
    b.isa->SetWritable(0x4C, 0x4C, 0x0F);
    b.bus.Out(0xCFC, 0x00000000, 1);
    // Only the low four bits of DDh may change, so writing 00h gives D0h.
    EXPECT_EQ(b.isa->Get(0x4C), 0xAABBCCD0u);
}

TEST(PciBus, MarksDevicesWithSeveralFunctions) {
    Bus b;
    EXPECT_EQ(b.isa->Get(0x0E, 1) & 0x80, 0x80);
    EXPECT_EQ(b.ide->Get(0x0E, 1) & 0x80, 0x80);
    EXPECT_EQ(b.host->Get(0x0E, 1) & 0x80, 0x00);
}

TEST(PciBus, TellsListenersOfWrites) {
    Bus b;
    int writes = 0;
    b.isa->OnWrite([&] { ++writes; });
    b.Select(0, 7, 0, 0x40);
    b.bus.Out(0xCFC, 1, 4);
    (void)b.bus.In(0xCFC, 4);
    EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace romsmith::machine
