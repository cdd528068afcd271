// Detection on an emulated PC: which windows it tries, what it writes, and
// how it tells a chip's codes from the array data of a chip that never
// entered its ID mode.
#include "flash/detection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "flash_pc.h"

namespace romsmith {
namespace {

using namespace testing_support;

constexpr uint16_t kSst39Sf020 = 0xBFB6;  // 256 KB, answers the six-cycle entry
constexpr uint32_t k256Kb = 0x40000;

struct TraceAccess {
    std::string kind;
    uint32_t address;
    uint32_t value;
};

std::vector<TraceAccess> Accesses(FlashPc& pc, const char* kind) {
    pc.pc->SetTrace(nullptr);
    std::vector<TraceAccess> out;
    for (const std::string& line : pc.TraceLines()) {
        if (line.rfind(kind, 0) != 0) continue;
        TraceAccess a{kind, 0, 0};
        std::sscanf(line.c_str() + 4, "%x %x", &a.address, &a.value);
        out.push_back(a);
    }
    return out;
}

// Offsets of the writes within 32 KB: the command addresses and offset 0
// are the same in every window.
std::set<uint32_t> WriteOffsets(FlashPc& pc) {
    std::set<uint32_t> offsets;
    for (const TraceAccess& a : Accesses(pc, "MW8")) {
        EXPECT_GE(a.address, 0xFFF00000u);
        offsets.insert(a.address & 0x7FFF);
    }
    return offsets;
}

const std::set<uint32_t> kDetectionWrites{0x0000, 0x2AAA, 0x5555};

TEST(Detection, EmptySocketFindsNothingAndWritesOnlyCommandAddresses) {
    FlashPc pc({.map_chip = false, .trace = true});
    EXPECT_EQ(DetectChip(pc.Engine()), nullptr);
    EXPECT_EQ(pc.Engine().Status, WriteStatus::NoChip);
    EXPECT_EQ(pc.registry.Current(), nullptr);
    EXPECT_EQ(pc.Engine().Ids.MakerId, 0xFF);
    EXPECT_EQ(pc.Engine().Ids.DeviceId, 0xFF);
    EXPECT_EQ(pc.Engine().Ids.FirstMethodMakerId, 0xFF);
    EXPECT_EQ(WriteOffsets(pc), kDetectionWrites);
    EXPECT_EQ(pc.log, (std::vector<std::string>{"Beginning Flash ROM detection...", "DetectLoop", "DetectLoop",
                                                "Flash ROM detection complete"}));
}

TEST(Detection, ChipBehindBlockedWritesIsNotFoundAndKeepsItsContents) {
    machine::FlashFaults blocked;
    blocked.write_protect = true;
    const std::vector<uint8_t> contents = RandomBytes(k256Kb, 11);
    FlashPc pc({.id = kSst39Sf020, .faults = blocked, .contents = contents, .trace = true});
    EXPECT_EQ(DetectChip(pc.Engine()), nullptr);
    EXPECT_EQ(pc.Engine().Status, WriteStatus::NoChip);
    EXPECT_EQ(pc.ChipContents(), contents);
    EXPECT_EQ(WriteOffsets(pc), kDetectionWrites);
}

TEST(Detection, ArrayDataWithAContinuationCodeIsNotTakenForCodes) {
    // A chip that never enters ID mode, whose array holds 7Fh C9h at the
    // start of the first window and B0h at 100h: followed blindly, the
    // continuation code would turn the array into SHARP's codes B0h C9h.
    machine::FlashFaults blocked;
    blocked.write_protect = true;
    std::vector<uint8_t> contents(k256Kb, 0xFF);
    contents[0x38000] = 0x7F;
    contents[0x38001] = 0xC9;
    contents[0x38100] = 0xB0;
    FlashPc pc({.id = kSst39Sf020, .faults = blocked, .contents = contents});
    EXPECT_EQ(DetectChip(pc.Engine()), nullptr);
    EXPECT_EQ(pc.registry.Current(), nullptr);
}

TEST(Detection, ChipThatAnswersInTheFirstWindowIsPlacedByItsSize) {
    FlashPc pc({.id = kSst39Sf020, .contents = RandomBytes(k256Kb, 5), .trace = true});
    const FlashChip* chip = DetectChip(pc.Engine());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->ChipName, "39SF020(A)/5V");
    EXPECT_EQ(pc.Bus().ChipBase(), PhysAddr(0xFFFC0000));
    EXPECT_FALSE(pc.Engine().LargeChip);
    EXPECT_EQ(pc.Engine().Status, WriteStatus::NoFailure);
    EXPECT_EQ(pc.Engine().Ids.MakerId, 0xBF);
    EXPECT_EQ(pc.Engine().Ids.DeviceId, 0xB6);
    EXPECT_EQ(pc.Engine().Ids.FirstMethodMakerId, 0xFF);
    // One pass, one window: the 32 KB one ending at FFFFFFFFh.
    EXPECT_EQ(pc.log, (std::vector<std::string>{"Beginning Flash ROM detection...", "DetectLoop",
                                                "Flash ROM detection complete"}));
    for (const TraceAccess& a : Accesses(pc, "MR8")) EXPECT_GE(a.address, 0xFFFF8000u);
}

TEST(Detection, ChipThatAnswersOnlyTheNinetyEntryIsFoundInTheSecondPass) {
    FlashPc pc({.id = 0x89A7, .contents = RandomBytes(0x80000, 6)});
    const FlashChip* chip = DetectChip(pc.Engine());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->ChipName, "28F004Sx series (5V/3.3V/2.7V)");
    EXPECT_EQ(pc.Bus().ChipBase(), PhysAddr(0xFFF80000));
    EXPECT_TRUE(pc.Engine().LargeChip);
    EXPECT_EQ(pc.log, (std::vector<std::string>{"Beginning Flash ROM detection...", "DetectLoop", "DetectLoop",
                                                "Flash ROM detection complete"}));
    // The first pass saw only array data, so it kept no codes.
    EXPECT_EQ(pc.Engine().Ids.FirstMethodMakerId, 0xFF);
    EXPECT_EQ(pc.Engine().Ids.FirstMethodDeviceId, 0xFF);
}

