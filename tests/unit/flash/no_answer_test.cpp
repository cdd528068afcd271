// Where no chip answers (a bus that floats, a window reading 00h, a ROM, RAM)
// a write range of an Intel status-register chip stops at its first command
// with NoChip, instead of polling each block for a minute; a chip that does
// answer is never taken for none, whatever its bytes hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "flash/detection.h"
#include "flash/makers/makers.h"
#include "flash/write_range.h"
#include "flash_pc.h"
#include "support/recording_machine.h"

namespace romsmith {
namespace {

using namespace testing_support;

constexpr uint32_t k28F004Size = 0x80000;  // Intel 28F004 (89A7): 8 x 64 KB
constexpr uint32_t k28F004Base = 0xFFF80000;

struct EmptyWindow {
    const char* name;
    uint8_t fill;    // what an address no test put a byte at reads
    bool writable;   // RAM keeps what is written; otherwise writes are lost
    bool with_data;  // the window holds bytes (a ROM, RAM) rather than fill
};

class NoChipAnswers : public testing::TestWithParam<EmptyWindow> {};

TEST_P(NoChipAnswers, AnIntelRangeStopsAtItsFirstCommandWithoutErasing) {
    const EmptyWindow& w = GetParam();
    RecordingMachine machine;
    machine.fill = w.fill;
    if (!w.writable) machine.read_only_from = k28F004Base;
    if (w.with_data) machine.Put(k28F004Base, RandomBytes(k28F004Size, 11));
    HardwareAccess hardware(machine);
    MakerRegistry registry;
    RegisterAllMakers(registry);
    FlashEngine engine(hardware, registry);
    machine.Calibrate(hardware);
    ASSERT_NE(ForceChip(engine, 0x89, 0xA7), nullptr);
    ASSERT_EQ(engine.Bus.ChipBase(), PhysAddr(k28F004Base));
    machine.Put(0x00400000, RandomBytes(k28F004Size, 12));
    machine.log.clear();

    WriteRecord record;
    WriteRange(engine, PlanWrite(engine.Chip, k28F004Size, 0, k28F004Size), PhysAddr(0x00400000),
               {PhysAddr(0x00010000), PhysAddr(0x00010000)}, record);

    EXPECT_EQ(engine.Status, WriteStatus::NoChip);
    ASSERT_EQ(record.calls.size(), 1u) << "nothing after the first call";
    EXPECT_TRUE(record.calls[0].erase);
    EXPECT_EQ(record.calls[0].offset, 0u);
    // The status request and the return to the array; no erase command.
    EXPECT_EQ(machine.Writes(),
              (std::vector<Access>{W(k28F004Base, 0x70), W(k28F004Base, 0xFF), W(k28F004Base, 0xFF)}));
    EXPECT_TRUE(machine.Only(Access::Wait).empty()) << "no poll waited";
    EXPECT_FALSE(engine.AnswerUnproven);
}

INSTANTIATE_TEST_SUITE_P(Windows, NoChipAnswers,
                         testing::Values(EmptyWindow{"floating_bus", 0xFF, false, false},
                                         EmptyWindow{"bus_reading_00h", 0x00, false, false},
                                         EmptyWindow{"rom_holding_data", 0xFF, false, true},
                                         EmptyWindow{"ram", 0xFF, true, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Intel status-register parts of each kind (the plain block erase, SHARP's
// framed one, a firmware hub behind its lock registers)
// with contents whose bytes read as a busy status (00h) or as a ready one
// (FFh) before the first command: each answers, and takes the image.
TEST(ChipsThatAnswer, AreNeverTakenForNoneWhateverTheirBytes) {
    struct Contents {
        const char* name;
        uint8_t byte;
    };
    for (uint16_t id : {uint16_t(0x89A7), uint16_t(0xB0C9), uint16_t(0x2008)}) {
        for (Contents contents : {Contents{"zeros", 0x00}, Contents{"erased", 0xFF}}) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " " << contents.name);
            MakerRegistry registry;
            RegisterAllMakers(registry);
            FlashChip table_chip;
            ASSERT_NE(registry.FindChip(uint8_t(id >> 8), uint8_t(id), table_chip), nullptr);
            const uint32_t size = table_chip.SizeBytes();
            FlashPc pc({.id = id, .contents = std::vector<uint8_t>(size, contents.byte)});
            pc.Force();
            const std::vector<uint8_t> image = RandomBytes(size, id);
            pc.Put(kImage, image);
            const std::vector<CallStatus> failures = WriteWholeChip(pc.Engine(), kImage, kScratch);
            EXPECT_TRUE(failures.empty()) << failures.front();
            EXPECT_EQ(pc.ChipContents(), image);
        }
    }
}

// A failing range ends at its next erase unit when the observer says so (a
// break came); without that, every unit is still tried.
TEST(WriteRange, EndsAFailingRangeAtTheNextUnitWhenTheObserverSaysSo) {
    class StoppingRecord final : public WriteObserver {
    public:
        void PhaseStarted(WritePhase, uint32_t) override {}
        void Erased(ChipOffset at, WriteStatus) override { erased.push_back(at.value); }
        void Programmed(ChipOffset, WriteStatus) override {}
        void Skipped(ChipOffset, uint32_t) override {}
        void PartVerified(PartCheck) override {}
        bool StopAfterFailure() override {
            ++asked;
            return stop;
        }
        bool stop = false;
        int asked = 0;
        std::vector<uint32_t> erased;
    };
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        machine::FlashFaults faults;
        faults.erase_fails_at = {0x1000};  // SST 39SF020A: its second 4 KB sector
        FlashPc pc({.id = 0xBFB6, .faults = faults, .contents = RandomBytes(0x40000, 3)});
        pc.Force();
        pc.Put(kImage, RandomBytes(0x40000, 4));
        StoppingRecord record;
        record.stop = stop;
        WriteRange(pc.Engine(), PlanWrite(pc.Engine().Chip, 0x40000, 0, 0x40000), kImage, {kScratch, kScratch}, record);
        if (stop) {
            EXPECT_EQ(record.erased, (std::vector<uint32_t>{0x0000, 0x1000}));
            EXPECT_EQ(record.asked, 1);
        } else {
            EXPECT_EQ(record.erased.size(), 64u);
            EXPECT_EQ(record.asked, 62);
        }
    }
}

}  // namespace
}  // namespace romsmith
