// Detection where no chip answers: an empty socket and a chip whose writes
// the chipset blocks. Neither needs a chip model; the bus is plain memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "flash/detection.h"
#include "flash/makers/makers.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

struct Detector {
    Detector()
        : hardware(machine), engine(hardware, registry, [this](std::string_view text) { log.emplace_back(text); }) {
        RegisterAllMakers(registry);
        machine.Calibrate(hardware);
    }
    // Chip offsets of every write, relative to the window it went to.
    std::set<uint32_t> WriteOffsetsFromWindows() const {
        std::set<uint32_t> offsets;
        for (const Access& a : machine.Writes()) offsets.insert(a.address & 0x7FFF);
        return offsets;
    }
    RecordingMachine machine;
    HardwareAccess hardware;
    MakerRegistry registry;
    FlashEngine engine;
    std::vector<std::string> log;
};

const std::vector<std::string> kDetectionLog{"Beginning Flash ROM detection...", "DetectLoop", "DetectLoop",
                                             "Flash ROM detection complete"};

TEST(DetectChip, EmptySocketFindsNothingAndKeepsTheCodesAtFF) {
    Detector d;
    d.engine.Ids = DetectedIds{0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(DetectChip(d.engine), nullptr);
    EXPECT_EQ(d.engine.Status, WriteStatus::NoChip);
    EXPECT_EQ(d.registry.Current(), nullptr);
    EXPECT_EQ(d.engine.Ids.MakerId, 0xFF);
    EXPECT_EQ(d.engine.Ids.DeviceId, 0xFF);
    EXPECT_EQ(d.engine.Ids.FirstMethodMakerId, 0xFF);
    EXPECT_EQ(d.engine.Ids.FirstMethodDeviceId, 0xFF);
    EXPECT_EQ(d.log, kDetectionLog);
    EXPECT_EQ(d.WriteOffsetsFromWindows(), (std::set<uint32_t>{0x0000, 0x2AAA, 0x5555}));
    // Every window from 32 KB to 1 MB was tried, twice.
    std::multiset<uint32_t> array_reads;
    for (const Access& a : d.machine.Only(Access::MemRead)) array_reads.insert(a.address);
    for (uint32_t n = 15; n <= 20; ++n) EXPECT_GE(array_reads.count(0u - (1u << n)), 2u) << n;
    // The ID reads ran with interrupts off, which are on again at the end.
    EXPECT_FALSE(d.machine.interrupt_changes.empty());
    EXPECT_TRUE(d.machine.interrupts);
}

TEST(DetectChip, BlockedWritesLeaveTheChipUntouchedAndFindNothing) {
    Detector d;
    // A ROM holding data with a plausible "maker code" at offset 0 of every
    // window; the writes never reach it.
    d.machine.read_only_from = 0xFFF00000;
    for (uint32_t n = 15; n <= 20; ++n) {
        const uint32_t window = 0u - (1u << n);
        d.machine.memory[window] = 0x89;
        d.machine.memory[window + 1] = 0xB4;
    }
    const auto before = d.machine.memory;
    EXPECT_EQ(DetectChip(d.engine), nullptr);
    EXPECT_EQ(d.engine.Status, WriteStatus::NoChip);
    EXPECT_EQ(d.engine.Ids.MakerId, 0xFF);
    EXPECT_EQ(d.machine.memory, before);
    EXPECT_EQ(d.WriteOffsetsFromWindows(), (std::set<uint32_t>{0x0000, 0x2AAA, 0x5555}));
}

TEST(DetectChip, PlacedChipIsTriedInOneWindowAndStaysWhereItIs) {
    Detector d;
    d.engine.Bus.SetChipBase(PhysAddr(0x000E0000));
    EXPECT_EQ(DetectChip(d.engine), nullptr);
    EXPECT_EQ(d.engine.Bus.ChipBase(), PhysAddr(0x000E0000));
    for (const Access& a : d.machine.log) {
        if (a.kind == Access::MemRead || a.kind == Access::MemWrite) {
            EXPECT_GE(a.address, 0x000E0000u);
            EXPECT_LT(a.address, 0x000F0000u);
        }
    }
}

TEST(DetectChip, FailureForgetsAChipKnownBefore) {
    Detector d;
    ASSERT_NE(ForceChip(d.engine, 0xBF, 0xB6), nullptr);
    ASSERT_NE(d.registry.Current(), nullptr);
    d.engine.Bus.SetChipBase(PhysAddr(0));
    EXPECT_EQ(DetectChip(d.engine), nullptr);
    EXPECT_EQ(d.registry.Current(), nullptr);
    EXPECT_EQ(d.engine.Chip.ChipName, "");
}

TEST(ForceChip, PlacesAnUnplacedChipByItsSize) {
    Detector d;
    const FlashChip* chip = ForceChip(d.engine, 0x89, 0xAD);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->ChipName, "82802AB/3.3V (Firmware Hub)");
    EXPECT_EQ(d.engine.Bus.ChipBase(), PhysAddr(0xFFF80000));
    EXPECT_TRUE(d.engine.LargeChip);
    EXPECT_EQ(d.engine.Status, WriteStatus::NoFailure);
    EXPECT_TRUE(d.machine.log.empty());  // the chip is not read

    d.engine.Bus.SetChipBase(PhysAddr(0xD0000));
    EXPECT_EQ(ForceChip(d.engine, 0x89, 0x00), nullptr);
    EXPECT_EQ(d.engine.Status, WriteStatus::NoChip);
    EXPECT_EQ(d.registry.Current(), nullptr);
    EXPECT_EQ(d.engine.Bus.ChipBase(), PhysAddr(0xD0000));
}

}  // namespace
}  // namespace romsmith
