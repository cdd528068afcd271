#include "flash/lock_registers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

// Looks a chip up by its two id bytes and checks the name, so that a lookup answered by another
// record shows as a failure here. The checks do not stop the test: after a failed search the
// caller still gets a record. The registry ends with this call and only the copied record goes on.
FlashChip Chip(uint8_t maker, uint8_t device, std::string_view name) {
    MakerRegistry registry;
    RegisterAllMakers(registry);
    FlashChip chip;
    EXPECT_NE(registry.FindChip(maker, device, chip), nullptr);
    EXPECT_EQ(chip.ChipName, name);
    return chip;
}

// Keeps the list's own order, so comparisons with the expected vectors check the order of the
// registers as well as their addresses.
std::vector<uint32_t> Registers(const FlashChip& chip, uint32_t offset) {
    std::vector<uint32_t> out;
    // The list must outlive the loop: Used() is a view into it.
    const LockRegisterList list = LockRegistersFor(chip, ChipOffset(offset));
    for (PhysAddr reg : list.Used()) out.push_back(reg.value);
    return out;
}

// One lookup with its expected result: an offset inside the chip, the open mask, and the register
// addresses in the order they are to be handled.
struct LockCase {
    uint8_t maker, device;
    std::string_view name;
    uint32_t offset;
    uint8_t mask;
    std::vector<uint32_t> registers;
};

TEST(LockRegisters, EachGroupOpensTheRegistersOfItsUnit) {
    // The first register lies 400000h below the unit's own address, plus 2. A 512 KB chip starts
    // at FFF80000h, so offset 20000h is at FFFA0000h and its register at FFBA0002h; 2FFFFh is in
    // the same block and gives the same one. Rows with two registers have the second in a range
    // 400000h lower still, where the unit can be smaller: on the AT49LH004, 75000h gives the
    // block's FFBF0002h and FF7F4002h for the part from 74000h.
    const LockCase cases[] = {
        {0x20, 0x2C, "M50FW040/3V (FWH)", 0x20000, 0xF8, {0xFFBA0002}},
        {0x20, 0x2C, "M50FW040/3V (FWH)", 0x2FFFF, 0xF8, {0xFFBA0002}},
        {0x89, 0xAD, "82802AB/3.3V (Firmware Hub)", 0x7FF80, 0xF8, {0xFFBF0002}},
        {0x20, 0x29, "M50FW002/3V (FWH)", 0x00000, 0xF8, {0xFFBC0002}},
        {0x20, 0x29, "M50FW002/3V (FWH)", 0x30000, 0xF8, {0xFFBF0002}},
        {0x20, 0x29, "M50FW002/3V (FWH)", 0x38000, 0xF8, {0xFFBF8002}},
        {0x20, 0x29, "M50FW002/3V (FWH)", 0x3A000, 0xF8, {0xFFBFA002}},
        {0x20, 0x31, "M50LPW002/3V (LPC)", 0x3E000, 0xF8, {0xFFBFC002}},
        {0x20, 0x81, "M50FLW080B/3V (LPC/FWH)", 0xE0000, 0xF8, {0xFFBE0002}},
        {0x9D, 0x6E, "Pm49FL004/3.3V (LPC/FWH)", 0x45000, 0xFC, {0xFFBC0002}},
        {0xBF, 0x57, "49LF002(A)/3.3V (Firmware Hub)", 0x0C000, 0xFC, {0xFFBC0002}},
        {0xBF, 0x57, "49LF002(A)/3.3V (Firmware Hub)", 0x34000, 0xFC, {0xFFBF0002}},
        {0xBF, 0x57, "49LF002(A)/3.3V (Firmware Hub)", 0x39000, 0xFC, {0xFFBF8002}},
        {0x9D, 0x6D, "Pm49FL002/3.3V (LPC/FWH)", 0x3B000, 0xFC, {0xFFBFA002}},
        {0x9D, 0x6D, "Pm49FL002/3.3V (LPC/FWH)", 0x3C000, 0xFC, {0xFFBFC002}},
        {0xDA, 0x34, "W39V040FA/3.3V (Firmware Hub)", 0x7F000, 0xF8, {0xFFBF0002}},
        {0x1F, 0xE1, "AT49LW080/3.3V (Firmware Hub)", 0x10000, 0xFC, {0xFFB10002}},
        {0x1F, 0xE9, "AT49LH002/3.3V (LPC/FWH)", 0x34000, 0xFC, {0xFFBF0002, 0xFF7F0002}},
        {0x1F, 0xE9, "AT49LH002/3.3V (LPC/FWH)", 0x39FFF, 0xFC, {0xFFBF8002, 0xFF7F8002}},
        {0x1F, 0xE9, "AT49LH002/3.3V (LPC/FWH)", 0x3A000, 0xFC, {0xFFBFA002, 0xFF7FA002}},
        {0x1F, 0xE9, "AT49LH002/3.3V (LPC/FWH)", 0x3C000, 0xFC, {0xFFBFC002, 0xFF7FC002}},
        {0x1F, 0xEE, "AT49LH004/3.3V (LPC/FWH)", 0x60000, 0xFC, {0xFFBE0002, 0xFF7E0002}},
        {0x1F, 0xEE, "AT49LH004/3.3V (LPC/FWH)", 0x70000, 0xFC, {0xFFBF0002, 0xFF7F0002}},
        {0x1F, 0xEE, "AT49LH004/3.3V (LPC/FWH)", 0x75000, 0xFC, {0xFFBF0002, 0xFF7F4002}},
        {0x1F, 0xEE, "AT49LH004/3.3V (LPC/FWH)", 0x76000, 0xFC, {0xFFBF0002, 0xFF7F6002}},
        {0x1F, 0xEE, "AT49LH004/3.3V (LPC/FWH)", 0x7FFFF, 0xFC, {0xFFBF0002, 0xFF7F8002}},
        {0x1F, 0xED, "AT49LH00B4/3.3V (LPC/FWH)", 0x01000, 0xFC, {0xFFB80002, 0xFF780002}},
        {0x1F, 0xED, "AT49LH00B4/3.3V (LPC/FWH)", 0x02000, 0xFC, {0xFFB82002, 0xFF782002}},
        {0x1F, 0xED, "AT49LH00B4/3.3V (LPC/FWH)", 0x04000, 0xFC, {0xFFB84002, 0xFF784002}},
        {0x1F, 0xED, "AT49LH00B4/3.3V (LPC/FWH)", 0x08000, 0xFC, {0xFFB88002, 0xFF788002}},
        {0x1F, 0xED, "AT49LH00B4/3.3V (LPC/FWH)", 0x20000, 0xFC, {0xFFBA0002, 0xFF7A0002}},
    };
    for (const LockCase& c : cases) {
        // Names the chip and offset in a failure message, since all rows share the same two
        // checks.
        SCOPED_TRACE(testing::Message() << c.name << " at " << std::hex << c.offset);
        const FlashChip chip = Chip(c.maker, c.device, c.name);
        EXPECT_EQ(Registers(chip, c.offset), c.registers);
        EXPECT_EQ(LockRegistersFor(chip, ChipOffset(c.offset)).OpenMask, c.mask);
    }
}

