/*
 * Covers flash parts whose commands are single writes, in two kinds. On 28F010 the caller times
 * the pulses: it starts one, waits, ends it with a verify command, reads the byte and repeats
 * until it is right. Am28F010A also runs whole program and erase operations by itself and reports
 * through status bits. PulseProgram and PulseErase hold the caller's side of the first kind and
 * return 0 when the pulse limit is reached, which the fault tests expect for failing cells.
 */
#include "machine/flash/twelve_volt_flash.h"

#include <gtest/gtest.h>

#include "flash_harness.h"

namespace romsmith::machine {
namespace {

using testing::ChipHarness;
using testing::Pattern;

constexpr uint16_t k28F010 = 0x89B4;
constexpr uint16_t kAm28F010A = 0x01A2;

// Pulses one byte the classic way; the number of pulses used, or 0.
int PulseProgram(ChipHarness& chip, uint32_t offset, uint8_t data, int limit = 25) {
    for (int pulse = 1; pulse <= limit; ++pulse) {
        // 40h announces a program and the next write gives the data and starts the pulse. C0h ends
        // it and switches reads to verify, so the time between the two is the pulse length.
        chip.W(offset, 0x40);
        chip.W(offset, data);
        chip.Wait(10);
        chip.W(offset, 0xC0);
        chip.Wait(6);
        if (chip.R(offset) == data) return pulse;
    }
    return 0;
}

// Erase pulses with verify from offset 0; the pulses used, or 0.
int PulseErase(ChipHarness& chip, uint32_t size, int limit) {
    uint32_t verified = 0;
    for (int pulse = 1; pulse <= limit; ++pulse) {
        // Erase is asked for twice in a row before the pulse starts.
        chip.W(0, 0x20);
        chip.W(0, 0x20);
        chip.Wait(10'000);
        for (verified = 0; verified < size; ++verified) {
            // The first A0h, at offset 0, also ends the erase pulse. Verify needs a command for
            // every byte, and the first byte that isn't FFh leads to another pulse and a new sweep
            // from 0.
            chip.W(verified, 0xA0);
            chip.Wait(6);
            if (chip.R(verified) != 0xFF) break;
        }
        if (verified == size) return pulse;
    }
    return 0;
}

TEST(TwelveVoltFlash, IdBySingleCommandAndThreeCycleEntryNotSixCycle) {
    for (uint16_t id : std::initializer_list<uint16_t>{k28F010, kAm28F010A}) {
        ChipHarness chip(id, {}, Pattern(0x20000));
        chip.W(0, 0x90);
        EXPECT_EQ(chip.R(0), id >> 8);
        EXPECT_EQ(chip.R(1), id & 0xFF);
        // 00h returns to the array, so the three-cycle entry below starts from there and not from
        // an ID mode already open.
        chip.W(0, 0x00);
        EXPECT_EQ(chip.R(0), Pattern(0x20000)[0]);
        chip.Cmd(0x90);
        EXPECT_EQ(chip.R(1), id & 0xFF);
        chip.ExitIdMode();
        EXPECT_EQ(chip.R(1), Pattern(0x20000)[1]);
        chip.Setup(0x5555, 0x60);
        EXPECT_EQ(chip.R(0), Pattern(0x20000)[0]);
    }
}

TEST(TwelveVoltFlash, BytesNeedOneToThreeProgramPulses) {
    ChipHarness chip(k28F010);
    int most = 0, fewest = 99;
    for (uint32_t a = 0; a < 64; ++a) {
        const int pulses = PulseProgram(chip, a, 0x00);
        // A return of 0 means the byte never verified; otherwise the count goes into the range
        // that must span exactly 1 to 3 over the 64 bytes.
        EXPECT_NE(pulses, 0) << a;
        most = std::max(most, pulses);
        fewest = std::min(fewest, pulses);
        EXPECT_EQ(chip.R(a), 0x00);
    }
    EXPECT_EQ(fewest, 1);
    EXPECT_EQ(most, 3);
    // The last pulse left the chip in verify mode. Writing FFh twice resets it, and the read that
    // follows comes from the array.
    chip.W(0, 0xFF);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(5), 0x00);
}

TEST(TwelveVoltFlash, AShortPulseLeavesTheBytePartlyProgrammed) {
    ChipHarness chip(k28F010);
    chip.W(0x40, 0x40);
    chip.W(0x40, 0x00);
    // 3 us is well short of the 10 us PulseProgram allows, so some bits have fallen and others
    // have not.
    chip.Wait(3);
    chip.W(0x40, 0xC0);
    const uint8_t r = chip.R(0x40);
    EXPECT_NE(r, 0x00);
    EXPECT_NE(r, 0xFF);
}

TEST(TwelveVoltFlash, EraseNeedsSeveralPulsesAndVerifyRestarts) {
    ChipHarness chip(k28F010, {}, std::vector<uint8_t>(0x20000, 0x00));
    const int pulses = PulseErase(chip, 0x20000, 1000);
    EXPECT_GE(pulses, 2);
    EXPECT_LE(pulses, 7);
    // Leaves verify mode, so the last byte is read as plain array data.
    chip.W(0, 0x00);
    EXPECT_EQ(chip.R(0x1FFFF), 0xFF);
}

TEST(TwelveVoltFlash, FaultsKeepBytesFromVerifying) {
    FlashFaults f;
    f.program_fails_at = {0x10};
    f.erase_fails_at = {0x8000};
    ChipHarness chip(k28F010, f, std::vector<uint8_t>(0x20000, 0x00));
    // Each sweep stops at the failing byte 8000h, and all 20 pulses are used up without success.
    EXPECT_EQ(PulseErase(chip, 0x20000, 20), 0);
    chip.W(0x8000, 0xA0);
    EXPECT_EQ(chip.R(0x8000), 0x00);
    chip.W(0x10, 0xA0);
    EXPECT_EQ(chip.R(0x10), 0xFF) << "the rest of the chip erased";
    // Erased but unable to program, this byte uses up the 25 pulses, while its neighbour 11h
    // works.
    EXPECT_EQ(PulseProgram(chip, 0x10, 0x00), 0);
    EXPECT_NE(PulseProgram(chip, 0x11, 0x00), 0);
}

TEST(TwelveVoltFlash, EmbeddedPartsProgramAndEraseByThemselves) {
    ChipHarness chip(kAm28F010A, {}, std::vector<uint8_t>(0x20000, 0x5A));
    // 30h twice starts an erase of the whole chip that needs no verify commands or pulse timing
    // from the caller.
    chip.W(0, 0x30);
    chip.W(0, 0x30);
    EXPECT_EQ(chip.R(0) & 0x80, 0x00);
    chip.Wait(1'600'000);
    EXPECT_EQ(chip.R(0), 0xFF);
    EXPECT_EQ(chip.R(0x1FFFF), 0xFF);
    chip.W(0x100, 0x10);
    chip.W(0x100, 0x12);
    EXPECT_EQ(chip.R(0x100) & 0x80, 0x80) << "complement of bit 7 of 12h";
    chip.Wait(20);
    EXPECT_EQ(chip.R(0x100), 0x12);
    chip.W(0x100, 0x10);
    chip.W(0x100, 0x21);  // 12h cannot become 21h
    chip.Wait(1000);
    // DQ7 is the complement of bit 7 of 21h and DQ5 marks the time limit passed. The reset below
    // then shows 12h & 21h = 00h in the cell.
    EXPECT_EQ(chip.R(0x100) & 0xA0, 0xA0);
    chip.W(0, 0xFF);
    EXPECT_EQ(chip.R(0x100), 0x00);
}

TEST(TwelveVoltFlash, PowerCutDuringAnErasePulseLeavesWhatThePulseDid) {
    FlashFaults f;
    // The two 20h writes start the pulse and the A0h that should end it is the third write, so the
    // power goes 25 ms into the erase, with some bytes at FFh and others not.
    f.power_fail_after_writes = 3;
    ChipHarness chip(k28F010, f, std::vector<uint8_t>(0x20000, 0x00));
    bool cut = false;
    chip.Model().SetPowerFailHandler([&] { cut = true; });
    chip.W(0, 0x20);
    chip.W(0, 0x20);
    chip.Wait(25'000);
    chip.W(0, 0xA0);
    EXPECT_TRUE(cut);
    const auto cells = chip.Model().Contents();
    const auto erased = std::count(cells.begin(), cells.end(), 0xFF);
    EXPECT_GT(erased, 0);
    EXPECT_LT(erased, 0x20000);
}

}  // namespace
}  // namespace romsmith::machine