TEST(Detection, MacronixChipIsEnteredAgainBeforeItsDeviceCode) {
    FlashPc pc({.id = 0xC211, .trace = true});
    ASSERT_NE(DetectChip(pc.Engine()), nullptr);
    pc.pc->SetTrace(nullptr);
    const std::vector<std::string> lines = pc.TraceLines();
    const uint32_t base = 0xFFFF8000;  // the 128 KB part answers in the first window
    const auto maker_read = std::find(lines.begin(), lines.end(), TraceLine("MR8", base, 0xC2));
    ASSERT_NE(maker_read, lines.end());
    const auto device_read = std::find(maker_read, lines.end(), TraceLine("MR8", base + 1, 0x11));
    ASSERT_NE(device_read, lines.end());
    const std::vector<std::string> between(maker_read, device_read);
    EXPECT_EQ(CountLines(between, TraceLine("MW8", base, 0x00)), 1u) << "ID exit";
    EXPECT_EQ(CountLines(between, TraceLine("MW8", base + 0x5555, 0x90)), 1u) << "new entry";
}

TEST(Detection, PlacedChipIsTriedOnceWhereItIs) {
    FlashPc pc({.id = kSst39Sf020, .trace = true});
    pc.Bus().SetChipBase(PhysAddr(0xFFFC0000));
    ASSERT_NE(DetectChip(pc.Engine()), nullptr);
    EXPECT_EQ(pc.Bus().ChipBase(), PhysAddr(0xFFFC0000));
    for (const TraceAccess& a : Accesses(pc, "MR8")) {
        EXPECT_TRUE(a.address == 0xFFFC0000 || a.address == 0xFFFC0001) << std::hex << a.address;
    }
}

TEST(Detection, UnplacedFourMegabyteChipEndsAtTheTop) {
    FlashPc pc({.id = 0x04D4});  // MBM29F033C, 4 MB: seen through the windows' aliases
    const FlashChip* chip = DetectChip(pc.Engine());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(pc.Bus().ChipBase(), PhysAddr(0xFFC00000));
}

}  // namespace
}  // namespace romsmith
