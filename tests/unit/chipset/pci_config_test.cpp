#include "chipset/pci_config.h"

#include <gtest/gtest.h>

#include <sstream>

#include "chipset_fixture.h"

namespace romsmith::testing {
namespace {

// The search goes on one character after each hit, so overlapping hits would count too.
size_t Count(const std::string& trace, const std::string& what) {
    size_t n = 0;
    for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1)) ++n;
    return n;
}

TEST(PciConfigAddress, MasksDeviceFunctionAndRegister) {
    // The enable bit 80000000h, device 7 << 11 = 3800h, function 1 << 8 = 100h and register 4Eh
    // cut to 4Ch add up to 8000394Ch.
    EXPECT_EQ(PciConfig::ConfigAddress(0, 7, 1, 0x4E), 0x8000394Cu);
    // Device 21h keeps five bits and function 9 keeps three, so both become 1: 800h + 100h.
    EXPECT_EQ(PciConfig::ConfigAddress(0, 0x21, 9, 0x00), 0x80000900u);
    EXPECT_EQ(PciConfig::ConfigAddress(0xFF, 0x1F, 7, 0xFF), 0x80FFFFFCu);
}

TEST(PciConfig, TransfersGoThroughTheAddressAndDataPorts) {
    Profile p = BareProfile();
    p.pci = {Host(0x8086, 0x7190, 0x03), Isa(0x8086, 0x7110), Fn("00:07.1", 0x8086, 0x7111, 0x01, 0x010180)};
    BoardFixture b(p);
    PciConfig pci(*b.hardware);

    // Set in the model directly, so the read does not depend on PciWrite32. Reading register 4Eh
    // returns the whole doubleword at 4Ch, not shifted.
    b.Function("00:07.1").Set(0x4C, 0xA5A55A5A);
    EXPECT_EQ(pci.PciRead32(0, 7, 1, 0x4E), 0xA5A55A5Au);
    EXPECT_EQ(b.Devices().Pci().AddressLatch(), 0x8000394Cu);
    (void)pci.PciRead32(0, 0x21, 9, 0);
    EXPECT_EQ(b.Devices().Pci().AddressLatch(), 0x80000900u);

    EXPECT_EQ(pci.PciRead32(0, 0, 0, 0x00), 0x71908086u);
    // The class code 060000h fills the upper three bytes, the revision 03h the lowest.
    EXPECT_EQ(pci.PciRead32(0, 0, 0, 0x08), 0x06000003u);
    pci.PciWrite32(0, 7, 0, 0x4C, 0x12345678);
    EXPECT_EQ(b.Function("00:07.0").Get(0x4C), 0x12345678u);
    EXPECT_EQ(pci.Read(DevFn::Of(7, 0), 0x4C), 0x12345678u);
    // Identification registers are read-only.
    pci.PciWrite32(0, 0, 0, 0x00, 0);
    EXPECT_EQ(pci.PciRead32(0, 0, 0, 0x00), 0x71908086u);
}

TEST(PciConfig, AnAbsentFunctionReadsAllOnesAndIgnoresWrites) {
    Profile p = BareProfile();
    p.pci = {Host(0x8086, 0x7190)};
    BoardFixture b(p);
    PciConfig pci(*b.hardware);
    pci.PciWrite32(0, 3, 0, 0x40, 0);
    // Shows all ones rather than the 0 just written, so the write was lost.
    EXPECT_EQ(pci.PciRead32(0, 3, 0, 0x40), 0xFFFFFFFFu);
    EXPECT_EQ(pci.PciRead32(1, 0, 0, 0x00), 0xFFFFFFFFu);
}

TEST(PciConfig, ClassSearchWithoutHostBridgeProbesEverySlotOnce) {
    Profile p = BareProfile();
    BoardFixture b(p);
    std::ostringstream trace;
    b.pc->SetTrace(&trace);
    PciConfig pci(*b.hardware);
    EXPECT_TRUE(pci.PciFindByClass(0x060000).IsNone());
    // The machine holds a pointer to the stream, which is destroyed before the fixture, so it is
    // taken away first.
    b.pc->SetTrace(nullptr);
    // 32 devices of 8 functions make 256 slots, with one address write and one data read for each.
    EXPECT_EQ(Count(trace.str(), "OUT32 0CF8"), 256u);
    EXPECT_EQ(Count(trace.str(), "IN32 0CFC"), 256u);
}

TEST(PciConfig, ClassSearchFindsTheFirstMatchInDevFnOrder) {
    Profile p = BareProfile();
    p.pci = {Fn("00:12.0", 0x1106, 0x0686, 0x40, 0x060100), Fn("00:07.0", 0x8086, 0x7110, 0x02, 0x060100),
             Fn("00:07.3", 0x8086, 0x7113, 0x02, 0x068000), Host(0x8086, 0x7190)};
    BoardFixture b(p);
    PciConfig pci(*b.hardware);
    EXPECT_EQ(pci.PciFindByClass(0x060000), DevFn::Of(0, 0));
    // 12.0 has this class as well and is listed first in the profile; the lower slot wins.
    EXPECT_EQ(pci.PciFindByClass(0x060100), DevFn::Of(7, 0));
    EXPECT_EQ(pci.PciFindByClass(0x068000), DevFn::Of(7, 3));
    EXPECT_TRUE(pci.PciFindByClass(0x030000).IsNone());
    EXPECT_EQ(pci.PciFindById(0x1106, 0x0686), DevFn::Of(0x12, 0));
    EXPECT_TRUE(pci.PciFindById(0x10B9, 0x7101).IsNone());
}

TEST(PciConfig, AMatchAtDevice31Function7IsReportedAsNone) {
    Profile p = BareProfile();
    p.pci = {Fn("00:1f.7", 0x8086, 0x7190, 0x00, 0x060000)};
    BoardFixture b(p);
    PciConfig pci(*b.hardware);
    // In the usual packing, device 31 function 7 is 1Fh * 8 + 7 = FFh. A match there cannot be
    // told from no match.
    EXPECT_TRUE(pci.PciFindByClass(0x060000).IsNone());
}

TEST(PciConfig, SelectMechanismSetsBitZeroOfPortCfb) {
    Profile p = BareProfile();
    p.pci = {Host(0x8086, 0x7190)};
    BoardFixture b(p);
    PciConfig pci(*b.hardware);
    // The bit must start clear, or the check after the call would prove nothing.
    ASSERT_EQ(b.Devices().Pci().MechanismRegister(), 0x00);
    pci.PciSelectMechanism1();
    EXPECT_EQ(b.Devices().Pci().MechanismRegister(), 0x01);
}

TEST(PciConfig, SelectMechanismLeavesAFloatingPortAlone) {
    // A PC without the chipset devices: nothing answers port CFBh.
    auto created = machine::EmulatedPc::Create(BareProfile());
    ASSERT_TRUE(created.ok());
    std::ostringstream trace;
    (*created)->SetTrace(&trace);
    HardwareAccess hardware(**created);
    PciConfig(hardware).PciSelectMechanism1();
    (*created)->SetTrace(nullptr);
    EXPECT_EQ(trace.str(), "IN8 0CFB FF\n");
}

}  // namespace
}  // namespace romsmith::testing
