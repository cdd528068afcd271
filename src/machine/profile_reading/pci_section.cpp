/*
 * Turns one table describing a PCI function into a PciFunctionProfile, and converts PCI addresses
 * to and from text. ReadPciFunction first refuses unknown keys, then reads the single values
 * through the TomlReader, then checks the rules that tie values together, and reads the BARs last.
 * The small parsers only answer with a value or nullopt; the wording and the key path of a refusal
 * come from the reader. Fields are written as they are read, so after a refusal pci may be partly
 * filled.
 */
#include "machine/profile_reading/sections.h"

namespace romsmith::machine::profile_reading {
namespace {

// KnownKeys refuses a key that is not listed here, so a key newly read below has to be added to
// this list as well.
constexpr std::array<std::string_view, 9> kPciKeys = {"at",       "id",           "revision", "class",    "rom_kb",
                                                      "rom_chip", "rom_contents", "bars",     "registers"};

// The refusal in ReadPciFunction spells this number out as text, so the two have to change
// together.
constexpr size_t kMaxBars = 6;

// The colon must sit at index 4 with four digits on each side: "8086:7110" gives 0x8086 and
// 0x7110, while a shortened "86:7110" or a 0x prefix fails the length check.
std::optional<std::pair<uint16_t, uint16_t>> ParsePciId(std::string_view text) {
    if (text.size() != 9 || text[4] != ':') return std::nullopt;
    auto vendor = ParseHexDigits(text.substr(0, 4), 4);
    auto device = ParseHexDigits(text.substr(5, 4), 4);
    if (!vendor || !device || *vendor == 0xFFFF) return std::nullopt;
    return std::pair{uint16_t(*vendor), uint16_t(*device)};
}

std::optional<BarProfile> ParseBar(std::string_view text) {
    BarProfile bar;
    if (text.starts_with("io:")) {
        bar.io = true;
        text.remove_prefix(3);
    } else if (text.starts_with("mem:")) {
        text.remove_prefix(4);
    } else {
        return std::nullopt;
    }
    // The prefix is gone by now, so "io:0xD800" and "io:D800" both give 0xD800. ParseHexNumber
    // stops at 8 digits, which keeps a memory base within 32 bits.
    auto base = ParseHexNumber(text);
    if (!base) return std::nullopt;
    // I/O ranges are at least 4 ports, memory ranges at least 16 bytes, and
    // a BAR cannot hold the low bits that carry its flags.
    if (bar.io ? (*base > 0xFFFF || *base % 4 != 0) : (*base % 16 != 0)) return std::nullopt;
    bar.base = *base;
    return bar;
}

// Configuration registers set at power-on, as [offset, value] pairs.
Result<void> RegisterPresets(TomlReader& r, const Scope& s, std::string_view key, std::vector<PciRegisterPreset>& out) {
    // The reader hands back 64-bit pairs; the two ranges hold them to 0 to 0xFF, so the narrowing
    // to uint8_t below loses nothing.
    std::vector<std::pair<int64_t, int64_t>> pairs;
    TRY(r.IntegerPairs(s, key, "[offset, value]", {0, 0xFF, true}, {0, 0xFF, true}, pairs));
    // An absent key leaves pairs empty, so out ends up empty here instead of keeping its earlier
    // entries.
    out.clear();
    for (const auto& [offset, value] : pairs) out.push_back({uint8_t(offset), uint8_t(value)});
    return {};
}

}  // namespace

std::optional<PciAddress> ParsePciAddress(std::string_view text) {
    // bb:dd.f
    if (text.size() != 7 || text[2] != ':' || text[5] != '.') return std::nullopt;
    auto bus = ParseHexDigits(text.substr(0, 2), 2);
    auto device = ParseHexDigits(text.substr(3, 2), 2);
    auto function = ParseHexDigits(text.substr(6, 1), 1);
    // The digits are hex, so the highest device is written 1F (31); "00:20.0" means device 32 and
    // is refused.
    if (!bus || !device || !function || *device >= 32 || *function >= 8) return std::nullopt;
    return PciAddress{uint8_t(*bus), uint8_t(*device), uint8_t(*function)};
}

std::string PciAddressText(const PciAddress& at) {
    // Hex puts 0x in front, which substr(2) cuts off: 7 becomes "0x07" and then "07".
    auto two = [](unsigned v) { return Hex(v, 2).substr(2); };
    return two(at.bus) + ":" + two(at.device) + "." + Hex(at.function).substr(2);
}

Result<void> ReadPciFunction(TomlReader& r, const Scope& s, PciFunctionProfile& pci) {
    TRY(r.KnownKeys(s, kPciKeys));
    // Formatted accepts an absent key without a word, so a mandatory key needs this check first.
    TRY(r.Require(s, "at", "bus:device.function, like \"00:07.0\""));
    TRY(r.Formatted(s, "at", kPciAddressForm, ParsePciAddress, pci.at));
    TRY(r.Require(s, "id", "vendor:device, like \"8086:7110\""));
    std::pair<uint16_t, uint16_t> id;
    TRY(r.Formatted(s, "id", "vendor:device in hex, like \"8086:7110\" (vendor FFFF means no device)", ParsePciId, id));
    pci.vendor = id.first;
    pci.device = id.second;
    uint16_t rom_chip = 0;
    TRY(r.Integer(s, "revision", {0, 0xFF, true}, pci.revision));
    TRY(r.Integer(s, "class", {0, 0xFFFFFF, true}, pci.class_code));
    TRY(r.Integer(s, "rom_kb", {0, 16384}, pci.rom_kb));
    TRY(ChipId(r, s, "rom_chip", rom_chip));
    TRY(r.Path(s, "rom_contents", pci.rom_contents));
    TRY(RegisterPresets(r, s, "registers", pci.registers));
    // The chip ID went into a local so that pci.rom_chip is assigned only when the profile has the
    // key.
    if (s.Find("rom_chip") != nullptr) pci.rom_chip = rom_chip;
    // An expansion ROM BAR decodes a power of two of at least 2 KB.
    if (pci.rom_kb != 0 && (pci.rom_kb < 2 || (pci.rom_kb & (pci.rom_kb - 1)) != 0)) {
        // Clearing the lowest set bit of a power of two leaves 0: 64 & 63 is 0 and passes, 96 & 95
        // is 64 and lands here.
        return r.Fail(s.Name("rom_kb"),
                      "must be 0 or a power of two from 2 to 16384 (got " + std::to_string(pci.rom_kb) + ")");
    }
    if (pci.rom_kb == 0) {
        for (std::string_view key : {"rom_chip", "rom_contents"}) {
            if (s.Find(key) != nullptr) return r.Fail(s.Name(key), "needs an expansion ROM (rom_kb)");
        }
    } else if (pci.rom_contents.empty()) {
        // The default name is built from the address, so "at" must have been read by now: function
        // 00:07.0 gets rom-00-07-0.bin in the reader's folder.
        const PciAddress& a = pci.at;
        pci.rom_contents = r.Resolve("rom-" + Hex(a.bus, 2).substr(2) + "-" + Hex(a.device, 2).substr(2) + "-" +
                                     Hex(a.function).substr(2) + ".bin");
    }
    if (const toml::node* node = s.Find("bars")) {
        const toml::array* array = node->as_array();
        if (array == nullptr) return r.WrongType(s.Name("bars"), "an array of strings", *node);
        if (array->size() > kMaxBars) {
            return r.Fail(s.Name("bars"), "a function has at most 6 BARs (got " + std::to_string(array->size()) + ")");
        }
        for (size_t i = 0; i < array->size(); ++i) {
            const std::string name = TomlReader::IndexName(s.Name("bars"), i);
            const toml::value<std::string>* text = (*array)[i].as_string();
            if (text == nullptr) return r.WrongType(name, "a string like \"io:0xD800\"", (*array)[i]);
            std::optional<BarProfile> bar = ParseBar(text->get());
            if (!bar) {
                return r.Fail(name,
                              "must be \"io:\" with a port that is a multiple of 4, or \"mem:\" "
                              "with an address that is a multiple of 16, in hex, like "
                              "\"io:0xD800\" (got " +
                                  Quoted(text->get()) + ")");
            }
            pci.bars.push_back(*bar);
        }
    }
    return {};
}

}  // namespace romsmith::machine::profile_reading
