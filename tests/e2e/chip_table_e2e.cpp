// --chips: every chip of -CHIPLIST, in its order, with what the record of
// real chips says of the part (held here against the record file itself)
// and the known disagreements of docs/emulated-chips.md marked.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/chip_facts.h"
#include "support/run_program.h"

namespace romsmith::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The chip numbers of the record file, each with what was tested of its rows.
std::map<std::string, std::set<std::string>> RecordFile() {
    std::map<std::string, std::set<std::string>> ids;
    for (const std::vector<std::string>& fields : testing_support::ReadChipFacts(SourceDir().string()))
        ids[fields[0] + fields[1]].insert(fields.back());
    return ids;
}

// The rows of docs/emulated-chips.md's table of disagreements that stand.
const std::set<std::string> kDisagreeing = {"0423", "04AB", "20D5", "20D6", "0449", "04C4",
                                            "1FE9", "1FED", "1FEE", "BF04", "BF59"};

TEST(ChipTable, ListsEveryChipWithItsRecordAndTheKnownDisagreements) {
    Sandbox box;
    const Result list = box.Run({"-CHIPLIST"});
    std::vector<std::string> numbers;
    for (const std::string& line : Lines(list.out)) {
        if (line.size() > 9 && line.substr(6, 3) == " - ") numbers.push_back(line.substr(2, 4));
    }
    ASSERT_EQ(numbers.size(), 394u) << list.out;

    const Result chips = box.Run({"--chips"});
    EXPECT_EQ(chips.exit_code, 0) << chips.err;
    const std::vector<std::string> lines = Lines(chips.out);
    ASSERT_EQ(lines.size(), 395u) << "a header and a row per chip";
    EXPECT_EQ(lines[0].rfind("Chip  Maker", 0), 0u) << lines[0];
    for (const char* column : {"Name", "Size", "Erase layout", "Command family", "Record", "Known disagreement"})
        EXPECT_TRUE(Has(lines[0], column)) << lines[0];

    const std::map<std::string, std::set<std::string>> record = RecordFile();
    std::set<std::string> marked;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const std::string& row = lines[i + 1];
        SCOPED_TRACE(row);
        EXPECT_EQ(row.substr(0, 4), numbers[i]) << "the order of -CHIPLIST";
        const auto recorded = record.find(numbers[i]);
        if (recorded == record.end()) {
            EXPECT_TRUE(Has(row, "  not in the record  "));
        } else {
            // Of several rows of one ID the best-confirmed is shown.
            const bool tested = recorded->second.size() > 1 || !recorded->second.contains("UNTESTED");
            EXPECT_TRUE(Has(row, tested ? "  tested" : "  untested ("))
                << "the record says " << *recorded->second.begin();
        }
        if (Has(row, "DISAGREES: ")) marked.insert(numbers[i]);
    }
    EXPECT_EQ(marked, kDisagreeing);

    // One row whole: the part whose write is refused.
    std::string bf04;
    for (const std::string& line : lines)
        if (line.rfind("BF04", 0) == 0) bf04 = line;
    for (const char* part :
         {"SST", "28x040(A) series (5V/3V/2.7V)", "512K", "2048 sectors of 256 bytes", "SST 28SF sector write",
          "untested (SST28SF040A)", "DISAGREES: the program erases 256-byte sectors, the record has 128-byte ones",
          "(a write needs --known-risk)"})
        EXPECT_TRUE(Has(bf04, part)) << part << "\n" << bf04;
}

TEST(ChipTable, AFullStandardOutputEndsWithSix) {
    Sandbox box;
    box.SendStdoutTo("/dev/full");
    const Result chips = box.Run({"--chips"});
    EXPECT_EQ(chips.exit_code, 6);
    EXPECT_TRUE(Has(chips.err, "cannot write the standard output")) << chips.err;
}

}  // namespace
}  // namespace romsmith::e2e