TEST(LockRegisters, M50Flw080SectorRegistersFollowTheBlockRegister) {
    const FlashChip a = Chip(0x20, 0x80, "M50FLW080A/3V (LPC/FWH)");
    const FlashChip b = Chip(0x20, 0x81, "M50FLW080B/3V (LPC/FWH)");
    // Block 14 starts at E0000h. Its list is the block register and then one register for each
    // further 4 KB sector, from FFBE1002h up to FFBEF002h, sixteen in all.
    std::vector<uint32_t> block14{0xFFBE0002};
    for (uint32_t i = 1; i <= 15; ++i) block14.push_back(0xFFBE0002 + i * 0x1000);
    EXPECT_EQ(Registers(a, 0xE0000), block14);
    // An offset in the last sector gives the same full list as the block's start, so the lookup
    // goes by block and not by sector.
    EXPECT_EQ(Registers(a, 0xEF000), block14);
    // The first and last blocks have sector registers on both chips. The checks below show where
    // the two differ: block 1 has them only on the B chip and block 14 only on the A chip.
    for (uint32_t block : {0u, 15u}) {
        EXPECT_EQ(Registers(a, block * 0x10000).size(), 16u) << block;
        EXPECT_EQ(Registers(b, block * 0x10000).size(), 16u) << block;
    }
    EXPECT_EQ(Registers(a, 0x10000), (std::vector<uint32_t>{0xFFB10002}));
    EXPECT_EQ(Registers(b, 0x10000).size(), 16u);
    EXPECT_EQ(Registers(b, 0xE0000), (std::vector<uint32_t>{0xFFBE0002}));
}

TEST(LockRegisters, ChipsWithoutLocksHaveNone) {
    const FlashChip chip = Chip(0xBF, 0xB6, "39SF020(A)/5V");
    EXPECT_TRUE(LockRegistersFor(chip, ChipOffset(0x1000)).Used().empty());
    // A firmware-hub part without lock registers, unlike the maker's other
    // hubs: nothing is written to a register it does not have.
    const FlashChip hub = Chip(0xBF, 0x58, "49LF004/3.3V (Firmware Hub)");
    EXPECT_TRUE(LockRegistersFor(hub, ChipOffset(0x1000)).Used().empty());
    EXPECT_FALSE(hub.LockWrapped());
}

TEST(LockWrapped, OpensWithTheMaskRunsTheRoutineAndClosesInTheSameOrder) {
    RecordingMachine machine;
    HardwareAccess hardware(machine);
    FlashBus bus(hardware);
    const FlashChip chip = Chip(0x1F, 0xEE, "AT49LH004/3.3V (LPC/FWH)");
    WriteStatus status = WriteStatus::ProgramFailure;
    bool answer_unproven = false;
    ChipContext context{bus, chip, status, answer_unproven};
    machine.memory[0xFFBF0002] = 0x03;
    machine.memory[0xFF7F4002] = 0x07;

    bool ran = false;
    LockWrapped(context, ChipOffset(0x75000), [&] {
        ran = true;
        EXPECT_EQ(machine.memory[0xFFBF0002], 0x00);
        EXPECT_EQ(machine.memory[0xFF7F4002], 0x04);
        machine.log.push_back(Wait(0));  // marks where the routine ran
    });
    EXPECT_TRUE(ran);
    const std::vector<Access> expected{
        R(0xFFBF0002, 0x03), W(0xFFBF0002, 0x00), R(0xFF7F4002, 0x07), W(0xFF7F4002, 0x04), Wait(0),
        R(0xFFBF0002, 0x00), W(0xFFBF0002, 0x01), R(0xFF7F4002, 0x04), W(0xFF7F4002, 0x05),
    };
    EXPECT_EQ(machine.log, expected);
    EXPECT_EQ(status, WriteStatus::ProgramFailure);  // the wrapper reports nothing itself
}

}  // namespace
}  // namespace romsmith
