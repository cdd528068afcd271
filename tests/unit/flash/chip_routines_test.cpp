#include "flash/chip_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/detection.h"
#include "flash/makers/makers.h"
#include "flash_pc.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

struct Recorded {
    Recorded() : hardware(machine), engine(hardware, registry) {
        RegisterAllMakers(registry);
        machine.Calibrate(hardware);
    }
    RecordingMachine machine;
    HardwareAccess hardware;
    MakerRegistry registry;
    FlashEngine engine;
};

TEST(RunProgramChunk, ResetsTheStatusAndRunsWithInterruptsOff) {
    Recorded r;
    ASSERT_NE(ForceChip(r.engine, 0xBF, 0xB6), nullptr);
    r.engine.Status = WriteStatus::EraseFailure;
    r.machine.read_only_from = 0xFFFC0000;  // a ROM: nothing programs
    r.machine.memory[0x10000] = 0x12;       // the rest of the chunk is FFh
    RunProgramChunk(r.engine, ChipOffset(0), PhysAddr(0x10000));
    EXPECT_EQ(r.machine.interrupt_changes, (std::vector<bool>{false, true}));
    EXPECT_FALSE(r.machine.Writes().empty());
    // The ROM never answers the data polling: the byte fails.
    EXPECT_EQ(r.engine.Status, WriteStatus::ProgramFailure);
}

TEST(RunProgramChunk, DoesNothingWithoutAKnownChip) {
    Recorded r;
    r.engine.Status = WriteStatus::NoChip;
    RunProgramChunk(r.engine, ChipOffset(0), PhysAddr(0x10000));
    EXPECT_EQ(r.engine.Status, WriteStatus::NoFailure);
    EXPECT_TRUE(r.machine.log.empty());
    EXPECT_TRUE(r.machine.interrupt_changes.empty());
}

TEST(RunEraseBlock, RunsOnlyForAKnownChipWithAnEraseRoutine) {
    Recorded r;
    r.engine.Status = WriteStatus::ProgramFailure;
    RunEraseBlock(r.engine, ChipOffset(0));
    EXPECT_EQ(r.engine.Status, WriteStatus::ProgramFailure);
    EXPECT_TRUE(r.machine.log.empty());

    ASSERT_NE(ForceChip(r.engine, 0xDA, 0x45), nullptr);  // W29C020: page write, no erase
    r.engine.Status = WriteStatus::ProgramFailure;
    RunEraseBlock(r.engine, ChipOffset(0));
    EXPECT_EQ(r.engine.Status, WriteStatus::ProgramFailure);
    EXPECT_TRUE(r.machine.log.empty());

    ASSERT_NE(ForceChip(r.engine, 0xBF, 0xB6), nullptr);
    RunEraseBlock(r.engine, ChipOffset(0x1000));
    EXPECT_EQ(r.engine.Status, WriteStatus::NoFailure);  // plain memory does not toggle
    EXPECT_EQ(r.machine.interrupt_changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(r.machine.Writes()[5], W(0xFFFC1000, 0x30));
}

TEST(ChipRoutines, AnFFChunkWritesOnlyTheFinalReset) {
    struct Case {
        uint8_t maker, device;
        std::vector<Access> writes;
    };
    const Case cases[] = {
        {0x89, 0xA7, {W(0xFFF80000, 0xFF), W(0xFFF80000, 0xFF)}},                       // Intel
        {0xBF, 0xB6, {W(0xFFFC5555, 0xAA), W(0xFFFC2AAA, 0x55), W(0xFFFC5555, 0xF0)}},  // JEDEC
        {0x01, 0xA2, {W(0xFFFE0000, 0xFF), W(0xFFFE0000, 0xFF)}},                       // embedded 12 V
        {0x89, 0xB4, {W(0xFFFE0000, 0xFF), W(0xFFFE0000, 0xFF)}},                       // pulse 12 V
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.maker) << int(c.device));
        Recorded r;
        if (ForceChip(r.engine, c.maker, c.device) == nullptr) {
            ADD_FAILURE() << "no such chip in the tables";
            continue;
        }
        RunProgramChunk(r.engine, ChipOffset(0), PhysAddr(0x10000));  // all FFh
        EXPECT_EQ(r.machine.Writes(), c.writes);
        EXPECT_EQ(r.engine.Status, WriteStatus::NoFailure);
    }
}

TEST(ChipRoutines, PageProgramWritesTheWholeFFPage) {
    Recorded r;
    ASSERT_NE(ForceChip(r.engine, 0xDA, 0x45), nullptr);  // W29C020, 128-byte pages
    RunProgramChunk(r.engine, ChipOffset(0x80), PhysAddr(0x10000));
    size_t page_writes = 0;
    for (const Access& a : r.machine.Writes()) {
        if (a.address >= 0xFFFC0080 && a.address < 0xFFFC0100) ++page_writes;
    }
    EXPECT_EQ(page_writes, 128u);
}

// A machine shared with an operating system: it holds the processor for a
// timed section when it can, and notes where each section began and ended.
class TimedMachine final : public RecordingMachine {
public:
    bool EnterTimedSection() override {
        if (!grants) return false;
        entered.push_back(log.size());
        return true;
    }
    void LeaveTimedSection() override { left.push_back(log.size()); }
    bool grants = true;
    std::vector<size_t> entered, left;
};

