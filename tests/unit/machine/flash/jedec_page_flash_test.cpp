/*
 * Exercises flash parts that write a whole page at a time. A page write is the A0h command, a run
 * of data bytes each following the last within a short window, and then a write that erases the
 * page and programs it without further commands. The tests check each stage by moving the virtual
 * clock: the load window closes within 200 us, and 10 ms is enough for the page to be finished.
 * Protection, the ID, failing cells and a power cut are tested on the same path.
 */
#include "machine/flash/jedec_page_flash.h"

#include <gtest/gtest.h>

#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;
using testing::Pattern;

constexpr uint16_t kW29C020 = 0xDA45;    // 128-byte pages
constexpr uint16_t kAt29C010A = 0x1FD5;  // 128-byte pages
constexpr uint16_t kAt29C256 = 0x1FDC;   // 64-byte pages

// Sends one command for the whole run, so the bytes must stay within a page and gap_us below the
// load window. The values count up from value and wrap past FFh: F0h reaches 00h at the 17th byte.
void LoadPage(ChipHarness& chip, uint32_t start, uint32_t count, uint8_t value, uint64_t gap_us = 0) {
    chip.Cmd(0xA0);
    for (uint32_t i = 0; i < count; ++i) {
        chip.W(start + i, uint8_t(value + i));
        chip.Wait(gap_us);
    }
}

// Runs its tests once for each part in the list below; the parameter is the chip's ID.
class PageWriteTest : public ::testing::TestWithParam<uint16_t> {};

TEST_P(PageWriteTest, APageIsWrittenAfterItsLoadWindowAndUnloadedBytesErase) {
    ChipHarness chip(GetParam(), {}, std::vector<uint8_t>(0x40000, 0x00));
    const uint32_t page = GetParam() == kAt29C256 ? 64 : 128;
    LoadPage(chip, 2 * page, page / 2, 0x80);  // first half of page 2
    // Nothing is written until the window closes, so the old 00h is still read here.
    EXPECT_EQ(chip.R(2 * page), 0x00) << "still loading";
    chip.Wait(200);
    const uint8_t s1 = chip.R(2 * page), s2 = chip.R(2 * page);
    // DQ7 follows the last byte loaded. With 128-byte pages that is 80h + 63 = BFh, whose bit 7 is
    // 1, so the status shows 0.
    EXPECT_EQ(s1 & 0x80, uint8_t(~(0x80 + page / 2 - 1)) & 0x80);
    EXPECT_NE(s1 & 0x40, s2 & 0x40);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(2 * page), 0x80);
    EXPECT_EQ(chip.R(2 * page + page / 2 - 1), uint8_t(0x80 + page / 2 - 1));
    // The page held 00h and this half was never sent, so FFh shows that the page is erased as a
    // whole before the loaded bytes go in.
    EXPECT_EQ(chip.R(2 * page + page / 2), 0xFF) << "not loaded";
    EXPECT_EQ(chip.R(3 * page), 0x00) << "the next page is untouched";
}

TEST_P(PageWriteTest, AGapLongerThanTheWindowEndsTheLoad) {
    ChipHarness chip(GetParam());
    chip.Cmd(0xA0);
    chip.W(0, 0x11);
    chip.Wait(400);
    chip.W(1, 0x22);  // arrives while the page is being written
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0), 0x11);
    EXPECT_EQ(chip.R(1), 0xFF);
}

TEST_P(PageWriteTest, BytesOfAnotherPageAreDropped) {
    ChipHarness chip(GetParam());
    chip.Cmd(0xA0);
    chip.W(0x10, 0x11);
    // 1010h has the same position within its page as 10h. If the page address were not compared,
    // 22h would replace the 11h.
    chip.W(0x1010, 0x22);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x10), 0x11);
    EXPECT_EQ(chip.R(0x1010), 0xFF);
}

TEST_P(PageWriteTest, UnprotectedWritesAreIgnoredUntilProtectionIsSwitchedOff) {
    ChipHarness chip(GetParam());
    // A bare write with no A0h command in front is dropped while protection is on. After the
    // 80h/20h sequence the same write starts a page load by itself.
    chip.W(0x20, 0x00);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x20), 0xFF);
    chip.Setup(0x5555, 0x20);
    chip.W(0x20, 0x00);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x20), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Parts, PageWriteTest, ::testing::Values(kW29C020, kAt29C010A, kAt29C256, 0xBF07),
                         [](const auto& instance) { return "id_" + std::to_string(instance.param); });

TEST(JedecPageFlash, IdEntriesByMaker) {
    ChipHarness winbond(kW29C020, {}, Pattern(0x40000)), atmel(kAt29C010A, {}, Pattern(0x20000));
    winbond.Setup(0x5555, 0x60);
    // This part has no six-cycle entry and must keep showing the array, while the other one enters
    // ID mode on the same cycles.
    atmel.Setup(0x5555, 0x60);
    EXPECT_EQ(winbond.R(0), 0xDA);
    EXPECT_EQ(atmel.R(0), Pattern(0x20000)[0]);
    atmel.Cmd(0x90);
    EXPECT_EQ(atmel.R(1), 0xD5);
    winbond.ExitIdMode();
    atmel.ExitIdMode();
    EXPECT_EQ(winbond.R(1), Pattern(0x40000)[1]);
    EXPECT_EQ(atmel.R(1), Pattern(0x20000)[1]);
}

