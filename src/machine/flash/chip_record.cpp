/*
 * Parses the built-in tab-separated chip record and finds the row that confirms an ID best.
 * ReadRecord runs once, on first use, and the list then stays unchanged, so returned pointers
 * remain valid. Rows sharing an ID are ranked by Confirmation.
 */
#include "machine/flash/chip_record.h"

#include <array>
#include <charconv>

namespace romsmith::machine {
namespace {

constexpr size_t kMakerField = 0, kDeviceField = 1, kNameField = 3, kTestedField = 12;

// Lower is better confirmed.
int Confirmation(std::string_view tested) {
    constexpr std::array<std::string_view, 6> kOrder = {"OK_PREW", "OK", "OK_PRE", "OK_PR", "OK_PROBE", "UNTESTED"};
    for (size_t i = 0; i < kOrder.size(); ++i) {
        if (kOrder[i] == tested) return int(i);
    }
    // Unknown wording ranks 6, behind even UNTESTED at 5.
    return int(kOrder.size());
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

std::vector<RecordedChip> ReadRecord(std::string_view text) {
    std::vector<RecordedChip> chips;
    bool header = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline must be handled apart: npos + 1 wraps to 0, nothing would
        // be removed and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        // The first line that is neither blank nor a comment holds the column headings.
        if (header) {
            header = false;
            continue;
        }
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() <= kTestedField) continue;
        // The codes are joined as hex digits: BF and B5 read as BFB5h, which relies on a two-digit
        // device code.
        const std::string code = std::string(fields[kMakerField]) + std::string(fields[kDeviceField]);
        unsigned id = 0;
        if (std::from_chars(code.data(), code.data() + code.size(), id, 16).ec != std::errc()) continue;
        chips.push_back({uint16_t(id), std::string(fields[kNameField]), std::string(fields[kTestedField])});
    }
    return chips;
}

}  // namespace

const std::vector<RecordedChip>& ChipRecord() {
    static const std::vector<RecordedChip> chips = ReadRecord(ChipRecordText());
    return chips;
}

const RecordedChip* BestRecordedChip(uint16_t jedec_id) {
    const RecordedChip* best = nullptr;
    for (const RecordedChip& chip : ChipRecord()) {
        if (chip.jedec_id != jedec_id) continue;
        // The strict comparison keeps the earlier of two equally confirmed rows.
        if (best == nullptr || Confirmation(chip.tested) < Confirmation(best->tested)) best = &chip;
    }
    return best;
}

}  // namespace romsmith::machine