TEST(ChipRoutines, APageLoadRunsInsideOneTimedSectionOrNotAtAll) {
    for (bool grants : {true, false}) {
        SCOPED_TRACE(grants ? "granted" : "refused");
        TimedMachine machine;
        machine.grants = grants;
        HardwareAccess hardware(machine);
        MakerRegistry registry;
        FlashEngine engine(hardware, registry);
        RegisterAllMakers(registry);
        machine.Calibrate(hardware);
        ASSERT_NE(ForceChip(engine, 0xDA, 0x45), nullptr);  // W29C020, 128-byte pages
        machine.log.clear();
        machine.memory[0x10000] = 0x12;
        RunProgramChunk(engine, ChipOffset(0x80), PhysAddr(0x10000));
        if (!grants) {
            EXPECT_TRUE(machine.Writes().empty()) << "nothing reaches the chip";
            EXPECT_EQ(engine.Status, WriteStatus::ProgramFailure);
            continue;
        }
        ASSERT_FALSE(machine.entered.empty());
        ASSERT_EQ(machine.entered.size(), machine.left.size());
        // The command cycles and all 128 bytes of the first load lie between
        // its enter and leave; the waits for the chip come after.
        size_t inside = 0;
        for (size_t i = machine.entered[0]; i < machine.left[0]; ++i) {
            EXPECT_NE(machine.log[i].kind, Access::Wait) << i;
            if (machine.log[i].kind == Access::MemWrite) ++inside;
        }
        EXPECT_EQ(inside, 3u + 128u);
    }
}

TEST(ChipRoutines, LockRegistersAreClosedAgainAfterAWholeWrite) {
    FlashPc pc({.id = 0x202C});  // M50FW040: 8 blocks, a register each
    pc.Force();
    pc.Put(kImage, RandomBytes(0x80000, 40));
    EXPECT_TRUE(WriteWholeChip(pc.Engine(), kImage, kScratch).empty());
    for (uint32_t block = 0; block < 8; ++block) {
        const uint8_t reg = pc.hardware->ReadPhysByte(PhysAddr(0xFFB80002 + block * 0x10000));
        EXPECT_EQ(reg & 0x01, 0x01) << block;
    }
    EXPECT_TRUE(pc.Bus().CompareBlock(ChipOffset(0), kImage, 0x80000));
}

TEST(ChipRoutines, LockedFirmwareHubRefusesWithoutTheWrapper) {
    FlashPc pc({.id = 0x202C});
    FlashChip chip = pc.Force();
    chip.LockRegisters = LockGroup::None;
    ChipContext context{pc.Bus(), chip, pc.Engine().Status, pc.Engine().AnswerUnproven};
    EraseBlock(context, ChipOffset(0x20000));
    EXPECT_EQ(pc.Engine().Status, WriteStatus::EraseFailure);
}

// A route in front of another that counts the single cycles it passes on.
class CountingRoute final : public FlashRoute {
public:
    CountingRoute(FlashRoute& inner, int& cycles) : inner_(inner), cycles_(cycles) {}
    uint8_t ReadByte(ChipOffset offset) override {
        ++cycles_;
        return inner_.ReadByte(offset);
    }
    void WriteByte(ChipOffset offset, uint8_t value) override {
        ++cycles_;
        inner_.WriteByte(offset, value);
    }
    void ReadBlock(ChipOffset offset, PhysAddr destination, uint32_t count) override {
        inner_.ReadBlock(offset, destination, count);
    }
    void WriteBlock(PhysAddr source, ChipOffset offset, uint32_t count) override {
        inner_.WriteBlock(source, offset, count);
    }
    bool CompareBlock(ChipOffset offset, PhysAddr address, uint32_t count) override {
        return inner_.CompareBlock(offset, address, count);
    }

private:
    FlashRoute& inner_;
    int& cycles_;
};

// The Intel program routine makes its cycles on the route installed when it
// is called: a route put in front of the flat one between two chunks sees
// all of the second chunk's cycles, and none once the flat route is back.
TEST(ChipRoutines, AnIntelChunkTakesTheRouteInstalledWhenItIsCalled) {
    FlashPc pc({.id = 0x8994});  // 28F001BX-T, 128-byte chunks
    pc.Force();
    const std::vector<uint8_t> image = RandomBytes(3 * 128, 7);
    pc.Put(PhysAddr(0x10000), image);
    int counted = 0;
    std::unique_ptr<FlashRoute> flat;
    struct Chunk {
        const char* before;
        bool counted;
    };
    const Chunk chunks[] = {
        {"the flat route", false}, {"a counting route in front", true}, {"the flat route again", false}};
    for (uint32_t n = 0; n < 3; ++n) {
        if (n == 1) flat = pc.Bus().Install(std::make_unique<CountingRoute>(pc.Bus().Route(), counted));
        if (n == 2) pc.Bus().Install(std::move(flat));
        const int before = counted;
        RunProgramChunk(pc.Engine(), ChipOffset(n * 128), PhysAddr(0x10000 + n * 128));
        EXPECT_EQ(pc.Engine().Status, WriteStatus::NoFailure) << chunks[n].before;
        // Every byte of the chunk is programmed: at least its three writes.
        if (chunks[n].counted) {
            EXPECT_GE(counted - before, 3 * 128) << chunks[n].before;
        } else {
            EXPECT_EQ(counted, before) << chunks[n].before;
        }
    }
    const std::vector<uint8_t> cells = pc.ChipContents();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), cells.begin()));
}

}  // namespace
}  // namespace romsmith
