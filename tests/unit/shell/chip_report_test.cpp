/*
 * Builds a flash engine on an emulated PC, gives it a made-up chip and compares the text
 * OrganisationText writes for it. The text depends on the engine's chip and status and on the
 * language selected in the catalogue, so the test sets these first.
 */
#include "shell/chip_report.h"

#include <gtest/gtest.h>

#include "machine/emulated_pc.h"

namespace romsmith::shell {
namespace {

struct OrganisationCase {
    const char* name;
    FlashChip chip;
    const char* text;
};

// Kind follows from the organisation through KindOf, so a case cannot set the two at odds. The
// layout stays empty for chips without a sector list.
FlashChip Chip(uint16_t size_kb, ChipOrganisation organisation, uint16_t chunk, ChipLayout layout = {}) {
    FlashChip chip;
    chip.SizeKb = size_kb;
    chip.Kind = KindOf(organisation);
    chip.ChunkSize = chunk;
    chip.Layout = layout;
    return chip;
}

class OrganisationTextTest : public ::testing::TestWithParam<OrganisationCase> {};

TEST_P(OrganisationTextTest, DescribesTheLayoutAndSize) {
    machine::Profile profile;
    auto pc = machine::EmulatedPc::Create(profile);
    ASSERT_TRUE(pc.ok()) << pc.message();
    HardwareAccess hardware(**pc);
    MakerRegistry registry;
    FlashEngine engine(hardware, registry);
    engine.Chip = GetParam().chip;
    engine.Status = WriteStatus::NoFailure;
    MessageCatalogue catalogue;
    RegisterLanguages(catalogue);
    catalogue.SelectLanguage(1);
    EXPECT_EQ(OrganisationText(engine, catalogue), GetParam().text);
    // The chip is still set; the status alone must replace its description.
    engine.Status = WriteStatus::NoChip;
    EXPECT_EQ(OrganisationText(engine, catalogue), "N/A (Is write protect disabled?)");
}

// A layout pair is a count and a sector size in chunks: {7, 512} with 128-byte chunks is seven
// sectors of 64 KB, and {256, 4} gives 512-byte ones. Pages are counted from the size: 128 KB /
// 128 = 1024.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrganisationTextTest,
    ::testing::Values(
        OrganisationCase{"top_boot_512k",
                         Chip(512, ChipOrganisation::Sectored, 128, {{{7, 512}, {1, 256}, {2, 64}, {1, 128}}}),
                         "sectored: 7x64k,1x32k,2x8k,1x16k (512K)"},
        OrganisationCase{"uniform_2m", Chip(2048, ChipOrganisation::Sectored, 128, {{{32, 512}}}),
                         "sectored: 32x64k (2M)"},
        OrganisationCase{"small_blocks", Chip(128, ChipOrganisation::Sectored, 128, {{{256, 4}}}),
                         "sectored: 256x512b (128K)"},
        OrganisationCase{"pages", Chip(128, ChipOrganisation::PageWrite, 128), "1024 pages of 128 bytes (128K)"},
        OrganisationCase{"bulk", Chip(256, ChipOrganisation::WholeChip, 128), "bulk erase (256K)"},
        OrganisationCase{"sectors", Chip(512, ChipOrganisation::SectorWrite, 256), "2048 sectors of 256 bytes (512K)"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace romsmith::shell
