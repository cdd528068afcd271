// The emulated parts held against the record of the real chips
// (tests/data/chip-facts.tsv): a part the record knows follows it, in the
// row the record confirms best where variants share an ID.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/flash/chip_catalogue.h"
#include "support/chip_facts.h"

namespace romsmith::machine {
namespace {

// The columns stay text because the test compares them with text built from the catalogue.
// LoadRecord fills the members by position, so their order must match its initialiser.
struct RecordedChip {
    uint16_t id = 0;
    std::string name, size_kb, page_size, write, features, erasers, tested;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline yields no last empty part after a closing separator. This adds it, so "a;b;" gives
    // three parts, while an empty text gives none.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text of spaces alone has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A lower rank is a better confirmation. A text not in the table ranks 6, behind even UNTESTED.
int Confirmation(const std::string& tested) {
    static const std::map<std::string, int> kOrder = {{"OK_PREW", 0}, {"OK", 1},       {"OK_PRE", 2},
                                                      {"OK_PR", 3},   {"OK_PROBE", 4}, {"UNTESTED", 5}};
    const auto it = kOrder.find(tested);
    return it == kOrder.end() ? 6 : it->second;
}

// The best-confirmed row of each ID (the first of equally confirmed ones).
std::map<uint16_t, RecordedChip> LoadRecord() {
    std::map<uint16_t, RecordedChip> chips;
    for (const std::vector<std::string>& f : testing_support::ReadChipFacts(ROMSMITH_SOURCE_DIR)) {
        // Column 12 is the highest one read below, so a shorter row is skipped.
        if (f.size() < 13) continue;
        // The two ID columns are joined as text and parsed as one hexadecimal number, so BF and B6
        // give 0xBFB6. The second must have both its digits, or the maker would land in the wrong
        // bits.
        RecordedChip c{uint16_t(std::stoul(f[0] + f[1], nullptr, 16)), f[3], f[5], f[6], f[7], f[9], f[11], f[12]};
        const auto it = chips.find(c.id);
        // The strict comparison keeps the earlier row when two are equally confirmed.
        if (it == chips.end() || Confirmation(c.tested) < Confirmation(it->second.tested)) chips[c.id] = c;
    }
    return chips;
}

// "count x bytes" groups of a layout, merged where sizes repeat.
std::string LayoutText(const BlockList& blocks, uint32_t size) {
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (const BlockGroup& g : blocks) {
        // A zero count ends the list; the groups after it are unused.
        if (g.count == 0) break;
        // Only neighbours of equal size merge: 1 x 8192 followed by 1 x 8192 becomes "2x8192B",
        // but equal sizes with another between them stay apart.
        if (!merged.empty() && merged.back().second == g.size) {
            merged.back().first += g.count;
        } else {
            merged.push_back({g.count, g.size});
        }
    }
    // A row without a layout counts as one unit of the whole chip, so a 256 KB part gives
    // "1x262144B".
    if (merged.empty()) merged.push_back({1, size});
    std::string text;
    for (const auto& [count, bytes] : merged) {
        text += (text.empty() ? "" : "+") + std::to_string(count) + "x" + std::to_string(bytes) + "B";
    }
    return text;
}

// Gives two upper-case digits with the leading zero kept, as the comparison with the record is by
// exact text.
std::string Hex(uint8_t command) {
    static const char* const kDigits = "0123456789ABCDEF";
    return {kDigits[command >> 4], kDigits[command & 15]};
}

// The erasers of the record as "command:layout" texts.
std::vector<std::string> Erasers(const RecordedChip& c) {
    std::vector<std::string> erasers;
    for (const std::string& e : Split(c.erasers, ';')) erasers.push_back(Trim(e));
    return erasers;
}

// Compares whole entries, so the command and the layout must both agree.
bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The first flag found decides, and without one the part is taken to compare the full 15 address
// bits.
UnlockDecode DecodeOf(const std::string& features) {
    if (features.find("ADDR_SHIFTED") != std::string::npos) return UnlockDecode::ByteModeX16;
    if (features.find("ADDR_AAA") != std::string::npos) return UnlockDecode::A0_A11;
    if (features.find("ADDR_2AA") != std::string::npos) return UnlockDecode::A0_A10;
    return UnlockDecode::A0_A14;
}

TEST(ChipRecord, EveryRecordedPartFollowsTheRecord) {
    const std::map<uint16_t, RecordedChip> record = LoadRecord();
    ASSERT_FALSE(record.empty()) << "tests/data/chip-facts.tsv";
    for (const auto& [id, c] : record) {
        SCOPED_TRACE(c.name + " " + c.tested);
        const CatalogueRow* part = FindCatalogueRow(id);
        if (part == nullptr) {
            ADD_FAILURE() << "no catalogue row";
            continue;
        }
        EXPECT_EQ(part->source, ChipSource::Record);
        EXPECT_EQ(std::to_string(part->size_kb), c.size_kb);
        const uint32_t size = uint32_t(part->size_kb) * 1024;
        const std::vector<std::string> erasers = Erasers(c);
        const std::string units = LayoutText(part->units, size);
        switch (part->commands) {
            case CommandSet::JedecByteProgram:
            case CommandSet::JedecSectorProgram:
                EXPECT_EQ(c.write, "JEDEC1");
                if (part->unit_erase != 0) {
                    // With a unit_erase of 0x30 and 64 sectors of 4 KB the text sought is
                    // "80/30:64x4096B". A zero command means the part has no such erase.
                    EXPECT_TRUE(Has(erasers, "80/" + Hex(part->unit_erase) + ":" + units));
                }
                if (part->block_erase != 0) {
                    // The block count is derived from the size: 256 KB in 64 KB blocks gives
                    // "4x65536B".
                    EXPECT_TRUE(Has(erasers, "80/" + Hex(part->block_erase) + ":" +
                                                 std::to_string(size / part->block_size) + "x" +
                                                 std::to_string(part->block_size) + "B"));
                }
                // Equality checks both ways: a chip erase the record lacks fails, and so does one
                // the catalogue leaves out.
                EXPECT_EQ(part->chip_erase, Has(erasers, "80/10:1x" + std::to_string(size) + "B"));
                EXPECT_EQ(part->unlock, DecodeOf(c.features));
                break;
            case CommandSet::IntelCommandUser:
                EXPECT_EQ(c.write, "82802AB");
                EXPECT_TRUE(Has(erasers, "20/D0:" + units)) << units;
                break;
            case CommandSet::JedecPageWrite:
                EXPECT_EQ(c.write, "JEDEC");
                EXPECT_EQ(std::to_string(part->page), c.page_size);
                break;
            case CommandSet::Sst28SingleCycle:
                EXPECT_TRUE(Has(erasers, "20/D0(28SF040 sector):" + units)) << units;
                break;
            default:
                // 12 V and SHARP parts: the record names no erase or write
                // method of theirs, so their datasheets hold.
                EXPECT_NE(c.write, "JEDEC1");
                break;
        }
    }
    // The loop above goes from the record to the catalogue. This one goes back, so a row that
    // names the record as its source must have its ID there.
    for (const CatalogueRow& part : ChipCatalogue()) {
        if (part.source == ChipSource::Record) {
            EXPECT_TRUE(record.count(part.jedec_id)) << part.jedec_id;
        }
    }
}

}  // namespace
}  // namespace romsmith::machine
