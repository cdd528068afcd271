// The record built into the program is the file the emulated parts were
// written from, and its best-confirmed row of an ID is the one they follow.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "machine/flash/chip_record.h"

namespace romsmith::machine {
namespace {

TEST(ChipRecordText, IsTheRecordFileAsItIs) {
    std::ifstream in(std::string(ROMSMITH_SOURCE_DIR) + "/tests/data/chip-facts.tsv", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_TRUE(ChipRecordText() == file.str());
    EXPECT_EQ(ChipRecord().size(), 144u) << "a row a part, the comment and the header left out";
}

TEST(ChipRecordText, TheBestConfirmedRowOfAnIdIsChosen) {
    struct Case {
        uint16_t id;
        const char* name;  // nullptr: not in the record
        const char* tested;
    };
    const Case cases[] = {
        {0x0120, "Am29F010A/B", "OK_PRE"},                             // before the untested Am29F010 of the same ID
        {0xDAC1, "W29C010(M)/W29C011A/W29EE011/W29EE012", "OK_PREW"},  // the first of two alike
        {0xBF04, "SST28SF040A", "UNTESTED"},
        {0xBFB6, "SST39SF020A", "OK_PREW"},
        {0x1234, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const RecordedChip* chip = BestRecordedChip(c.id);
        if (c.name == nullptr) {
            EXPECT_EQ(chip, nullptr);
            continue;
        }
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->name, c.name);
        EXPECT_EQ(chip->tested, c.tested);
    }
}

}  // namespace
}  // namespace romsmith::machine
