/*
 * Checks chips where single command writes select what reads return, the array or an 8-bit status
 * register. Most tests build a ChipHarness from a chip ID, write a set-up byte and then a data or
 * confirm byte, advance the virtual clock, and compare the status. Status hides the cells, so the
 * tests go back to read array, mostly with FFh, before they look at contents. Later tests add
 * block locks, held in register planes beside the array or switched by commands on the chip.
 */
#include "machine/flash/intel_flash.h"

#include <gtest/gtest.h>

#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;
using testing::Pattern;

// The high byte is the maker code read at offset 0, the low byte the device code read at offset 1.
constexpr uint16_t k28F004 = 0x89A7;  // 8 x 64 KB

TEST(IntelFlash, IdBy90hAndByTheThreeCycleEntryButNotTheSixCycleOne) {
    ChipHarness chip(k28F004, {}, Pattern(0x80000));
    chip.W(0, 0x90);
    EXPECT_EQ(chip.R(0), 0x89);
    EXPECT_EQ(chip.R(1), 0xA7);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0), Pattern(0x80000)[0]);
    // AAh and 55h are not commands here, so the closing 90h alone enters the ID mode. The
    // six-cycle form below ends in 60h, which leaves reads on the array.
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(1), 0xA7);
    chip.ExitIdMode();
    EXPECT_EQ(chip.R(1), Pattern(0x80000)[1]);
    chip.Setup(0x5555, 0x60);
    EXPECT_EQ(chip.R(0), Pattern(0x80000)[0]);
}

TEST(IntelFlash, ProgramReportsBusyThenReadyAndStaysInStatusUntilFFh) {
    ChipHarness chip(k28F004);
    chip.W(0x1234, 0x40);
    EXPECT_EQ(chip.R(0x1234), 0x80) << "set-up: status, ready";
    chip.W(0x1234, 0x5A);
    // Bit 7 is low while the chip is busy. The clock has not moved since the data write, so the
    // operation cannot have ended.
    EXPECT_EQ(chip.R(0x1234) & 0x80, 0x00);
    chip.Wait(20);
    EXPECT_EQ(chip.R(0x1234), 0x80);
    EXPECT_EQ(chip.R(0x9999), 0x80) << "status at every address";
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x1234), 0x5A);
}

TEST(IntelFlash, ErrorBitsStickUntilClearStatus) {
    ChipHarness chip(k28F004);
    chip.W(0x10, 0x40);
    chip.W(0x10, 0x0F);
    chip.Wait(20);
    chip.W(0x10, 0x40);
    // Programming only clears bits: 0Fh AND F0h leaves 00h, not the F0h asked for. The status
    // becomes 80h ready plus 10h program error.
    chip.W(0x10, 0xF0);  // 0Fh cannot become F0h
    chip.Wait(20);
    EXPECT_EQ(chip.R(0x10), 0x90);
    // 70h only selects the status for reading; it takes 50h to clear the error bits.
    chip.W(0x10, 0x70);
    EXPECT_EQ(chip.R(0x10), 0x90);
    chip.W(0x10, 0x50);
    EXPECT_EQ(chip.R(0x10), 0x80);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x10), 0x00);
}

TEST(IntelFlash, BlockEraseTakesItsTimeAndClearsOneBlock) {
    ChipHarness chip(k28F004, {}, std::vector<uint8_t>(0x80000, 0x00));
    chip.W(0x20000, 0x20);
    // The confirm may carry another address of the same block; 2ABCDh lies in 20000h-2FFFFh.
    chip.W(0x2ABCD, 0xD0);
    chip.Wait(100'000);
    EXPECT_EQ(chip.R(0x20000) & 0x80, 0x00);
    chip.Wait(600'000);
    EXPECT_EQ(chip.R(0x20000), 0x80);
    chip.W(0, 0xFF);
    // One byte on each side of the block shows that the erase stopped at its borders.
    EXPECT_EQ(chip.R(0x1FFFF), 0x00);
    EXPECT_EQ(chip.R(0x20000), 0xFF);
    EXPECT_EQ(chip.R(0x2FFFF), 0xFF);
    EXPECT_EQ(chip.R(0x30000), 0x00);
}

TEST(IntelFlash, EraseSetUpWithoutConfirmIsASequenceError) {
    ChipHarness chip(k28F004, {}, std::vector<uint8_t>(0x80000, 0x00));
    chip.W(0, 0x20);
    // Here FFh is taken as the missing confirm, not as read array, so the status stays visible:
    // 80h ready plus both error bits, 20h and 10h. A second FFh is needed to see the cells.
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0), 0xB0);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0), 0x00) << "nothing erased";
}

