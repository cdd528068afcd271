// ALi 486 boards are written through memory below 1 MB: the routes the
// "ALi old method" installs, driven against the emulated bridges' windows.
#include <gtest/gtest.h>

#include "chipset_fixture.h"
#include "flash/flash_bus.h"
#include "flash/flash_routes.h"

namespace romsmith::testing {
namespace {

// Chip offset 0 of the 128 KB the bridges show lies this far into the
// fixture's chip.
constexpr uint32_t kLower = BoardFixture::kChipSize - 0x20000;

struct AliBoard {
    explicit AliBoard(const Profile& p) : b(p), bus(*b.hardware), routes(bus, b.support->Pci()) {
        b.support = std::make_unique<ChipsetSupport>(*b.hardware, b.log, b.console, routes);
    }
    BoardFixture b;
    FlashBus bus;
    FlashRoutes routes;
};

TEST(AliRoutes, M1489WritesThroughSegmentF000InTheSelectedBank) {
    Profile p = BareProfile();
    p.pci = {Host(0x10B9, 0x1489)};
    p.gates = {IndexGate(0x22, 0x23, 0x12, 0x11, 0x11)};
    AliBoard a(p);
    ASSERT_TRUE(a.b.Start());
    // kLower is 0x20000 here, half of the 256 KB chip. Offset 0x0123 lies in the lower 64 KB bank
    // and 0x12345 in the upper one, so reading both through a 64 KB window needs a bank switch.
    a.b.chip.bytes[kLower + 0x0123] = 0x11;
    a.b.chip.bytes[kLower + 0x12345] = 0x22;

    a.b.support->SetFlashWriteAccess(true);
    ASSERT_EQ(a.bus.ChipBase(), PhysAddr(0xFFFF0000));
    EXPECT_EQ(a.bus.ReadByte(ChipOffset(0x0123)), 0x11);
    EXPECT_EQ(a.bus.ReadByte(ChipOffset(0x12345)), 0x22);
    a.bus.WriteByte(ChipOffset(0x12345), 0x5A);
    // Going back to the lower bank after a write to the upper one shows that the bank is chosen
    // per access, not just once.
    a.bus.WriteByte(ChipOffset(0x00123), 0xA5);
    EXPECT_EQ(a.b.chip.bytes[kLower + 0x12345], 0x5A);
    EXPECT_EQ(a.b.chip.bytes[kLower + 0x00123], 0xA5);

    a.b.support->SetFlashWriteAccess(false);
    a.bus.WriteByte(ChipOffset(0x12346), 0x5A);
    EXPECT_EQ(a.b.chip.bytes[kLower + 0x12346], 0xFF) << "the gate is closed again";
}

TEST(AliRoutes, M1451ReadsTheRomThroughTheHooksAndWritesAtE0000) {
    Profile p = BareProfile();
    p.pci = {Host(0x10B9, 0x1451), Isa(0x10B9, 0x1449)};
    p.gates = {PciGate("00:00.0", 0x4C, 0xFF000000, 0)};
    AliBoard a(p);
    ASSERT_TRUE(a.b.Start());
    machine::PciFunction& host = a.b.Function("00:00.0");
    // The nonzero top byte keeps the gate shut and the shadow on. The low half, FF00h, has to
    // survive every later change to this register.
    host.Set(0x4C, 0xC000FF00);
    a.b.chip.bytes[kLower + 0x1FFF0] = 0xEA;

    // Shadowed: segment F000h shows its copy, not the ROM.
    a.b.pc->BiosSegment()[0xFFF0] = 0x90;
    EXPECT_EQ(a.b.pc->Read8(PhysAddr(0xFFFF0)), 0x90);
    a.b.pc->Write8(PhysAddr(0xE0010), 0x12);
    EXPECT_EQ(a.b.chip.bytes[kLower + 0x10], 0xFF) << "written before the method";

    a.b.support->SetFlashWriteAccess(true);
    ASSERT_EQ(a.bus.ChipBase(), PhysAddr(0xE0000));
    // Offset 0x1FFF0 from base E0000h is FFFF0h, the very address that gave the shadow's 0x90
    // above. Getting 0xEA shows that the enter hook uncovered the ROM for the read.
    EXPECT_EQ(a.bus.ReadByte(ChipOffset(0x1FFF0)), 0xEA);
    EXPECT_EQ(host.Get(0x4C), 0x0000FF00u) << "the leave hook puts the shadow back";
    a.bus.WriteByte(ChipOffset(0x10), 0x12);
    EXPECT_EQ(a.b.chip.bytes[kLower + 0x10], 0x12);

    a.b.support->SetFlashWriteAccess(false);
    EXPECT_EQ(host.Get(0x4C), 0xC000FF00u);
}

}  // namespace
}  // namespace romsmith::testing
