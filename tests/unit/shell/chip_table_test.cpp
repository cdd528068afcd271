/*
 * Checks the text a chip's test record gets in the chip list, first cell by cell, then as a column
 * of the whole table built from the registered makers.
 */
#include "shell/chip_table.h"

#include <gtest/gtest.h>

#include <string>

#include "flash/maker_registry.h"
#include "flash/makers/makers.h"

namespace romsmith::shell {
namespace {

TEST(ChipTable, TheRecordColumnSaysWhatWasTestedOfThePart) {
    struct Case {
        std::optional<RecordedPart> part;
        const char* shown;
    };
    // The letters after OK_ name the operations, so PRE is probe, read and erase, but OK_PROBE
    // stands for the probe alone. A bare OK names no operation, and a part marked UNTESTED differs
    // from one the record lacks.
    const Case cases[] = {
        {RecordedPart{"SST39SF020A", "OK_PREW"}, "tested: probe, read, erase, write (SST39SF020A)"},
        {RecordedPart{"Am29F010A/B", "OK_PRE"}, "tested: probe, read, erase (Am29F010A/B)"},
        {RecordedPart{"SST29EE010", "OK_PR"}, "tested: probe, read (SST29EE010)"},
        {RecordedPart{"W49F020", "OK_PROBE"}, "tested: probe (W49F020)"},
        {RecordedPart{"CAT28F512", "OK"}, "tested (CAT28F512)"},
        {RecordedPart{"SST28SF040A", "UNTESTED"}, "untested (SST28SF040A)"},
        {std::nullopt, "not in the record"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordColumn(c.part), c.shown);
}

// The columns line up whatever the lengths of the names, and a chip the
// record has no part of says so.
TEST(ChipTable, ColumnsLineUpUnderTheHeader) {
    MakerRegistry registry;
    RegisterAllMakers(registry);
    MessageCatalogue catalogue;
    FillEnglish(catalogue);
    // The lookup finds no part for any chip, so every row must hold the same cell text, which the
    // loop can search for.
    const std::vector<std::string> lines = ChipTable(registry, catalogue,
                                                     [](uint16_t) { return std::optional<RecordedPart>(); });
    ASSERT_GT(lines.size(), 2u);
    const size_t record_column = lines[0].find("Record");
    ASSERT_NE(record_column, std::string::npos);
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].find("not in the record"), record_column);
        // Two blanks must part the column from even the longest cell before it.
        EXPECT_EQ(lines[i].substr(record_column - 2, 2), "  ");
    }
}

}  // namespace
}  // namespace romsmith::shell