TEST(IntelFlash, UnknownCommandsReturnToReadArray) {
    ChipHarness chip(k28F004, {}, Pattern(0x80000));
    chip.W(0, 0x70);
    EXPECT_EQ(chip.R(5), 0x80);
    chip.W(0, 0xAA);
    EXPECT_EQ(chip.R(5), Pattern(0x80000)[5]);
}

TEST(IntelFlash, FaultsReportThroughTheStatusRegister) {
    struct Case {
        const char* name;
        FlashFaults faults;
        bool erase;
        uint32_t offset;
        // Ready is 80h, a program error 10h, an erase error 20h and a locked block 02h, so a
        // refused boot block erase reads A2h.
        uint8_t status;
    };
    FlashFaults program_fails, erase_fails, boot_locked;
    program_fails.program_fails_at = {0x100};
    // 10010h is inside the block at 10000h; one bad byte makes the erase of its whole block fail.
    erase_fails.erase_fails_at = {0x10010};
    boot_locked.boot_block_locked = true;
    const Case cases[] = {
        {"program", program_fails, false, 0x100, 0x90},
        {"erase", erase_fails, true, 0x10000, 0xA0},
        {"boot program", boot_locked, false, 0x7FF00, 0x92},
        {"boot erase", boot_locked, true, 0x70000, 0xA2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipHarness chip(k28F004, c.faults, std::vector<uint8_t>(0x80000, 0x00));
        if (!c.erase) {
            chip.W(0, 0x20);  // make room first
            chip.W(c.offset, 0xD0);
            chip.Wait(700'000);
            // With the boot block locked the preparing erase can leave error bits of its own.
            // Clearing them makes the final status speak for the program alone.
            chip.W(0, 0x50);
            chip.W(c.offset, 0x40);
            chip.W(c.offset, 0x12);
        } else {
            chip.W(c.offset, 0x20);
            chip.W(c.offset, 0xD0);
        }
        chip.Wait(700'000);
        EXPECT_EQ(chip.R(c.offset), c.status);
    }
}

TEST(IntelFlash, MissingProgrammingVoltageSetsBit3) {
    dos_runtime::VirtualClock clock;
    FlashChipSetup setup;
    setup.jedec_id = 0x8994;
    setup.size = 0x20000;
    setup.erase_units = UnitMap::Uniform(0x20000, 0x20000);
    IntelFlashConfig config;
    config.vpp_present = false;
    // Built without the harness, because the voltage setting is part of the Intel configuration
    // and not of FlashFaults.
    IntelFlash chip(setup, config, {}, clock);
    chip.Write(0, 0x40);
    chip.Write(0, 0x00);
    // 80h ready, 10h program error and 08h for the voltage. The refusal shows without any wait,
    // and the cell stays FFh.
    EXPECT_EQ(chip.Read(0), 0x98);
    chip.Write(0, 0xFF);
    EXPECT_EQ(chip.Read(0), 0xFF);
}

TEST(IntelFlash, FirmwareHubRefusesLockedBlocksWithBit1) {
    ChipHarness chip(0x89AD);  // 82802AB
    chip.W(0x50000, 0x40);
    chip.W(0x50000, 0x00);
    EXPECT_EQ(chip.R(0x50000), 0x92);
    chip.W(0, 0x50);
    FwhLockRegisters& locks = chip.Model().LockPlane(0);
    // A block's register sits 2 bytes above the block's start. The mask clears the low three bits
    // and keeps the others, turning 01h into 00h.
    locks.Write(0x50002, locks.Read(0x50002) & 0xF8);
    chip.W(0x50000, 0x40);
    chip.W(0x50000, 0x00);
    chip.Wait(20);
    EXPECT_EQ(chip.R(0x50000), 0x80);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x50000), 0x00);
    EXPECT_EQ(locks.Read(0x60002), 0x01) << "the next block stays locked";
}

TEST(IntelFlash, AtmelHubsNeedBothPlanesOpenAndErase64KbBlocks) {
    ChipHarness chip(0x1FE9, {}, std::vector<uint8_t>(0x40000, 0x00));  // AT49LH002
    ASSERT_EQ(chip.Model().LockPlaneCount(), 2u);
    // The top 64 KB block holds four lock blocks: 32, 8, 8 and 16 KB.
    const uint32_t lock_blocks[] = {0x30000, 0x38000, 0x3A000, 0x3C000};
    // The erase at 3A000h covers all of 30000h-3FFFFh, so each of the four lock blocks has to be
    // open, not just the 8 KB one addressed.
    for (uint32_t b : lock_blocks) chip.Model().LockPlane(0).Write(b + 2, 0x00);
    chip.W(0x3A000, 0x20);
    chip.W(0x3A000, 0xD0);
    EXPECT_EQ(chip.R(0x3A000), 0xA2) << "the lower plane still locks the block";
    chip.W(0, 0x50);
    for (uint32_t b : lock_blocks) chip.Model().LockPlane(1).Write(b + 2, 0x00);
    chip.W(0x3A000, 0x21);  // not a command of this part
    chip.W(0x3A000, 0xD0);
    chip.W(0x3A000, 0x70);
    EXPECT_EQ(chip.R(0x3A000) & 0x80, 0x80);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x3A000), 0x00) << "21h erased nothing";
    chip.W(0x3A000, 0x20);
    chip.W(0x3A000, 0xD0);
    chip.Wait(700'000);
    EXPECT_EQ(chip.R(0x3A000), 0x80);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x30000), 0xFF);
    EXPECT_EQ(chip.R(0x3FFFF), 0xFF);
    EXPECT_EQ(chip.R(0x2FFFF), 0x00);
}

