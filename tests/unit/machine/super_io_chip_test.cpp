/*
 * Drives an emulated Super I/O chip through its index port and the data port one above it, and
 * checks when configuration mode opens and closes and what the registers then hold. Keys sends raw
 * bytes to the index port, while Read and Write select a register there first, so they reach
 * registers only after a key sequence has opened the chip.
 */
#include "machine/super_io_chip.h"

#include <gtest/gtest.h>

namespace romsmith::machine {
namespace {

void Keys(SuperIoChip& chip, std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) chip.Out(chip.IndexPort(), k, 1);
}

uint8_t Read(SuperIoChip& chip, uint8_t reg) {
    chip.Out(chip.IndexPort(), reg, 1);
    return uint8_t(chip.In(uint16_t(chip.IndexPort() + 1), 1));
}

void Write(SuperIoChip& chip, uint8_t reg, uint8_t value) {
    chip.Out(chip.IndexPort(), reg, 1);
    chip.Out(uint16_t(chip.IndexPort() + 1), value, 1);
}

TEST(SuperIoChip, IteKeysDependOnThePort) {
    SuperIoChip at2e(0x2E, 0x8712), at4e(0x4E, 0x8712);
    // At 2Eh the fourth key is 55h, at 4Eh it is AAh, so this sequence leaves the chip closed.
    Keys(at2e, {0x87, 0x01, 0x55, 0xAA});
    EXPECT_FALSE(at2e.Configuring());
    Keys(at2e, {0x87, 0x01, 0x55, 0x55});
    EXPECT_TRUE(at2e.Configuring());
    Keys(at4e, {0x87, 0x87, 0x01, 0x55, 0xAA});
    EXPECT_TRUE(at4e.Configuring()) << "a repeated first key byte starts the sequence over";
    EXPECT_EQ(Read(at4e, 0x20), 0x87);
    EXPECT_EQ(Read(at4e, 0x21), 0x12);
    // Setting bit 1 of register 02h closes the chip.
    Write(at4e, 0x02, 0x02);
    EXPECT_FALSE(at4e.Configuring());
    EXPECT_EQ(at4e.In(0x4F, 1), 0xFFu);
}

TEST(SuperIoChip, WinbondOpensWithTwo87hAndClosesWithAah) {
    SuperIoChip chip(0x2E, 0x6014);
    // The 01h breaks the pair, and the last 87h counts as the first key of a new one.
    Keys(chip, {0x87, 0x01, 0x87});
    EXPECT_FALSE(chip.Configuring());
    Keys(chip, {0x87});
    EXPECT_TRUE(chip.Configuring());
    EXPECT_EQ(Read(chip, 0x20), 0x60);
    Write(chip, 0x20, 0x00);
    EXPECT_EQ(Read(chip, 0x20), 0x60) << "the ID is read-only";
    Write(chip, 0x24, 0x28);
    EXPECT_EQ(chip.GlobalRegister(0x24), 0x28);
    Keys(chip, {0xAA});
    EXPECT_FALSE(chip.Configuring());
    Write(chip, 0x24, 0x00);
    EXPECT_EQ(chip.GlobalRegister(0x24), 0x28) << "writes outside configuration mode are lost";
}

TEST(SuperIoChip, LogicalDevicesDecodeTheirBlockWhileActive) {
    SuperIoChip chip(0x2E, 0x6014);
    Keys(chip, {0x87, 0x87});
    // Register 07h selects the device; 03h and 70h form base 0370h.
    Write(chip, 0x07, 0x0C);
    Write(chip, 0x60, 0x03);
    Write(chip, 0x61, 0x70);
    EXPECT_TRUE(chip.Windows().empty());
    Write(chip, 0x30, 0x01);
    ASSERT_EQ(chip.Windows().size(), 1u);
    EXPECT_EQ(chip.Windows()[0].base, 0x0370);
    Write(chip, 0x07, 0x07);
    Write(chip, 0xF1, 0x40);
    EXPECT_EQ(chip.DeviceRegister(0x07, 0xF1), 0x40);
    EXPECT_EQ(chip.DeviceRegister(0x0C, 0xF1), 0x00);
}

}  // namespace
}  // namespace romsmith::machine
