#include "flash/repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

struct Bus {
    Bus() : hardware(machine), bus(hardware) {
        machine.Calibrate(hardware);
        bus.SetChipBase(PhysAddr(0xFFFC0000));
    }
    RecordingMachine machine;
    HardwareAccess hardware;
    FlashBus bus;
};

TEST(RepairChipId, WritesTheCodesInSoftwareIdModeWithItsWaits) {
    Bus b;
    RepairChipId(b.bus, 0xDA, 0x45);
    const std::vector<Access> expected{
        W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0xF0), Wait(100000),
        W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0x80),
        W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0x60), Wait(100000),
        W(0xFFFC0000, 0xDA), W(0xFFFC0001, 0x45), Wait(100000),
        W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0xF0),
    };
    EXPECT_EQ(b.machine.log, expected);
}

TEST(UnlockBootBlock, IsSevenWriteCycles) {
    Bus b;
    UnlockBootBlock(b.bus);
    const std::vector<Access> expected{
        W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0x80), W(0xFFFC5555, 0xAA),
        W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0x40), W(0xFFFC2AAA, 0xAA),
    };
    EXPECT_EQ(b.machine.log, expected);
}

}  // namespace
}  // namespace romsmith
