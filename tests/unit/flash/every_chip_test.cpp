// Every chip of the makers' tables on an emulated PC carrying that chip's
// model: detection finds it at the top of 4 GB, and a whole-chip write of a
// random image through the program's write and its chip's routines reads
// back equal and verifies. Where the part disagrees with the program's row
// (kModelDifferences) the run ends as that row says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "flash_pc.h"
#include "machine/flash/chip_catalogue.h"
#include "model_differences.h"

namespace romsmith {
namespace {

using namespace testing_support;

struct TableChip {
    uint8_t maker;
    uint8_t device;
    FlashChip chip;
};

std::vector<TableChip> AllTableChips() {
    MakerRegistry registry;
    RegisterAllMakers(registry);
    std::vector<TableChip> chips;
    registry.ForEachChip([&](uint8_t maker, uint8_t device, const FlashChip& chip) {
        chips.push_back({maker, device, chip});
        return true;
    });
    return chips;
}

class EveryChip : public testing::TestWithParam<TableChip> {};

TEST_P(EveryChip, IsDetectedAndTakesAWholeRandomImage) {
    const TableChip& row = GetParam();
    const uint16_t id = uint16_t(row.maker << 8 | row.device);
    const uint32_t size = row.chip.SizeBytes();
    const machine::CatalogueRow* model_row = machine::FindCatalogueRow(id);
    ASSERT_NE(model_row, nullptr) << "no model for " << std::hex << id;
    // The model may be larger than the table's size (the SST serial parts);
    // the program then works the top `size` bytes, where it places the chip.
    const uint32_t model_size = uint32_t(model_row->size_kb) * 1024;
    ASSERT_GE(model_size, size);
    const uint32_t seed = id;
    const std::vector<uint8_t> old_contents = RandomBytes(model_size, seed);
    FlashPc pc({.id = id, .contents = old_contents});
    ASSERT_NE(pc.model, nullptr);

    const ModelDifference* difference = FindModelDifference(id);
    const FlashChip* found = DetectChip(pc.Engine());
    if (difference && difference->outcome == Outcome::NotDetected) {
        EXPECT_EQ(found, nullptr) << difference->reason;
        EXPECT_EQ(pc.ChipContents(), old_contents) << "detection changed the chip";
        return;
    }
    ASSERT_NE(found, nullptr) << "codes read " << std::hex << int(pc.Engine().Ids.MakerId) << " "
                              << int(pc.Engine().Ids.DeviceId);
    EXPECT_EQ(found->MakerName, row.chip.MakerName);
    EXPECT_EQ(found->ChipName, row.chip.ChipName);
    EXPECT_EQ(pc.Engine().Bus.ChipBase(), PhysAddr(0u - size));
    EXPECT_EQ(pc.Engine().LargeChip, row.chip.SizeKb >= 512);
    ASSERT_NE(pc.registry.Current(), nullptr);
    EXPECT_EQ(pc.registry.Current()->MakerId, row.maker);
    EXPECT_EQ(pc.ChipContents(), old_contents) << "detection changed the chip";

    const std::vector<uint8_t> image = RandomBytes(size, seed ^ 0x5A5A5A5A);
    pc.Put(kImage, image);
    WriteRecord record;
    WriteRange(pc.Engine(), PlanWrite(pc.Engine().Chip, size, 0, size), kImage, {kScratch, kScratch}, record);
    const VerifyOutcome verified = VerifyRange(pc.Engine(), kImage, 0, size, size, record);
    const std::vector<CallStatus>& failures = record.failures;
    if (difference) {
        ASSERT_EQ(difference->outcome, Outcome::FailsLoudly);
        EXPECT_FALSE(failures.empty()) << "the routines report the failure: " << difference->reason;
        EXPECT_FALSE(verified.Passed()) << "and the verify differs";
        return;
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " failing calls, first " << failures[0];
    std::vector<uint8_t> expected = old_contents;
    std::copy(image.begin(), image.end(), expected.end() - ptrdiff_t(size));
    const std::optional<uint32_t> differs = FirstDifference(pc.ChipContents(), expected);
    EXPECT_FALSE(differs.has_value()) << "first difference at " << std::hex << *differs;
    EXPECT_TRUE(verified.Passed()) << verified.differing << " of " << verified.compared << " parts differ";
}

void PrintTo(const TableChip& row, std::ostream* out) { *out << row.chip.MakerName << " " << row.chip.ChipName; }

std::string ChipTestName(const testing::TestParamInfo<TableChip>& info) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string name = std::string(info.param.chip.MakerName) + "_";
    for (uint8_t code : std::initializer_list<uint8_t>{info.param.maker, info.param.device}) {
        name += kHex[code >> 4];
        name += kHex[code & 15];
    }
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tables, EveryChip, testing::ValuesIn(AllTableChips()), ChipTestName);

}  // namespace
}  // namespace romsmith
