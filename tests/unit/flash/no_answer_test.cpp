// Where no chip answers (a bus that floats, a window reading 00h, a ROM, RAM)
// a write range stops at its first command with NoChip, instead of polling
// each block for a minute; a chip that does answer is never taken for none,
// whatever its bytes hold.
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

constexpr uint32_t k28F004Base = 0xFFF80000;  // Intel 28F004 (89A7): 8 x 64 KB

struct EmptyWindow {
    const char* name;
    uint8_t fill;    // what an address no test put a byte at reads
    bool writable;   // RAM keeps what is written; otherwise writes are lost
    bool with_data;  // the window holds bytes (a ROM, RAM) rather than fill
};

// A chip forced at the top of 4 GB over a window that holds none, and the
// write of a whole image there; the machine records every access.
struct ForcedOverAWindow {
    ForcedOverAWindow(uint16_t id, const EmptyWindow& w) {
        RegisterAllMakers(registry);
        FlashChip table_chip;
        if (registry.FindChip(uint8_t(id >> 8), uint8_t(id), table_chip) == nullptr) {
            ADD_FAILURE() << "no chip " << std::hex << id;
            return;
        }
        size = table_chip.SizeBytes();
        base = uint32_t(0x100000000ull - size);
        machine.fill = w.fill;
        if (!w.writable) machine.read_only_from = base;
        if (w.with_data) machine.Put(base, RandomBytes(size, 11));
        machine.Calibrate(hardware);
        EXPECT_NE(ForceChip(engine, uint8_t(id >> 8), uint8_t(id)), nullptr);
        EXPECT_EQ(engine.Bus.ChipBase(), PhysAddr(base));
    }

    WriteRecord WriteAnImage() {
        machine.Put(0x00400000, RandomBytes(size, 12));
        machine.log.clear();
        WriteRecord record;
        WriteRange(engine, PlanWrite(engine.Chip, size, 0, size), PhysAddr(0x00400000),
                   {PhysAddr(0x00010000), PhysAddr(0x00010000)}, record);
        return record;
    }

    RecordingMachine machine;
    HardwareAccess hardware{machine};
    MakerRegistry registry;
    FlashEngine engine{hardware, registry};
    uint32_t size = 0, base = 0;
};

class NoChipAnswers : public testing::TestWithParam<EmptyWindow> {};

TEST_P(NoChipAnswers, AnIntelRangeStopsAtItsFirstCommandWithoutErasing) {
    ForcedOverAWindow pc(0x89A7, GetParam());
    ASSERT_EQ(pc.base, k28F004Base);
    const WriteRecord record = pc.WriteAnImage();
    const RecordingMachine& machine = pc.machine;
    const FlashEngine& engine = pc.engine;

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

// The other families whose first command shows whether a chip took it: the
// JEDEC erases (sector, block, whole chip; Atmel's; SST's sector write) and
// the Macronix 12-volt block erase toggle bit 6 at once; a page write is
// judged by its page after the first attempt. Each stops at its first call
// without a second attempt and without its poll budget, in every window that
// holds no chip (a page write: in those that read one value throughout).
struct FamilyCase {
    const char* name;
    uint16_t id;
    uint8_t last_command_byte;  // written once, at command_at: no second attempt
    uint32_t command_at;        // chip offset
    uint32_t most_waited_us;    // at most one attempt before the check
};

struct FamilyWindow {
    FamilyCase family;
    EmptyWindow window;
};

class FirstCommandOfAFamily : public testing::TestWithParam<FamilyWindow> {};

TEST_P(FirstCommandOfAFamily, StopsTheRangeWhereNoChipTakesIt) {
    const FamilyCase& f = GetParam().family;
    ForcedOverAWindow pc(f.id, GetParam().window);
    const WriteRecord record = pc.WriteAnImage();
    const FlashEngine& engine = pc.engine;
    const uint32_t base = pc.base;

    EXPECT_EQ(engine.Status, WriteStatus::NoChip);
    ASSERT_EQ(record.calls.size(), 1u) << "nothing after the first call";
    EXPECT_EQ(record.calls[0].offset, 0u);
    uint32_t commands = 0, waited = 0;
    for (const Access& a : pc.machine.log) {
        if (a.kind == Access::MemWrite && a.value == f.last_command_byte && a.address == base + f.command_at)
            ++commands;
        if (a.kind == Access::Wait) waited += a.address;
    }
    EXPECT_EQ(commands, 1u) << "one command, no second attempt";
    EXPECT_LE(waited, f.most_waited_us) << "the poll budget was not spent";
    EXPECT_FALSE(engine.AnswerUnproven);
}

constexpr FamilyCase kEraseFamilies[] = {
    {"jedec_sector_erase", 0xBFB6, 0x30, 0, 0},          // SST 39SF020A
    {"jedec_boot_block_part", 0xDA0B, 0x30, 0, 0},       // W49F002U
    {"jedec_chip_erase", 0xDA8C, 0x10, 0x5555, 0},       // W49F020
    {"winbond_block_erase", 0xDA31, 0x50, 0, 0},         // W39L010
    {"atmel_chip_erase", 0x1F07, 0x10, 0x5555, 0},       // AT49F002
    {"sst_sector_write", 0xBF22, 0x20, 0, 0},            // SST 29SF010
    {"macronix_12v_block_erase", 0xC211, 0xD0, 0, 250},  // MX28F1000, after its start wait
};
// One attempt of the page write: its write wait and its polls.
constexpr FamilyCase kPageFamilies[] = {
    {"jedec_page_write", 0xBF07, 0xA0, 0x5555, 5000 + 1000 * 50},  // SST 29EE010
    {"atmel_page_write", 0x1F5D, 0xA0, 0x5555, 10000 + 100 * 10},  // AT29C512
};
constexpr EmptyWindow kWindows[] = {
    {"floating_bus", 0xFF, false, false},
    {"bus_reading_00h", 0x00, false, false},
    {"rom_holding_data", 0xFF, false, true},
    {"ram", 0xFF, true, true},
};

std::vector<FamilyWindow> FamilyWindows() {
    std::vector<FamilyWindow> cases;
    for (const FamilyCase& f : kEraseFamilies)
        for (const EmptyWindow& w : kWindows) cases.push_back({f, w});
    for (const FamilyCase& f : kPageFamilies)
        for (const EmptyWindow& w : kWindows)
            if (!w.with_data) cases.push_back({f, w});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Windows, FirstCommandOfAFamily, testing::ValuesIn(FamilyWindows()), [](const auto& instance) {
    return std::string(instance.param.family.name) + "__" + instance.param.window.name;
});

// Intel status-register parts of each kind (the plain block erase, SHARP's
// framed one, a firmware hub behind its lock registers) and a part of each
// family above, with contents whose bytes read as a busy status (00h) or as
// a ready one (FFh) before the first command, one value throughout like an
// empty window: each answers, and takes the image.
TEST(ChipsThatAnswer, AreNeverTakenForNoneWhateverTheirBytes) {
    struct Contents {
        const char* name;
        uint8_t byte;
    };
    for (uint16_t id :
         {uint16_t(0x89A7), uint16_t(0xB0C9), uint16_t(0x2008), uint16_t(0xBFB6), uint16_t(0xDA8C), uint16_t(0xDA31),
          uint16_t(0x1F07), uint16_t(0xBF22), uint16_t(0xC211), uint16_t(0xBF07), uint16_t(0x1F5D)}) {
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
