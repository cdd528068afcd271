/*
 * Runs software interrupts against an emulated PC and checks the registers, memory and host-side
 * state they leave behind. A test builds a fresh machine, with an adjusted profile where an answer
 * depends on it, loads a function number into AX and compares the returned registers with the DOS
 * or BIOS convention. The memory tests rely on call order, since a block's place and the room left
 * follow from the allocations made before it in the same machine.
 */
#include "dos_runtime/dos_services.h"

#include <gtest/gtest.h>

#include "support/machine_test_support.h"

namespace romsmith::machine {
namespace {

using testing::MakePc;
using testing::MemoryProfile;

CpuRegs Ax(uint16_t ax) {
    CpuRegs regs;
    regs.set_ax(ax);
    return regs;
}

// Int 21h function 48h takes the size in BX, in paragraphs of 16 bytes. A refused call sets carry
// and returns the largest free block in BX, so the tests ask for FFFFh paragraphs, more than
// conventional memory can hold, when they want to query without allocating.
CpuRegs Allocate(EmulatedPc& pc, uint16_t paragraphs) {
    CpuRegs regs = Ax(0x4800);
    regs.set_bx(paragraphs);
    return pc.Interrupt(0x21, regs);
}

TEST(DosMemory, QueryShowsTheFreeConventionalMemoryAndAllocationsFollowIt) {
    Profile profile = MemoryProfile();
    profile.dos.conventional_free_kb = 560;
    auto pc = MakePc(profile);

    const CpuRegs query = Allocate(*pc, 0xFFFF);
    EXPECT_TRUE(query.carry);
    EXPECT_EQ(query.ax(), 8) << "insufficient memory";
    // One KB is 64 paragraphs, so 560 KB gives 35840, or 8C00h.
    EXPECT_EQ(query.bx(), 560 * 64);

    const CpuRegs first = Allocate(*pc, 0x800);  // 32 KB
    ASSERT_FALSE(first.carry);
    // A000h is the segment at 640 KB, so the first block starts at A000h - 8C00h = 1400h.
    EXPECT_EQ(first.ax(), 0xA000 - 560 * 64) << "the block ends where 640 KB ends";
    const CpuRegs second = Allocate(*pc, 0x100);
    ASSERT_FALSE(second.carry);
    EXPECT_EQ(second.ax(), first.ax() + 0x800 + 1) << "after the first block and its MCB";
    // Two allocations cost their own sizes plus one paragraph of MCB apiece: 35840 - 2048 - 256 -
    // 2 = 33534 paragraphs are left.
    EXPECT_EQ(Allocate(*pc, 0xFFFF).bx(), 560 * 64 - 0x800 - 0x100 - 2);

    const uint16_t rest = Allocate(*pc, 0xFFFF).bx();
    EXPECT_FALSE(Allocate(*pc, rest).carry) << "the largest block can be taken";
    EXPECT_TRUE(Allocate(*pc, 1).carry);
    // Memory written through an allocated segment is plain RAM.
    pc->Write8(RealModeAddress(first.ax(), 0x7FFF), 0x42);
    // 800h paragraphs are 8000h bytes, so offset 7FFFh is the last byte of the first block.
    EXPECT_EQ(pc->Read8(RealModeAddress(first.ax(), 0x7FFF)), 0x42);
}

TEST(DosMemory, FreeingTheLastBlockReturnsItsRoom) {
    auto pc = MakePc();
    const uint16_t before = Allocate(*pc, 0xFFFF).bx();
    const uint16_t segment = Allocate(*pc, 0x1000).ax();
    CpuRegs free = Ax(0x4900);
    // Function 49h takes the segment of the block in ES, the same value that the allocation
    // returned in AX.
    free.es = segment;
    EXPECT_FALSE(pc->Interrupt(0x21, free).carry);
    EXPECT_EQ(Allocate(*pc, 0xFFFF).bx(), before);
    // The block is gone by now, so freeing it a second time must fail with DOS error 9, invalid
    // memory block address.
    const CpuRegs again = pc->Interrupt(0x21, free);
    EXPECT_TRUE(again.carry);
    EXPECT_EQ(again.ax(), 9);
}

TEST(DosTime, TimeAndDateComeFromTheLocalClock) {
    auto pc = MakePc();
    // A fixed clock makes the packed results exact: CH and CL are hour 9 and minute 5, DH and DL
    // second 3 and hundredth 7. The date call returns the year in CX, month 3 and day 7 in DX, and
    // weekday 4, Thursday when Sunday is 0.
    pc->SetLocalTimeSource([] { return dos_runtime::LocalTime{2024, 3, 7, 4, 9, 5, 3, 7}; });
    const CpuRegs time = pc->Interrupt(0x21, Ax(0x2C00));
    EXPECT_EQ(time.cx(), 0x0905);
    EXPECT_EQ(time.dx(), 0x0307);
    const CpuRegs date = pc->Interrupt(0x21, Ax(0x2A00));
    EXPECT_EQ(date.cx(), 2024);
    EXPECT_EQ(date.dx(), 0x0307);
    EXPECT_EQ(date.al(), 4);
}

TEST(DosTime, HostClockGivesAPlausibleTime) {
    auto pc = MakePc();
    const CpuRegs time = pc->Interrupt(0x21, Ax(0x2C00));
    EXPECT_LT(time.cx() >> 8, 24);
    EXPECT_LT(time.cx() & 0xFF, 60);
    // The bound admits second 60, which a host clock can report for a leap second.
    EXPECT_LT(time.dx() >> 8, 61);
    EXPECT_LT(time.dx() & 0xFF, 100);
}

TEST(Multiplex, WindowsCheckDependsOnTheProfile) {
    auto dos = MakePc();
    EXPECT_EQ(dos->Interrupt(0x2F, Ax(0x1600)).al(), 0x00);
    Profile profile = MemoryProfile();
    profile.dos.windows = true;
    auto windows = MakePc(profile);
    const uint8_t al = windows->Interrupt(0x2F, Ax(0x1600)).al();
    EXPECT_NE(al, 0x00);
    // Both 00h and 80h tell the caller that enhanced-mode Windows is not running, so a Windows
    // profile must answer with neither.
    EXPECT_NE(al, 0x80);
}

TEST(Devices, ExpandedMemoryDeviceOpensOnlyWithEms) {
    auto plain = MakePc();
    EXPECT_FALSE(plain->OpenDosDevice("EMMXXXX0"));
    EXPECT_TRUE(plain->OpenDosDevice("NUL"));
    Profile profile = MemoryProfile();
    profile.dos.ems = true;
    EXPECT_TRUE(MakePc(profile)->OpenDosDevice("EMMXXXX0"));
}

TEST(Bios, VideoAnswersTextModeAndKeepsTheCursorShape) {
    auto pc = MakePc();
    CpuRegs mode = Ax(0x0FFF);  // AL preset to FFh: unknown unless answered
    EXPECT_EQ(pc->Interrupt(0x10, mode).al(), 0x03);
    CpuRegs cursor = Ax(0x0100);
    // Bit 5 of CH hides the cursor; the shape must come back unchanged, both to the host and
    // through function 03h.
    cursor.set_cx(0x2000);
    pc->Interrupt(0x10, cursor);
    EXPECT_EQ(pc->CursorShape(), 0x2000);
    EXPECT_EQ(pc->Interrupt(0x10, Ax(0x0300)).cx(), 0x2000);
}

TEST(Bios, DiskDriveTypeKnowsDriveAOnly) {
    auto pc = MakePc();
    for (auto [drive, present] : {std::pair{0, true}, std::pair{1, false}}) {
        CpuRegs regs = Ax(0x1500);
        regs.set_dx(uint16_t(drive));
        // Carry is set beforehand so that a clear flag on return proves the handler answered. A
        // missing drive is reported by AH = 0, not by carry.
        regs.carry = true;
        const CpuRegs r = pc->Interrupt(0x13, regs);
        EXPECT_FALSE(r.carry);
        EXPECT_EQ(r.ah() != 0, present) << drive;
    }
}

TEST(Bios, KeyboardInterruptLeavesTheRegisters) {
    auto pc = MakePc();
    CpuRegs regs = Ax(0xE000);
    regs.set_bx(0x1234);
    const CpuRegs r = pc->Interrupt(0x16, regs);
    EXPECT_EQ(r.ax(), 0xE000);
    EXPECT_EQ(r.bx(), 0x1234);
}

TEST(Bios, DataAreaHoldsAnEmptyKeyboardBuffer) {
    auto pc = MakePc();
    auto word = [&](uint16_t offset) {
        return uint16_t(pc->Read8(RealModeAddress(0x40, offset)) | pc->Read8(RealModeAddress(0x40, offset + 1)) << 8);
    };
    // The word at 40:80 is the offset where the keyboard buffer starts. Head (40:1A) and tail
    // (40:1C) being equal is how the BIOS marks the buffer as empty.
    EXPECT_EQ(word(0x80), 0x001E);
    EXPECT_EQ(word(0x1A), word(0x1C));
}

}  // namespace
}  // namespace romsmith::machine
