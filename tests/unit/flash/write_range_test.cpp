// The write of a range on the chip models: which units it erases, that a
// partly covered unit keeps the chip's bytes outside the range, that the
// parts which must be zero before their erase are blanked first, and what
// the observer hears of a failing chip and of the verification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "flash/write_range.h"
#include "flash_pc.h"

namespace romsmith {
namespace {

using namespace testing_support;

constexpr PhysAddr kWork{0x00600000};

// Keeps the order of the calls and any repeats, so comparing with an expected list also checks the
// erase order and that no unit is erased twice.
std::vector<uint32_t> EraseOffsets(const WriteRecord& record) {
    std::vector<uint32_t> offsets;
    for (const CallStatus& call : record.calls)
        if (call.erase) offsets.push_back(call.offset);
    return offsets;
}

// The size the chip table gives chip id; 0 when the table has no such chip.
uint32_t TableSize(uint16_t id) {
    MakerRegistry registry;
    RegisterAllMakers(registry);
    FlashChip table_chip;
    if (registry.FindChip(uint8_t(id >> 8), uint8_t(id), table_chip) == nullptr) return 0;
    return table_chip.SizeBytes();
}

struct RangeCase {
    const char* name;
    uint16_t id;
    uint32_t offset, length;
    // Empty for the parts written by page or sector, whose writes make no separate erase call.
    std::vector<uint32_t> erased;  // the erase calls' offsets
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class PartialRange : public testing::TestWithParam<RangeCase> {};

TEST_P(PartialRange, ErasesTheTouchedUnitsAndKeepsTheBytesOutside) {
    const RangeCase& c = GetParam();
    const uint32_t size = TableSize(c.id);
    ASSERT_NE(size, 0u) << "chip " << std::hex << c.id << " is in the table";
    // The old contents and the image come from different seeds, so a byte taken from the wrong
    // source shows up in the comparison.
    const std::vector<uint8_t> old = RandomBytes(size, c.id);
    FlashPc pc({.id = c.id, .contents = old});
    const FlashChip& chip = pc.Force();
    const std::vector<uint8_t> image = RandomBytes(c.length, c.offset);
    // The image holds only the range: its first byte belongs at chip offset c.offset, not at
    // offset 0.
    pc.Put(kImage, image);

    WriteRecord record;
    const WritePlan plan = PlanWrite(chip, size, c.offset, c.length);
    WriteRange(pc.Engine(), plan, kImage, {kWork, kScratch}, record);

    // The streamed text is evaluated only when the check fails, which is what makes failures[0]
    // here and *differs below valid to read.
    EXPECT_TRUE(record.failures.empty()) << record.failures.size() << " failing calls, first " << record.failures[0];
    EXPECT_EQ(EraseOffsets(record), c.erased);
    // The expected chip is the old contents with the image laid over the range, so bytes lost from
    // a partly covered unit count as differences too.
    std::vector<uint8_t> expected = old;
    std::copy(image.begin(), image.end(), expected.begin() + ptrdiff_t(c.offset));
    const std::optional<uint32_t> differs = FirstDifference(pc.ChipContents(), expected);
    EXPECT_FALSE(differs.has_value()) << "first difference at " << std::hex << *differs;
    ASSERT_FALSE(record.phases.empty());
    EXPECT_EQ(record.phases.back(), (WriteRecord::Phase{WritePhase::Writing, plan.ProgramCalls()}));
    const size_t programmed = record.calls.size() - EraseOffsets(record).size();
    EXPECT_EQ(programmed, plan.BlankingCalls() + plan.ProgramCalls()) << "the phases announce every call";
}

// The second row runs from 1F000h to 1F000h + 22000h = 41000h and so touches the 64 KB blocks at
// 10000h, 20000h, 30000h and 40000h, the first and last only in part. The whole-chip rows expect a
// single erase at 0, however short the range is.
INSTANTIATE_TEST_SUITE_P(
    Organisations, PartialRange,
    testing::Values(
        RangeCase{"InsideOneBlock", 0x01A4, 0x12345, 0x100, {0x10000}},
        RangeCase{"PartlyCoveredBlocksAtBothEnds", 0x01A4, 0x1F000, 0x22000, {0x10000, 0x20000, 0x30000, 0x40000}},
        RangeCase{"BlocksOfMixedSizes", 0x01B6, 0x3000, 0x6000, {0x0000, 0x4000, 0x6000, 0x8000}},
        RangeCase{"PartlyCoveredPages", 0xBF10, 100, 300, {}},
        RangeCase{"PartlyCoveredSectors", 0xBF13, 0x1010, 0x200, {}},
        RangeCase{"WholeChipErase", 0x1F03, 0x8000, 0x2000, {0}},
        RangeCase{"WholeChipBlankedFirst", 0x01A7, 0x1E000, 0x2000, {0}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(WriteRange, BlanksTheWholeChipBeforeItsErase) {
    FlashPc pc({.id = 0x01A7, .contents = RandomBytes(128 * 1024, 7)});
    const FlashChip& chip = pc.Force();
    const uint32_t size = chip.SizeBytes();
    pc.Put(kImage, RandomBytes(size, 8));

    WriteRecord record;
    WriteRange(pc.Engine(), PlanWrite(chip, size, 0, size), kImage, {kWork, kScratch}, record);

    const uint32_t chunks = size / chip.ChunkSize;
    EXPECT_EQ(record.phases,
              (std::vector<WriteRecord::Phase>{{WritePhase::Blanking, chunks}, {WritePhase::Writing, chunks}}));
    // With n chunks, calls 0 to n - 1 blank the chip, call n is the erase, and calls n + 1 to 2n
    // program the image.
    ASSERT_EQ(record.calls.size(), 2 * chunks + 1);
    for (uint32_t i = 0; i < chunks; ++i) {
        EXPECT_FALSE(record.calls[i].erase);
        EXPECT_EQ(record.calls[i].offset, i * chip.ChunkSize);
    }
    EXPECT_TRUE(record.calls[chunks].erase) << "the erase comes after the whole chip is blanked";
    EXPECT_TRUE(record.failures.empty());
    EXPECT_TRUE(pc.Bus().CompareBlock(ChipOffset(0), kImage, size));
}

TEST(WriteRange, TellsTheObserverOfEveryFailingCall) {
    // One cell in every 128 bytes of the range will not take its byte, so
    // every program call fails, whatever the chip's chunk size.
    constexpr uint32_t kFrom = 0x3000, kLength = 0x2000, kStep = 0x80;
    machine::FlashFaults faults;
    // The failing cells are 3000h, 3080h and so on up to 4F80h, 64 in all.
    for (uint32_t at = kFrom; at < kFrom + kLength; at += kStep) faults.program_fails_at.push_back(at);
    const std::vector<uint8_t> old = RandomBytes(0x40000, 9);
    FlashPc pc({.id = 0xBFB6, .faults = faults, .contents = old});
    const FlashChip& chip = pc.Force();
    std::vector<uint8_t> image = RandomBytes(kLength, 10);
    // A zero byte can be reached from the erased FFh only by programming, so each failing cell
    // really is asked to change.
    for (uint32_t at = 0; at < kLength; at += kStep) image[at] = 0x00;  // never skipped as erased
    pc.Put(kImage, image);

    WriteRecord record;
    WriteRange(pc.Engine(), PlanWrite(chip, 0x40000, kFrom, kLength), kImage, {kWork, kScratch}, record);

    // Two 4 KB sectors, both erase calls told; every program call reports its
    // failure, and the write goes on to the end (the verification decides).
    EXPECT_EQ(EraseOffsets(record), (std::vector<uint32_t>{0x3000, 0x4000}));
    uint32_t programs = 0;
    for (const CallStatus& call : record.calls) {
        if (call.erase) continue;
        ++programs;
        EXPECT_EQ(call.status, WriteStatus::ProgramFailure) << call;
    }
    EXPECT_EQ(programs, kLength / chip.ChunkSize);
    const std::vector<uint8_t> chip_now = pc.ChipContents();
    // The range covers the sectors at 3000h and 4000h exactly, so no neighbouring byte has any
    // reason to change, even while every program call fails.
    EXPECT_TRUE(std::equal(chip_now.begin(), chip_now.begin() + kFrom, old.begin())) << "below the range";
    EXPECT_TRUE(std::equal(chip_now.begin() + kFrom + kLength, chip_now.end(), old.begin() + kFrom + kLength))
        << "above the range";
}

TEST(VerifyRange, ComparesThePartsOfTheRangeAndNamesTheOneThatDiffers) {
    machine::FlashFaults faults;
    // Bit 0 of the cell at 21000h reads as zero whatever is written there.
    faults.stuck_zero_bits = {{0x21000, 0x01}};
    FlashPc pc({.id = 0xBFB6, .faults = faults});
    const FlashChip& chip = pc.Force();
    // The top half of the chip: 16 parts of 8 KB, the stuck bit in the fifth.
    std::vector<uint8_t> image = RandomBytes(0x20000, 11);
    // Index 1000h of the image goes to chip offset 20000h + 1000h = 21000h. Setting bit 0 makes
    // sure that the stuck cell differs; a random byte might have had it clear.
    image[0x1000] |= 0x01;
    pc.Put(kImage, image);

    WriteRecord record;
    WriteRange(pc.Engine(), PlanWrite(chip, 0x40000, 0x20000, 0x20000), kImage, {kWork, kScratch}, record);
    // Drops the parts recorded so far, so that the count below covers this verification alone.
    record.parts.clear();
    const VerifyOutcome outcome = VerifyRange(pc.Engine(), kImage, 0x20000, 0x20000, 0x40000, record);

    EXPECT_EQ(outcome.compared, 16u);
    EXPECT_EQ(outcome.differing, 1u);
    EXPECT_FALSE(outcome.Passed());
    // The observer hears of each part, those outside the range included, while compared above
    // counts just the 16 inside it.
    ASSERT_EQ(record.parts.size(), kVerifyParts);
    for (uint32_t i = 0; i < kVerifyParts; ++i) {
        const PartCheck expected = i >= 16 ? PartCheck::OutsideRange : i == 0 ? PartCheck::Differs : PartCheck::Equal;
        EXPECT_EQ(record.parts[i], expected) << "part " << i;
    }
    EXPECT_EQ(record.phases.back(), (WriteRecord::Phase{WritePhase::Verifying, kVerifyParts}));
}

struct ChangedCase {
    const char* name;
    uint16_t id;
    std::vector<uint32_t> changed_bytes;  // chip offsets where the image differs from the chip
    std::vector<uint32_t> erased;         // the erase calls' offsets
    // Kept apart from the erase list because a part written by page has changed units without any
    // erase call: OnePage expects one unit and no erase.
    uint32_t changed_units;
};

void PrintTo(const ChangedCase& c, std::ostream* out) { *out << c.name; }

class UnchangedUnits : public testing::TestWithParam<ChangedCase> {};

TEST_P(UnchangedUnits, AreNeitherErasedNorProgrammedAndCountAsDone) {
    const ChangedCase& c = GetParam();
    const uint32_t size = TableSize(c.id);
    ASSERT_NE(size, 0u) << "chip " << std::hex << c.id << " is in the table";
    const std::vector<uint8_t> old = RandomBytes(size, c.id);
    FlashPc pc({.id = c.id, .contents = old});
    const FlashChip& chip = pc.Force();
    std::vector<uint8_t> image = old;
    // The complement differs from the old byte for any value, so each listed offset is certain to
    // count as changed.
    for (uint32_t at : c.changed_bytes) image[at] = uint8_t(~image[at]);
    pc.Put(kImage, image);

    WritePlan plan = PlanWrite(chip, size, 0, size);
    // Has to run before the write: it compares the image with the chip and marks the plan's equal
    // units, which WriteRange then skips. It returns the number of units that remain to be
    // written.
    EXPECT_EQ(MarkUnchangedUnits(pc.Engine(), plan, kImage), c.changed_units);
    WriteRecord record;
    WriteRange(pc.Engine(), plan, kImage, {kWork, kScratch}, record);

    EXPECT_EQ(EraseOffsets(record), c.erased);
    const uint32_t programmed = uint32_t(record.calls.size() - EraseOffsets(record).size());
    uint32_t changed_calls = 0;
    for (const WriteUnit& unit : plan.units)
        if (!unit.unchanged) changed_calls += unit.size / plan.chunk;
    EXPECT_EQ(programmed, plan.BlankingCalls() + changed_calls) << "only the changed units are programmed";
    EXPECT_EQ(record.skipped_calls + programmed - plan.BlankingCalls(), plan.ProgramCalls())
        << "every call is either made or counted as skipped";
    // The observer gets one skip notice for each unchanged unit, whatever number of calls that
    // unit would have taken.
    EXPECT_EQ(record.skipped.size(), plan.units.size() - c.changed_units);
    const std::optional<uint32_t> differs = FirstDifference(pc.ChipContents(), image);
    EXPECT_FALSE(differs.has_value()) << "first difference at " << std::hex << *differs;
}

// In OneSector, offset 5123h lies in the 4 KB sector at 5000h, the only one erased. In
// MixedBlocks, 4001h falls in the block at 4000h and 7000h in the one at 6000h. In
// WholeChipWrittenWhole the single unit is the entire chip, so one changed byte brings an erase at
// 0.
INSTANTIATE_TEST_SUITE_P(Organisations, UnchangedUnits,
                         testing::Values(ChangedCase{"OneSector", 0xBFB6, {0x5123}, {0x5000}, 1},
                                         ChangedCase{"FirstAndLastSectors", 0xBFB6, {0x0, 0x3FFFF}, {0x0, 0x3F000}, 2},
                                         ChangedCase{"EqualImage", 0xBFB6, {}, {}, 0},
                                         ChangedCase{"MixedBlocks", 0x01B6, {0x4001, 0x7000}, {0x4000, 0x6000}, 2},
                                         ChangedCase{"OnePage", 0xBF10, {300}, {}, 1},
                                         ChangedCase{"WholeChipWrittenWhole", 0x1F03, {0x100}, {0}, 1},
                                         ChangedCase{"WholeChipEqual", 0x1F03, {}, {}, 0},
                                         ChangedCase{"BlankedChipEqual", 0x01A7, {}, {}, 0}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(PlanWrite, PlansNothingForAnEmptyRange) {
    FlashChip blanked;
    // Blanking covers the whole chip rather than the range, so a chip of this kind is the one for
    // which an empty plan matters most.
    blanked.Kind = KindOf(ChipOrganisation::WholeChip) | kZeroBeforeErase;
    blanked.ChunkSize = 128;
    const WritePlan plan = PlanWrite(blanked, 0x20000, 0x1E000, 0);
    EXPECT_TRUE(plan.units.empty());
    EXPECT_EQ(plan.BlankingCalls(), 0u) << "blanking an empty range would zero the whole chip";
}

TEST(EraseBlocks, FollowTheLayoutThePagesOrTheWholeChip) {
    FlashChip sectored;
    sectored.Kind = KindOf(ChipOrganisation::Sectored);
    // A layout entry is a count and a size in units of 128 bytes: 256 gives 8000h, 128 gives 4000h
    // and 64 gives 2000h. Two, one and two of them add up to 18000h.
    sectored.Layout = {LayoutEntry{2, 256}, LayoutEntry{1, 128}, LayoutEntry{2, 64}};
    // The list starts with 0 and then gives the end of each block, so five blocks make six entries
    // and neighbouring entries bound one block.
    EXPECT_EQ(EraseBlockEnds(sectored, 0x18000),
              (std::vector<uint32_t>{0, 0x8000, 0x10000, 0x14000, 0x16000, 0x18000}));
    FlashChip pages;
    pages.Kind = KindOf(ChipOrganisation::PageWrite);
    pages.ChunkSize = 128;
    std::vector<uint32_t> page_ends = EraseBlockEnds(pages, 0x20000);
    // 20000h / 80h is 1024 pages, and the leading 0 makes 1025 entries.
    EXPECT_EQ(page_ends.size(), 0x20000u / 128 + 1);
    EXPECT_EQ(page_ends[1], 128u);
    EXPECT_EQ(page_ends.back(), 0x20000u);
    FlashChip whole;
    whole.Kind = KindOf(ChipOrganisation::WholeChip);
    // Neither a layout nor a chunk size is set here: the size passed in is enough to bound the one
    // block.
    EXPECT_EQ(EraseBlockEnds(whole, 0x40000), (std::vector<uint32_t>{0, 0x40000}));
}

}  // namespace
}  // namespace romsmith
