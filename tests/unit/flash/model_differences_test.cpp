// The program's chip rows held against the emulated parts: every place where
// they disagree is a row of kModelDifferences, with its reason.
#include "model_differences.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <set>
#include <sstream>

#include "flash/known_disagreements.h"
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

// The program's own list of its known disagreements (the chip list marks
// them, a write refuses the half-writing ones) names the chips this test
// finds disagreeing, no more and no fewer. A half-written chip is one that
// fails loudly after its erase took: the sector size is what differs.
TEST(ProgramAndParts, TheProgramsListOfKnownDisagreementsNamesEachOne) {
    std::set<uint16_t> listed, found;
    for (const KnownDisagreement& known : KnownDisagreements()) {
        listed.insert(known.chip_id);
        const ModelDifference* difference = FindModelDifference(known.chip_id);
        ASSERT_NE(difference, nullptr) << Hex(known.chip_id) << " is listed but does not disagree";
        const bool half_written = difference->outcome == Outcome::FailsLoudly &&
                                  difference->aspects == uint8_t(Aspect::SectorSize);
        EXPECT_EQ(known.leaves_half_written, half_written) << Hex(known.chip_id) << ": " << difference->reason;
    }
    for (const ModelDifference& d : kModelDifferences) found.insert(d.id);
    EXPECT_EQ(listed, found);
    EXPECT_EQ(listed.size(), KnownDisagreements().size()) << "a chip listed twice";
}

}  // namespace
}  // namespace romsmith::testing_support
