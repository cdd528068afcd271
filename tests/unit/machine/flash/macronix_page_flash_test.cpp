/*
 * Tests a paged chip that takes unlock cycles like the JEDEC parts but then answers with a status
 * register, which hides the array until an F0h sequence. Bit 7 means ready, bit 5 a failed erase
 * and bit 4 a failed program.
 */
#include "machine/flash/macronix_page_flash.h"

#include <gtest/gtest.h>

#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;

constexpr uint16_t kMx29F1610A = 0xC2FA;  // 16 x 128 KB

TEST(MacronixPageFlash, PageProgramAnswersStatusUntilReset) {
    ChipHarness chip(kMx29F1610A, {}, std::vector<uint8_t>(0x200000, 0xFC));
    chip.Cmd(0xA0);
    // Fills the page 1000h-107Fh. FCh AND F0h gives F0h, so no bit has to rise and the program
    // succeeds.
    for (uint32_t i = 0; i < 128; ++i) chip.W(0x1000 + i, 0xF0);
    EXPECT_EQ(chip.R(0x107F) & 0x80, 0x00);
    chip.Wait(300);
    EXPECT_EQ(chip.R(0x107F) & 0x80, 0x00);
    chip.Wait(2'000);
    EXPECT_EQ(chip.R(0x107F), 0x80);
    EXPECT_EQ(chip.R(0x1000), 0x80) << "still status";
    chip.Cmd(0xF0);
    EXPECT_EQ(chip.R(0x1000), 0xF0);
    EXPECT_EQ(chip.R(0x1080), 0xFC) << "outside the page";
}

TEST(MacronixPageFlash, SectorEraseAndItsFailureBit) {
    FlashFaults f;
    f.erase_fails_at = {0x40000};
    ChipHarness chip(kMx29F1610A, f, std::vector<uint8_t>(0x200000, 0x00));
    chip.Setup(0x20000, 0x30);
    EXPECT_EQ(chip.R(0x20000) & 0x80, 0x00);
    chip.Wait(800'000);
    EXPECT_EQ(chip.R(0x20000), 0x80);
    chip.Setup(0x40000, 0x30);
    chip.Wait(800'000);
    // 80h ready plus 20h erase error; the 50h sequence then clears the error but stays in status.
    EXPECT_EQ(chip.R(0), 0xA0);
    chip.Cmd(0x50);
    EXPECT_EQ(chip.R(0), 0x80);
    chip.Cmd(0xF0);
    EXPECT_EQ(chip.R(0x1FFFF), 0x00);
    EXPECT_EQ(chip.R(0x20000), 0xFF);
    EXPECT_EQ(chip.R(0x3FFFF), 0xFF);
    EXPECT_EQ(chip.R(0x40000), 0x00);
}

TEST(MacronixPageFlash, ProgrammingAOneOverAZeroFailsWithBit4) {
    ChipHarness chip(kMx29F1610A, {}, std::vector<uint8_t>(0x200000, 0x00));
    chip.Cmd(0xA0);
    // Bit 0 would have to rise from 0 to 1, which only an erase can do.
    chip.W(0, 0x01);
    chip.Wait(3'000);
    EXPECT_EQ(chip.R(0), 0x90);
}

}  // namespace
}  // namespace romsmith::machine
