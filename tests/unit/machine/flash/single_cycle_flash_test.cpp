/*
 * Drives simulated flash chips that take a two-write command for each program or erase, and checks
 * both the status they show while busy and the cells they leave behind. Each test builds its own
 * chip, writes a command, then waits a fixed time or polls the toggle status before reading back.
 * One part ignores writes until a sequence of reads unlocks it, and the other needs a reset write
 * after a failure.
 */
#include "machine/flash/single_cycle_flash.h"

#include <gtest/gtest.h>

#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;
using testing::Pattern;

constexpr uint16_t kSst28SF040 = 0xBF04;
constexpr uint16_t kMx28F1000 = 0xC211;

void ProtectReads(ChipHarness& chip, uint32_t last) {
    // The last read picks the effect: 041Ah lets writes through, 040Ah shuts them out again.
    for (uint32_t a : {0x1823u, 0x1820u, 0x1822u, 0x0418u, 0x041Bu, 0x0419u}) chip.R(a);
    chip.R(last);
}

TEST(SingleCycleFlash, Sst28IgnoresWritesUntilTheUnprotectReads) {
    ChipHarness chip(kSst28SF040, {}, std::vector<uint8_t>(0x80000, 0x00));
    chip.W(0, 0x20);
    chip.W(0x300, 0xD0);
    chip.Wait(5000);
    EXPECT_EQ(chip.R(0x300), 0x00);
    ProtectReads(chip, 0x041A);
    chip.W(0, 0x20);
    chip.W(0x300, 0xD0);
    EXPECT_EQ(chip.R(0x37F) & 0xA0, 0x00) << "erasing: DQ7 0";
    chip.Wait(3000);
    // A sector is 128 bytes.
    EXPECT_EQ(chip.R(0x2FF), 0x00);
    EXPECT_EQ(chip.R(0x300), 0xFF);
    EXPECT_EQ(chip.R(0x37F), 0xFF);
    EXPECT_EQ(chip.R(0x380), 0x00);
    chip.W(0, 0x10);
    chip.W(0x310, 0x5A);
    // Bit 7 of 5Ah is 0, so a busy chip shows its complement, 80h.
    EXPECT_EQ(chip.R(0x310) & 0x80, 0x80);
    chip.Wait(30);
    EXPECT_EQ(chip.R(0x310), 0x5A);
    ProtectReads(chip, 0x040A);
    chip.W(0, 0x10);
    chip.W(0x311, 0x00);
    chip.Wait(30);
    // The sector erase left this cell at FFh, and an accepted program would have made it 00h.
    EXPECT_EQ(chip.R(0x311), 0xFF);
}

TEST(SingleCycleFlash, AnInterruptedReadSequenceDoesNotUnprotect) {
    ChipHarness chip(kSst28SF040);
    // The read of 0000h breaks the run after four correct addresses.
    for (uint32_t a : {0x1823u, 0x1820u, 0x1822u, 0x0418u, 0x0000u, 0x041Bu, 0x0419u, 0x041Au}) chip.R(a);
    chip.W(0, 0x10);
    chip.W(0x10, 0x00);
    chip.Wait(30);
    EXPECT_EQ(chip.R(0x10), 0xFF);
}

TEST(SingleCycleFlash, Macronix12vProgramsAndErasesWithToggleStatus) {
    ChipHarness chip(kMx28F1000, {}, Pattern(0x20000));
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(0), 0xC2);
    EXPECT_EQ(chip.R(1), 0x11);
    chip.W(0, 0xFF);
    chip.W(0x4000, 0x20);
    chip.W(0x4000, 0xD0);
    EXPECT_GT(chip.WaitToggle(0x4000, 5'000'000, 100), 100'000);
    EXPECT_EQ(chip.R(0x4000), 0xFF);
    EXPECT_EQ(chip.R(0x7FFF), 0xFF);
    EXPECT_EQ(chip.R(0x8000), Pattern(0x20000)[0x8000]);
    chip.W(0x4001, 0x40);
    chip.W(0x4001, 0x66);
    EXPECT_GE(chip.WaitToggle(0x4001, 400), 10);
    EXPECT_EQ(chip.R(0x4001), 0x66);
}

TEST(SingleCycleFlash, FailuresRaiseDq5AndNeedAReset) {
    FlashFaults f;
    f.program_fails_at = {0x20};
    ChipHarness chip(kMx28F1000, f);
    chip.W(0x20, 0x40);
    chip.W(0x20, 0x00);
    EXPECT_EQ(chip.WaitToggle(0x20, 400), -1);
    EXPECT_EQ(chip.R(0x20) & 0x20, 0x20);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x20), 0xFF);
}

}  // namespace
}  // namespace romsmith::machine
