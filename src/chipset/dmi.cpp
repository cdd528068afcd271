#include "chipset/dmi.h"

#include <vector>

#include "chipset/bios_interfaces.h"
#include "chipset/chipset_info.h"

namespace romsmith {

namespace {

constexpr uint32_t kSegmentBase = 0xF0000;  // the physical address of the segment's first byte
constexpr uint32_t kLastEntryPoint = 0xFFE0;
constexpr uint32_t kEntryPointLength = 15;
constexpr uint8_t kLongestRow = 80;
constexpr int kBoardRow = 24;

// Little-endian: the bytes 34 12 give 0x1234. There is no bounds check; ParseDmi may call it
// because IsEntryPoint has already required 16 bytes at the entry.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

bool IsEntryPoint(std::span<const uint8_t> segment, size_t at) {
    if (at + 16 > segment.size()) return false;
    static constexpr char kAnchor[] = "_DMI_";
    for (size_t i = 0; i < 5; ++i)
        if (segment[at + i] != uint8_t(kAnchor[i])) return false;
    // The sum wraps at 8 bits, so the 15 bytes must add up to a multiple of 256.
    uint8_t sum = 0;
    for (size_t i = 0; i < kEntryPointLength; ++i) sum = uint8_t(sum + segment[at + i]);
    return sum == 0;
}

// String number k of a structure whose strings run from strings_begin up to
// set_end (the first of the two zero bytes that close the set).
std::string FetchString(std::span<const uint8_t> table, size_t strings_begin, size_t set_end, uint8_t k) {
    if (k == 0) return {};
    size_t p = strings_begin;
    // String 1 needs no skip. With "AB", 0, "CD", 0, 0 from offset 0, set_end is 5: k = 2 moves p
    // to 3 and reads "CD", while k = 3 moves p to 6, past set_end, and yields an empty text.
    for (uint8_t skipped = 1; skipped < k; ++skipped) {
        if (p >= set_end || table[p] == 0) return {};
        while (p < set_end && table[p] != 0) ++p;
        ++p;  // the string's terminator
    }
    std::string text;
    while (p < set_end && table[p] != 0 && text.size() < kMaxTextLength) text += char(table[p++]);
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void Collect(std::span<const uint8_t> table, size_t header, size_t set_end, DmiInfo& info) {
    const uint8_t type = table[header];
    const uint8_t length = table[header + 1];
    const size_t strings_begin = header + length;
    // A field beyond the formatted part is not there: it names no string.
    auto field = [&](size_t offset) -> std::string {
        if (offset >= length) return {};
        return FetchString(table, strings_begin, set_end, table[header + offset]);
    };
    switch (type) {
        case 0:
            info.DmiBiosVendor = field(0x04);
            info.DmiBiosVersion = field(0x05);
            info.DmiBiosDate = field(0x08);
            break;
        case 1:
            info.DmiSystemMaker = field(0x04);
            info.DmiSystemProduct = field(0x05);
            info.DmiSystemVersion = field(0x06);
            info.DmiSystemSerial = field(0x07);
            break;
        case 2:
            info.DmiBoardMaker = field(0x04);
            info.DmiBoardProduct = field(0x05);
            info.DmiBoardVersion = field(0x06);
            break;
        default: break;
    }
}

}  // namespace

std::string DmiInfo::DmiBoardText() const {
    std::string text;
    if (!DmiBoardMaker.empty()) text = DmiBoardMaker + " ";
    text += DmiBoardProduct;
    if (!DmiBoardVersion.empty()) text += " " + DmiBoardVersion;
    return text.substr(0, kMaxTextLength);
}

DmiParse ParseDmi(std::span<const uint8_t> segment) {
    DmiParse result;
    size_t entry = 0;
    for (size_t at = 0; at <= kLastEntryPoint; at += 16) {
        if (IsEntryPoint(segment, at)) {
            entry = at;
            result.found = true;
            break;
        }
    }
    if (!result.found) return result;

    result.table_address = Word(segment, entry + 0x08) | uint32_t(Word(segment, entry + 0x0A)) << 16;
    const uint16_t count = Word(segment, entry + 0x0C);
    result.info.revision = segment[entry + 0x0E];
    // Later firmware builds the table in memory above 1 MB: it is not in the
    // segment, and the address's low word would name unrelated bytes there.
    if (result.table_address < kSegmentBase || result.table_address - kSegmentBase >= segment.size()) return result;
    const size_t table_offset = result.table_address - kSegmentBase;
    // A table said to run past the segment ends where the segment does.
    size_t length = Word(segment, entry + 0x06);
    if (table_offset >= segment.size()) length = 0;
    length = std::min(length, segment.size() - std::min(table_offset, segment.size()));
    const std::span<const uint8_t> table = segment.subspan(std::min(table_offset, segment.size()), length);

    size_t p = 0;
    for (uint32_t n = 0; n < count && p + 4 <= length; ++n) {
        const size_t header = p;
        p += table[header + 1];
        while (p + 1 < length && !(table[p] == 0 && table[p + 1] == 0)) ++p;
        if (p + 1 < length) Collect(table, header, p, result.info);
        p += 2;
    }
    return result;
}

bool DmiBoardInfo::FindDmiBoardInfo() {
    std::vector<uint8_t> segment(kBiosSegmentSize);
    hardware_.machine().ReadBlock(RealModeAddress(kBiosSegment, 0), segment);
    const DmiParse parse = ParseDmi(segment);
    if (!parse.found) {
        log_.LogLine("DMI not found");
        return false;
    }
    info_ = parse.info;

    // A text wider than the screen starts at column 1 and is cut at 80.
    const std::string text = info_.DmiBoardText();
    const std::string shown = text.substr(0, kLongestRow);
    console_.MoveTo({.row = kBoardRow, .column = int(kLongestRow) + 1 - int(shown.size())});
    console_.Write(shown);
    console_.TranscribeRow(kBoardRow);

    if (info_.revision != 0) {
        log_.LogLine("Found DMI " + std::to_string(info_.revision >> 4) + "." + std::to_string(info_.revision & 0x0F) +
                     " board info: " + text);
    } else {
        log_.LogLine("Found DMI board info: " + text);
    }
    return true;
}

}  // namespace romsmith
