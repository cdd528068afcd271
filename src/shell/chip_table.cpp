#include "shell/chip_table.h"

#include <algorithm>
#include <array>

#include "flash/known_disagreements.h"
#include "platform/conversions.h"
#include "shell/chip_report.h"

namespace romsmith::shell {
namespace {

std::string_view ProgramFamily(ProgramRoutine routine) {
    switch (routine) {
        case ProgramRoutine::None: return "none";
        case ProgramRoutine::JedecByteProgram: return "JEDEC, byte program";
        case ProgramRoutine::AtmelByteProgram: return "JEDEC, Atmel byte program";
        case ProgramRoutine::Sst29SectorWrite: return "JEDEC, SST 29 sector write";
        case ProgramRoutine::JedecPageProgram: return "JEDEC, page write";
        case ProgramRoutine::AtmelPageWrite: return "JEDEC, Atmel page write";
        case ProgramRoutine::IntelByteProgram: return "Intel command set";
        case ProgramRoutine::SharpProgram: return "Sharp command set";
        case ProgramRoutine::PulseProgram12V: return "12 V, pulse program";
        case ProgramRoutine::EmbeddedByteProgram: return "12 V, embedded program";
        case ProgramRoutine::MacronixPulseProgram: return "Macronix single cycle";
        case ProgramRoutine::MacronixPageProgram: return "Macronix page write";
        case ProgramRoutine::Sst28SectorWrite: return "SST 28SF sector write";
    }
    return "none";
}

// The record's letters of the operations found working.
std::string TestedOperations(std::string_view tested) {
    constexpr std::array<std::pair<char, std::string_view>, 4> kOperations = {
        {{'P', "probe"}, {'R', "read"}, {'E', "erase"}, {'W', "write"}}};
    if (tested == "OK_PROBE") return "probe";
    std::string words;
    const std::string_view letters = tested.substr(std::min<size_t>(3, tested.size()));
    for (const auto& [letter, word] : kOperations) {
        if (letters.find(letter) == std::string_view::npos) continue;
        if (!words.empty()) words += ", ";
        words += word;
    }
    return words;
}

std::string DisagreementColumn(uint16_t chip_id) {
    const KnownDisagreement* known = FindKnownDisagreement(chip_id);
    if (known == nullptr) return "-";
    std::string text = "DISAGREES: " + std::string(known->disagreement);
    if (known->leaves_half_written) text += " (a write needs --known-risk)";
    return text;
}

}  // namespace

std::string RecordColumn(const std::optional<RecordedPart>& part) {
    if (!part) return "not in the record";
    const std::string named = " (" + part->name + ")";
    if (part->tested == "UNTESTED") return "untested" + named;
    const std::string operations = TestedOperations(part->tested);
    return (operations.empty() ? "tested" : "tested: " + operations) + named;
}

std::string CommandFamilyText(const FlashChip& chip) {
    std::string text(ProgramFamily(chip.ProgramChunk));
    if (chip.LockWrapped()) text += ", hub lock registers";
    return text;
}

std::vector<std::string> ChipTable(const MakerRegistry& registry, const MessageCatalogue& catalogue,
                                   const RecordOf& record_of) {
    using Row = std::array<std::string, 8>;
    std::vector<Row> rows = {
        {"Chip", "Maker", "Name", "Size", "Erase layout", "Command family", "Record", "Known disagreement"}};
    registry.ForEachChip([&](uint8_t maker, uint8_t device, const FlashChip& chip) {
        const uint16_t id = uint16_t(maker << 8 | device);
        rows.push_back({HexWord(id), std::string(chip.MakerName), std::string(chip.ChipName), SizeText(chip.SizeKb),
                        LayoutText(chip, catalogue), CommandFamilyText(chip), RecordColumn(record_of(id)),
                        DisagreementColumn(id)});
        return true;
    });
    std::array<size_t, 8> widths{};
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::vector<std::string> lines;
    for (const Row& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace romsmith::shell