TEST(JedecPageFlash, BootBlockUnlockTakesTheSevenCycles) {
    FlashFaults f;
    f.boot_block_locked = true;
    ChipHarness chip(kW29C020, f);
    LoadPage(chip, 0x3FF00, 16, 0x00);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x3FF00), 0xFF);
    chip.Setup(0x5555, 0x40);  // without the closing AAh at 2AAAh nothing changes
    // The next cycle after Setup is this load's AAh at 5555h, not the AAh at 2AAAh that completes
    // the unlock, so the boot block stays locked.
    LoadPage(chip, 0x3FF00, 16, 0x00);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x3FF00), 0xFF);
    chip.Setup(0x5555, 0x40);
    chip.W(0x2AAA, 0xAA);
    LoadPage(chip, 0x3FF00, 16, 0x00);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x3FF00), 0x00);
}

TEST(JedecPageFlash, ALoadIntoTheLockedBootBlockEndsAndTheNextCommandIsACommand) {
    FlashFaults f;
    f.boot_block_locked = true;
    ChipHarness chip(kW29C020, f);
    // A full page is sent to the locked block. The load has to be dropped and also closed, or the
    // chip would take the following command cycles as data.
    LoadPage(chip, 0x3FF00, 128, 0x00);
    chip.Wait(10'000);
    // The next protected write: its AAh at 5555h opens a command, not a
    // page load of the page that holds 5555h.
    LoadPage(chip, 0x100, 4, 0x40);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x5555), 0xFF);
    EXPECT_EQ(chip.R(0x2AAA), 0xFF);
    EXPECT_EQ(chip.R(0x100), 0x40);
    EXPECT_EQ(chip.R(0x3FF00), 0xFF);
}

TEST(JedecPageFlash, RepairSequenceRewritesAnErasedId) {
    FlashFaults f;
    f.id_erased = true;
    ChipHarness chip(kW29C020, f);
    chip.Cmd(0x90);
    EXPECT_EQ(chip.R(0), 0xFF);
    EXPECT_EQ(chip.R(1), 0xFF);
    chip.Cmd(0xF0);
    chip.Wait(100'000);
    chip.Setup(0x5555, 0x60);
    chip.Wait(100'000);
    chip.W(0, 0xDA);
    chip.W(1, 0x45);
    chip.Wait(100'000);
    chip.Cmd(0xF0);
    // Entering by the 60h sequence again shows that it opens ID mode as usual once the codes are
    // back.
    chip.Setup(0x5555, 0x60);
    EXPECT_EQ(chip.R(0), 0xDA);
    EXPECT_EQ(chip.R(1), 0x45);
}

TEST(JedecPageFlash, PageFaults) {
    FlashFaults f;
    f.erase_fails_at = {0x105};
    f.program_fails_at = {0x181};
    ChipHarness chip(kW29C020, f, std::vector<uint8_t>(0x40000, 0x0F));
    // 105h lies in the page 100h-17Fh, so the old 0Fh stays and the first byte becomes 0Fh & F0h =
    // 00h.
    LoadPage(chip, 0x100, 128, 0xF0);  // page 2 cannot erase: the new bytes AND in
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x100), 0x00);
    LoadPage(chip, 0x180, 128, 0x70);
    chip.Wait(10'000);
    EXPECT_EQ(chip.R(0x180), 0x70);
    EXPECT_EQ(chip.R(0x181), 0xFF) << "erased, never programmed";
}

TEST(JedecPageFlash, PowerCutWhileWritingAPageLeavesItHalfWritten) {
    FlashFaults f;
    // Three command cycles and 128 data cycles load the page, and the cut comes on the next write,
    // the AAh sent 1 ms later while the page is being written.
    f.power_fail_after_writes = 3 + 128 + 1;
    ChipHarness chip(kW29C020, f, std::vector<uint8_t>(0x40000, 0x0F));
    bool cut = false;
    chip.Model().SetPowerFailHandler([&] { cut = true; });
    LoadPage(chip, 0, 128, 0x00);
    chip.Wait(1000);
    chip.W(0x5555, 0xAA);
    ASSERT_TRUE(cut);
    const auto cells = chip.Model().Contents();
    EXPECT_EQ(cells[0], 0x00);
    // The load put 7Fh at the last byte. FFh there means the page had been erased but programming
    // had not reached its end.
    EXPECT_EQ(cells[127], 0xFF);
    EXPECT_EQ(cells[128], 0x0F);
}

}  // namespace
}  // namespace romsmith::machine
