/*
 * Checks two repair commands for flash chips, one that unlocks a locked boot block and one that
 * writes lost ID codes back. Each is tested in two ways: by the exact bus cycles it issues, and by
 * its effect on an emulated W29C020 that starts with the matching fault.
 */
#include "flash/repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "flash/chip_routines.h"
#include "flash/detection.h"
#include "flash_pc.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

// The members are built in the order declared: machine, then the hardware over it, then the bus.
// With the base at FFFC0000h, chip offset 5555h shows up in the log as FFFC5555h.
struct Bus {
    Bus() : hardware(machine), bus(hardware) {
        machine.Calibrate(hardware);
        bus.SetChipBase(PhysAddr(0xFFFC0000));
    }
    RecordingMachine machine;
    HardwareAccess hardware;
    FlashBus bus;
};

TEST(UnlockBootBlock, IsSevenWriteCycles) {
    Bus b;
    UnlockBootBlock(b.bus);
    const std::vector<Access> expected{
        W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0x80), W(0xFFFC5555, 0xAA),
        W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0x40), W(0xFFFC2AAA, 0xAA),
    };
    // The whole log is compared, not just its writes, so an added wait would fail the test as
    // well.
    EXPECT_EQ(b.machine.log, expected);
}

}  // namespace
}  // namespace romsmith

namespace romsmith {
namespace {

using namespace testing_support;

constexpr uint16_t kW29C020 = 0xDA45;  // page write, six-cycle ID mode, boot-block lock

TEST(RepairChipId, GivesAnErasedIdItsCodesBackOnTheChip) {
    machine::FlashFaults faults;
    faults.id_erased = true;
    FlashPc pc({.id = kW29C020, .faults = faults, .trace = true});
    EXPECT_EQ(DetectChip(pc.Engine()), nullptr);
    // As the shell runs it: the target selected anew, the chip forced.
    pc.Bus().SetChipBase(PhysAddr(0));
    // Detection cannot name a chip whose ID is erased, so it is forced. The 256 KB part then lies
    // at 100000000h - 40000h = FFFC0000h, the base that the expected trace shows.
    ASSERT_NE(ForceChip(pc.Engine(), 0xDA, 0x45), nullptr);
    pc.ClearTrace();

    RepairChipId(pc.Bus(), 0xDA, 0x45);
    pc.pc->SetTrace(nullptr);
    // The order is: leave ID mode, wait, six command cycles ending in 60h, wait, the maker code at
    // offset 0 and the device code at offset 1, wait, leave ID mode again.
    const std::vector<std::string> expected{
        "MW8 FFFC5555 AA", "MW8 FFFC2AAA 55", "MW8 FFFC5555 F0", "WAIT 100000",     "MW8 FFFC5555 AA",
        "MW8 FFFC2AAA 55", "MW8 FFFC5555 80", "MW8 FFFC5555 AA", "MW8 FFFC2AAA 55", "MW8 FFFC5555 60",
        "WAIT 100000",     "MW8 FFFC0000 DA", "MW8 FFFC0001 45", "WAIT 100000",     "MW8 FFFC5555 AA",
        "MW8 FFFC2AAA 55", "MW8 FFFC5555 F0",
    };
    EXPECT_EQ(pc.TraceLines(), expected);

    pc.Bus().SetChipBase(PhysAddr(0));
    const FlashChip* chip = DetectChip(pc.Engine());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->ChipName, "W29C020(C)/022/5V");
}

TEST(UnlockBootBlock, LetsTheLockedBootBlockBeWritten) {
    machine::FlashFaults faults;
    faults.boot_block_locked = true;
    const std::vector<uint8_t> old = RandomBytes(0x40000, 45);
    FlashPc pc({.id = kW29C020, .faults = faults, .contents = old});
    pc.Force();
    const uint32_t top_page = 0x40000 - 0x80;
    const std::vector<uint8_t> page = RandomBytes(0x80, 46);
    pc.Put(kImage, page);

    RunProgramChunk(pc.Engine(), ChipOffset(top_page), kImage);
    // The control step: the same call fails to store the page while the block is locked, so the
    // later success is due to the unlock.
    EXPECT_FALSE(pc.Bus().CompareBlock(ChipOffset(top_page), kImage, 0x80));

    UnlockBootBlock(pc.Bus());
    RunProgramChunk(pc.Engine(), ChipOffset(top_page), kImage);
    EXPECT_EQ(pc.Engine().Status, WriteStatus::NoFailure);
    EXPECT_TRUE(pc.Bus().CompareBlock(ChipOffset(top_page), kImage, 0x80));
}

}  // namespace
}  // namespace romsmith
