/*
 * Calls the XMS driver the way a real-mode program does and checks its answers, its error codes
 * and the memory it hands out. The fixture finds the driver through int 2Fh, keeps the entry point
 * it returns, and sends later requests there as far calls. Handles, locks and the A20 state live
 * in the machine between calls, so the order of calls matters: a block has to be allocated before
 * it is locked, and unlocked before it is freed. The last test covers a machine without the
 * driver.
 */
#include "dos_runtime/xms_driver.h"

#include <gtest/gtest.h>

#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;

// The driver returns its error code in BL when AX is 0.
uint8_t Bl(const CpuRegs& regs) { return uint8_t(regs.ebx); }

class Xms : public ::testing::Test {
protected:
    // Has to run before Call, which needs the machine and the entry point set here. AL = 80h from
    // function 4300h means a driver is installed; 4310h then returns its entry point in ES:BX.
    void Build(const Profile& profile) {
        pc = MakePc(profile);
        CpuRegs regs;
        regs.set_ax(0x4300);
        ASSERT_EQ(pc->Interrupt(0x2F, regs).al(), 0x80);
        regs.set_ax(0x4310);
        regs = pc->Interrupt(0x2F, regs);
        segment = regs.es;
        offset = regs.bx();
    }
    // The function number goes in AH. DX carries the size in KB or the handle, depending on the
    // function; other registers keep their defaults.
    CpuRegs Call(uint8_t function, uint16_t dx = 0) {
        CpuRegs regs;
        regs.set_ax(uint16_t(function << 8));
        regs.set_dx(dx);
        return pc->FarCall(segment, offset, regs);
    }

    std::unique_ptr<EmulatedPc> pc;
    uint16_t segment = 0, offset = 0;
};

// The start-up of the program's extended memory: query, take the largest
// block, lock it, open A20; at the end unlock, free, close A20.
TEST_F(Xms, WholeLargestBlockIsRealExtendedRam) {
    Profile profile = MemoryProfile();
    profile.dos.xms_free_kb = 4096;
    profile.dos.extended_kb = 8192;
    Build(profile);

    CpuRegs query = Call(0x08);
    EXPECT_EQ(query.ax(), 4096);
    // AX is the largest free block and DX the total, equal here because nothing has split the
    // memory yet.
    EXPECT_EQ(query.dx(), 4096);
    CpuRegs alloc = Call(0x09, query.ax());
    ASSERT_EQ(alloc.ax(), 1);
    const uint16_t handle = alloc.dx();
    CpuRegs lock = Call(0x0C, handle);
    ASSERT_EQ(lock.ax(), 1);
    // A lock returns the physical address in DX:BX. 110000h is 1 MB plus 64 KB, just past the high
    // memory area.
    const uint32_t base = uint32_t(lock.dx()) << 16 | lock.bx();
    EXPECT_EQ(base, 0x110000u);
    EXPECT_EQ(Call(0x08).ax(), 0) << "nothing left";
    EXPECT_EQ(Bl(Call(0x08)), 0xA0);

    EXPECT_FALSE(pc->A20Enabled());
    EXPECT_EQ(Call(0x03).ax(), 1);
    // Address bit 20 is set in the block's base, so A20 has to be open before the accesses below;
    // otherwise 110000h would wrap to 10000h.
    EXPECT_TRUE(pc->A20Enabled());

    pc->LoadFlatDataSegment(true);
    // 4096 KB is 400000h bytes, so the last byte lies at 50FFFFh. Testing both ends shows that the
    // full size is backed by RAM.
    const uint32_t last = base + 4096 * 1024 - 1;
    pc->Write8(PhysAddr(base), 0x5A);
    pc->Write8(PhysAddr(last), 0xA5);
    EXPECT_EQ(pc->Read8(PhysAddr(base)), 0x5A);
    EXPECT_EQ(pc->Read8(PhysAddr(last)), 0xA5);

    EXPECT_EQ(Bl(Call(0x0A, handle)), 0xAB) << "a locked block cannot be freed";
    EXPECT_EQ(Call(0x0D, handle).ax(), 1);
    EXPECT_EQ(Call(0x0A, handle).ax(), 1);
    EXPECT_EQ(Call(0x04).ax(), 1);
    EXPECT_FALSE(pc->A20Enabled());
    EXPECT_EQ(Call(0x08).ax(), 4096);
}