TEST(IntelFlash, M50FLW080AHasSectorRegistersInItsOuterBlocks) {
    ChipHarness chip(0x2080);
    FwhLockRegisters& locks = chip.Model().LockPlane(0);
    int registers = 0;
    // Steps through the 64 KB at E0000h in 4 KB sectors and counts the registers that read 01h,
    // locked.
    for (uint32_t o = 0xE0000; o < 0xF0000; o += 0x1000) registers += locks.Read(o + 2) == 0x01;
    EXPECT_EQ(registers, 16);
    EXPECT_EQ(locks.Read(0x51002), 0xFF) << "a middle block has one register";
}

TEST(IntelFlash, SharpBlocksOpenWithTheLockCommands) {
    ChipHarness chip(0xB0C9, {}, std::vector<uint8_t>(0x100000, 0x00));  // 1 MB
    chip.W(0x20000, 0x20);
    chip.W(0x20000, 0xD0);
    EXPECT_EQ(chip.R(0x20000), 0xA2) << "locked at power-up";
    chip.W(0, 0x50);
    chip.W(0, 0x60);
    // 60h followed by DBh opens the blocks below the top 64 KB, with no wait before the status
    // reads ready.
    chip.W(0, 0xDB);
    EXPECT_EQ(chip.R(0), 0x80);
    chip.W(0x20000, 0x20);
    chip.W(0x20000, 0xD0);
    chip.Wait(700'000);
    EXPECT_EQ(chip.R(0x20000), 0x80);
    chip.W(0xF2000, 0x20);
    chip.W(0xF2000, 0xD0);
    EXPECT_EQ(chip.R(0), 0xA2) << "the top 64 KB needs its own command";
    chip.W(0, 0x50);
    chip.W(0, 0x60);
    // 1F0000h modulo the 1 MB size is F0000h.
    chip.W(0x1F0000, 0xD0);  // aliases onto the top 64 KB of a 1 MB part
    chip.Wait(30'000);
    EXPECT_EQ(chip.R(0), 0x80);
    chip.W(0xF2000, 0x20);
    chip.W(0xF2000, 0xD0);
    chip.Wait(700'000);
    chip.W(0, 0x60);
    // 60h followed by BBh locks the blocks again, so the program below is refused with 80h + 10h +
    // 02h.
    chip.W(0, 0xBB);
    chip.W(0, 0x40);
    chip.W(0x30000, 0x00);
    EXPECT_EQ(chip.R(0), 0x92) << "relocked";
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x20000), 0xFF);
    EXPECT_EQ(chip.R(0xF2000), 0xFF);
    // F0000h keeps its 00h although F2000h was erased: the top 64 KB is split into smaller erase
    // units.
    EXPECT_EQ(chip.R(0xF0000), 0x00);
}

}  // namespace
}  // namespace romsmith::machine
