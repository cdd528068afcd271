// The program's chip rows held against the emulated parts: every place where
// they disagree is a row of kModelDifferences, with its reason.
#include "model_differences.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <set>
#include <sstream>

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"
#include "machine/flash/chip_catalogue.h"

namespace romsmith::testing_support {
namespace {

// setw holds only for the next output, so it must directly serve the id; 4ABh becomes "04AB".
std::string Hex(uint16_t id) {
    std::ostringstream out;
    out << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << id;
    return out.str();
}

// Walks the chips first and the difference rows second, because a row whose id belongs to no chip
// would go unseen in the first walk.
TEST(ProgramAndParts, EveryDisagreementIsARowWithItsReason) {
    MakerRegistry registry;
    RegisterAllMakers(registry);
    std::set<uint16_t> program_ids;
    registry.ForEachChip([&](uint8_t maker, uint8_t device, const FlashChip& chip) {
        const uint16_t id = uint16_t(maker << 8 | device);
        program_ids.insert(id);
        const machine::CatalogueRow* part = machine::FindCatalogueRow(id);
        EXPECT_NE(part, nullptr) << Hex(id) << " has no emulated part";
        // EXPECT_NE does not leave the callback, and ASSERT_NE cannot be used in one that returns
        // a value, so null needs its own exit.
        if (part == nullptr) return true;
        const ModelDifference* known = FindModelDifference(id);
        const uint8_t found = DifferencesOf(chip, *part);
        // A chip without a row counts as having no aspects, so a new disagreement and a vanished
        // one both fail.
        EXPECT_EQ(AspectNames(found), AspectNames(known ? known->aspects : 0))
            << Hex(id) << " " << chip.ChipName << (known ? std::string(": ") + known->reason : std::string());
        return true;
    });
    for (const ModelDifference& d : kModelDifferences) {
        EXPECT_TRUE(program_ids.count(d.id)) << Hex(d.id) << " is no chip of the program's tables";
    }
}

}  // namespace
}  // namespace romsmith::testing_support