TEST_F(Xms, FailuresCarryTheDriversErrorCodes) {
    Profile profile = MemoryProfile();
    profile.dos.xms_free_kb = 1024;
    Build(profile);

    struct Case {
        uint8_t function;
        uint16_t dx;
        uint8_t bl;
    };
    // In order: more memory than is free, an unknown handle for lock, unlock and free, a high
    // memory area that is in use, no upper memory blocks, and a function the driver does not have.
    for (const Case& c : {Case{0x09, 2048, 0xA0}, Case{0x0C, 0x77, 0xA2}, Case{0x0D, 0x77, 0xA2},
                          Case{0x0A, 0x77, 0xA2}, Case{0x01, 0, 0x91}, Case{0x10, 0, 0xB1}, Case{0x42, 0, 0x80}}) {
        const CpuRegs r = Call(c.function, c.dx);
        EXPECT_EQ(r.ax(), 0) << int(c.function);
        EXPECT_EQ(Bl(r), c.bl) << int(c.function);
    }
    const uint16_t handle = Call(0x09, 16).dx();
    EXPECT_EQ(Bl(Call(0x0D, handle)), 0xAA) << "unlocking a block that is not locked";
    // The 16 KB block above already took one handle, so 31 more make 32. Together they use 47 KB
    // of 1024, which means the next call fails for lack of handles and not of memory.
    for (int i = 1; i < 32; ++i) ASSERT_EQ(Call(0x09, 1).ax(), 1);
    EXPECT_EQ(Bl(Call(0x09, 1)), 0xA1) << "all 32 handles used";
}

TEST_F(Xms, NoFreeMemoryReportsZero) {
    Profile profile = MemoryProfile();
    profile.dos.xms_free_kb = 0;
    Build(profile);
    const CpuRegs query = Call(0x08);
    EXPECT_EQ(query.ax(), 0);
    EXPECT_EQ(Bl(query), 0xA0);
    EXPECT_EQ(Call(0x03).ax(), 1) << "A20 still opens";
}

TEST_F(Xms, StuckA20CannotBeEnabled) {
    Profile profile = MemoryProfile();
    profile.dos.a20 = dos_runtime::A20State::Stuck;
    Build(profile);
    const CpuRegs enable = Call(0x03);
    EXPECT_EQ(enable.ax(), 0);
    EXPECT_EQ(Bl(enable), 0x82);
    EXPECT_FALSE(pc->A20Enabled());
}

TEST_F(Xms, LargestBlockIsCappedAt64MbForTheSixteenBitCall) {
    Build(MemoryProfile());  // 65 536 KB free
    // Function 08h reports KB in 16 bits, so 65536 has to stop at 65535 instead of wrapping to 0.
    // Function 88h returns the size in EAX and can give the full figure.
    EXPECT_EQ(Call(0x08).ax(), 0xFFFF);
    CpuRegs regs;
    regs.set_ax(0x8800);
    EXPECT_EQ(pc->FarCall(segment, offset, regs).eax, 65536u);
}

TEST_F(Xms, MoveCopiesBetweenConventionalMemoryAndABlock) {
    Build(MemoryProfile());
    const uint16_t handle = Call(0x09, 64).dx();
    for (uint32_t i = 0; i < 16; ++i) pc->Write8(PhysAddr(0x8000 + i), uint8_t(i + 1));
    // Move structure at 0700:0000: length, source handle 0 at 0800:0000,
    // destination the block at offset 10h.
    const uint8_t table[16] = {16, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x08, uint8_t(handle), 0, 0x10, 0, 0, 0};
    pc->WriteBlock(PhysAddr(0x7000), table);
    CpuRegs regs;
    regs.set_ax(0x0B00);
    // The driver takes the address of the move structure in DS:SI, which Call does not set, so
    // this call is made by hand.
    regs.ds = 0x0700;
    regs.esi = 0;
    EXPECT_EQ(pc->FarCall(segment, offset, regs).ax(), 1);
    const CpuRegs lock = Call(0x0C, handle);
    const uint32_t base = uint32_t(lock.dx()) << 16 | lock.bx();
    // This check has to come before function 03h below, which opens A20 for the test's own reads.
    EXPECT_FALSE(pc->A20Enabled()) << "the driver restores A20 after the move";
    ASSERT_EQ(Call(0x03).ax(), 1);
    pc->LoadFlatDataSegment(true);
    EXPECT_EQ(pc->Read8(PhysAddr(base + 0x10)), 1);
    // The 16 bytes hold 1 to 16 and land at offsets 10h to 1Fh, so the two reads check the first
    // and last byte copied.
    EXPECT_EQ(pc->Read8(PhysAddr(base + 0x1F)), 16);
}

TEST(XmsAbsent, NoDriverAnswersTheInstallationCheck) {
    Profile profile = MemoryProfile();
    profile.dos.xms = false;
    auto pc = MakePc(profile);
    CpuRegs regs;
    regs.set_ax(0x4300);
    EXPECT_EQ(pc->Interrupt(0x2F, regs).al(), 0x00);
    regs.set_ax(0x0800);
    // The entry address is taken from the driver's constants because no installation call supplies
    // one here.
    pc->FarCall(dos_runtime::XmsDriver::kEntrySegment, dos_runtime::XmsDriver::kEntryOffset, regs);
    EXPECT_EQ(pc->Faults().count, 1u) << "a far call into nothing";
}

}  // namespace
}  // namespace romsmith::machine
