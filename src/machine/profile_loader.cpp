#include "machine/profile_loader.h"

#include <toml++/toml.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "machine/bios_image.h"
#include "machine/flash/chip_catalogue.h"
#include "machine/state_file.h"

namespace romsmith::machine {
namespace {

namespace fs = std::filesystem;

using Keys = std::span<const std::string_view>;

constexpr std::array<std::string_view, 10> kTopKeys = {
    "name", "cpu", "dos", "cmos", "flash", "pci", "gate", "superio", "bios", "ctflash"};
constexpr std::array<std::string_view, 3> kCpuKeys = {"class", "mode", "mhz"};
constexpr std::array<std::string_view, 7> kDosKeys = {
    "windows", "ems", "xms", "xms_free_kb", "extended_kb", "a20", "conventional_free_kb"};
constexpr std::array<std::string_view, 3> kCmosKeys = {"size", "contents", "read_only"};
constexpr std::array<std::string_view, 11> kFlashKeys = {
    "id", "contents", "initial", "program_fails_at", "erase_fails_at", "stuck_zero_bits",
    "write_protect", "id_erased", "boot_block_locked", "lock_down", "power_fail_after_writes"};
constexpr std::array<std::string_view, 9> kPciKeys = {
    "at", "id", "revision", "class", "rom_kb", "rom_chip", "rom_contents", "bars", "registers"};
constexpr std::array<std::string_view, 5> kPciGateKeys = {"kind", "at", "reg", "mask", "value"};
constexpr std::array<std::string_view, 4> kPortGateKeys = {"kind", "port", "mask", "value"};
constexpr std::array<std::string_view, 6> kIndexGateKeys = {
    "kind", "index_port", "data_port", "reg", "mask", "value"};
constexpr std::array<std::string_view, 4> kSuperIoGateKeys = {"kind", "reg", "mask", "value"};
constexpr std::array<std::string_view, 2> kSuperIoKeys = {"port", "id"};
constexpr std::array<std::string_view, 15> kBiosKeys = {
    "interface",     "award_id",       "id_text",        "dmi",           "dmi_revision",
    "bios_vendor",   "bios_version",   "bios_date",      "system_maker",  "system_product",
    "system_version", "system_serial", "board_maker",    "board_product", "board_version"};
constexpr std::array<std::string_view, 4> kCtFlashKeys = {"port", "window", "id", "contents"};

// Upper bounds that keep a profile within what the emulated PC can hold.
constexpr int64_t kMaxMemoryKb = 3 * 1024 * 1024;  // below the PCI and ROM area
constexpr size_t kMaxDmiString = kMaxDmiStringLength;
constexpr size_t kMaxName = 255;
constexpr size_t kMaxBars = 6;

template <typename E>
struct Choice {
    std::string_view name;
    E value;
};

constexpr std::array<Choice<dos_runtime::CpuClass>, 4> kCpuClasses = {{
    {"286", dos_runtime::CpuClass::I286}, {"386", dos_runtime::CpuClass::I386}, {"486", dos_runtime::CpuClass::I486},
    {"pentium", dos_runtime::CpuClass::Pentium}}};
constexpr std::array<Choice<dos_runtime::CpuMode>, 2> kCpuModes = {
    {{"real", dos_runtime::CpuMode::Real}, {"v86", dos_runtime::CpuMode::V86}}};
constexpr std::array<Choice<dos_runtime::A20State>, 3> kA20States = {{
    {"off", dos_runtime::A20State::Off}, {"on", dos_runtime::A20State::On}, {"stuck", dos_runtime::A20State::Stuck}}};
constexpr std::array<Choice<FlashStart>, 2> kFlashStarts = {
    {{"erased", FlashStart::Erased}, {"bios", FlashStart::BiosImage}}};
constexpr std::array<Choice<BiosInterface>, 4> kBiosInterfaces = {{
    {"award", BiosInterface::Award}, {"ami", BiosInterface::Ami}, {"asus", BiosInterface::Asus},
    {"none", BiosInterface::None}}};
constexpr std::array<Choice<GateKind>, 4> kGateKinds = {{
    {"pci", GateKind::Pci}, {"port", GateKind::Port}, {"index", GateKind::Index},
    {"superio", GateKind::SuperIo}}};

std::string_view TypeName(toml::node_type type) {
    switch (type) {
        case toml::node_type::none: return "nothing";
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a floating-point number";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
    }
    return "a value";
}

std::string Hex(uint64_t value, int digits = 0) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (int(text.size()) < digits) text.insert(text.begin(), '0');
    return "0x" + text;
}

// An integer echoed the way it was written, so a message shows 0x1C0 where
// the profile has 0x1C0.
std::string IntegerText(const toml::value<int64_t>& node) {
    const int64_t value = node.get();
    const bool hex = (node.flags() & toml::value_flags::format_as_hexadecimal) ==
                     toml::value_flags::format_as_hexadecimal;
    if (hex && value >= 0) return Hex(uint64_t(value));
    return std::to_string(value);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly digits hex digits; nullopt otherwise.
std::optional<uint32_t> ParseHexDigits(std::string_view text, size_t digits) {
    if (text.size() != digits) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | uint32_t(d);
    }
    return value;
}

// A hex number with an optional 0x prefix, at most 8 digits.
std::optional<uint32_t> ParseHexNumber(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return std::nullopt;
    return ParseHexDigits(text, text.size());
}

struct Range {
    int64_t low = 0;
    int64_t high = 0;
    bool hex = false;  // registers, ports and masks read better in hex
};

// A table being read and the key path that leads to it ("" for the root).
struct Scope {
    const toml::table& table;
    std::string path;

    std::string Name(std::string_view key) const {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    const toml::node* Find(std::string_view key) const { return table.get(key); }
};

class ProfileReader {
public:
    ProfileReader(std::string label, fs::path folder)
        : label_(std::move(label)), folder_(std::move(folder)) {}

    const std::string& Error() const { return error_; }

    // Records the first problem only; later ones are consequences or can wait
    // until the first is mended.
    bool Fail(std::string_view key, std::string_view what) {
        if (error_.empty()) error_ = label_ + ": " + std::string(key) + ": " + std::string(what);
        return false;
    }

    bool KnownKeys(const Scope& scope, Keys allowed, std::string_view why = "unknown key") {
        for (auto&& [key, node] : scope.table) {
            bool known = false;
            for (std::string_view k : allowed) known = known || k == key.str();
            if (!known) return Fail(scope.Name(key.str()), why);
        }
        return true;
    }

    bool WrongType(std::string_view key, std::string_view wanted, const toml::node& node) {
        return Fail(key, "must be " + std::string(wanted) + " (got " +
                             std::string(TypeName(node.type())) + ")");
    }

    // A sub-table: nullptr when absent (or on error, which Failed() tells).
    const toml::table* SubTable(const Scope& scope, std::string_view key) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return nullptr;
        if (const toml::table* table = node->as_table()) return table;
        WrongType(scope.Name(key), "a table ([" + std::string(key) + "])", *node);
        return nullptr;
    }

    // An array of tables ([[key]]); empty when absent.
    std::vector<const toml::table*> TableArray(const Scope& scope, std::string_view key) {
        std::vector<const toml::table*> tables;
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return tables;
        const toml::array* array = node->as_array();
        if (array == nullptr) {
            WrongType(scope.Name(key), "an array of tables ([[" + std::string(key) + "]])", *node);
            return tables;
        }
        for (size_t i = 0; i < array->size(); ++i) {
            const toml::table* table = (*array)[i].as_table();
            if (table == nullptr) {
                WrongType(IndexName(scope.Name(key), i), "a table", (*array)[i]);
                return {};
            }
            tables.push_back(table);
        }
        return tables;
    }

    bool Failed() const { return !error_.empty(); }

    static std::string IndexName(std::string_view name, size_t index) {
        return std::string(name) + "[" + std::to_string(index) + "]";
    }

    bool Require(const Scope& scope, std::string_view key, std::string_view hint) {
        if (scope.Find(key) != nullptr) return true;
        return Fail(scope.Name(key), "missing (" + std::string(hint) + ")");
    }

    bool CheckInteger(std::string_view name, const toml::node& node, const Range& range, int64_t& out) {
        const toml::value<int64_t>* value = node.as_integer();
        if (value == nullptr) return WrongType(name, "an integer", node);
        const int64_t v = value->get();
        if (v < range.low || v > range.high) {
            const std::string low = range.hex ? Hex(uint64_t(range.low), 2) : std::to_string(range.low);
            const std::string high = range.hex ? Hex(uint64_t(range.high), 2) : std::to_string(range.high);
            return Fail(name, "must be from " + low + " to " + high + " (got " + IntegerText(*value) + ")");
        }
        out = v;
        return true;
    }

    template <typename T>
    bool Integer(const Scope& scope, std::string_view key, Range range, T& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        int64_t v = 0;
        if (!CheckInteger(scope.Name(key), *node, range, v)) return false;
        out = T(v);
        return true;
    }

    bool Bool(const Scope& scope, std::string_view key, bool& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        const toml::value<bool>* value = node->as_boolean();
        if (value == nullptr) return WrongType(scope.Name(key), "true or false", *node);
        out = value->get();
        return true;
    }

    bool String(const Scope& scope, std::string_view key, size_t max_bytes, std::string& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        const toml::value<std::string>* value = node->as_string();
        if (value == nullptr) return WrongType(scope.Name(key), "a string", *node);
        const std::string& text = value->get();
        if (text.size() > max_bytes) {
            return Fail(scope.Name(key), "must be at most " + std::to_string(max_bytes) +
                                             " characters (got " + std::to_string(text.size()) + ")");
        }
        if (text.find('\0') != std::string::npos) {
            return Fail(scope.Name(key), "must not hold a NUL character");
        }
        out = text;
        return true;
    }

    // A string value that a parse function turns into T; what describes the
    // accepted form.
    template <typename T, typename Parse>
    bool Formatted(const Scope& scope, std::string_view key, std::string_view what, Parse parse, T& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        const toml::value<std::string>* value = node->as_string();
        if (value == nullptr) return WrongType(scope.Name(key), "a string: " + std::string(what), *node);
        std::optional<T> parsed = parse(value->get());
        if (!parsed) return Fail(scope.Name(key), "must be " + std::string(what) + " (got " + Quoted(value->get()) + ")");
        out = *parsed;
        return true;
    }

    bool ChipId(const Scope& scope, std::string_view key, uint16_t& out) {
        return Formatted(scope, key, "4 hex digits, maker and device code, like \"BFB6\"",
                         [](std::string_view text) -> std::optional<uint16_t> {
                             auto v = ParseHexDigits(text, 4);
                             if (!v) return std::nullopt;
                             return uint16_t(*v);
                         },
                         out);
    }

    template <typename E, size_t N>
    bool Enum(const Scope& scope, std::string_view key, const std::array<Choice<E>, N>& choices, E& out) {
        std::string names;
        for (size_t i = 0; i < N; ++i) {
            if (i != 0) names += i + 1 == N ? " or " : ", ";
            names += Quoted(choices[i].name);
        }
        return Formatted(scope, key, names,
                         [&](std::string_view text) -> std::optional<E> {
                             for (const Choice<E>& c : choices)
                                 if (c.name == text) return c.value;
                             return std::nullopt;
                         },
                         out);
    }

    bool Path(const Scope& scope, std::string_view key, fs::path& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        std::string text;
        if (!String(scope, key, 4096, text)) return false;
        if (text.empty()) return Fail(scope.Name(key), "must name a file (got \"\")");
        out = Resolve(text);
        return true;
    }

    fs::path Resolve(const fs::path& path) const {
        if (path.is_absolute()) return path.lexically_normal();
        return (folder_ / path).lexically_normal();
    }

    template <typename T>
    bool IntegerList(const Scope& scope, std::string_view key, Range range, std::vector<T>& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        const toml::array* array = node->as_array();
        if (array == nullptr) return WrongType(scope.Name(key), "an array of integers", *node);
        std::vector<T> values;
        for (size_t i = 0; i < array->size(); ++i) {
            int64_t v = 0;
            if (!CheckInteger(IndexName(scope.Name(key), i), (*array)[i], range, v)) return false;
            values.push_back(T(v));
        }
        out = std::move(values);
        return true;
    }

    // An array of two-integer pairs; pair names them, like "[offset, mask]".
    bool IntegerPairs(const Scope& scope, std::string_view key, const std::string& pair_name, const Range& first,
                      const Range& second, std::vector<std::pair<int64_t, int64_t>>& out) {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return true;
        const toml::array* array = node->as_array();
        if (array == nullptr) return WrongType(scope.Name(key), "an array of " + pair_name + " pairs", *node);
        std::vector<std::pair<int64_t, int64_t>> values;
        for (size_t i = 0; i < array->size(); ++i) {
            const std::string name = IndexName(scope.Name(key), i);
            const toml::array* pair = (*array)[i].as_array();
            if (pair == nullptr) return WrongType(name, "an " + pair_name + " pair", (*array)[i]);
            if (pair->size() != 2) {
                return Fail(name, "must be an " + pair_name + " pair (got " + std::to_string(pair->size()) +
                                      " values)");
            }
            int64_t a = 0, b = 0;
            if (!CheckInteger(name + "[0]", (*pair)[0], first, a)) return false;
            if (!CheckInteger(name + "[1]", (*pair)[1], second, b)) return false;
            values.push_back({a, b});
        }
        out = std::move(values);
        return true;
    }

    bool StuckBitsList(const Scope& scope, std::string_view key, std::vector<StuckBits>& out) {
        std::vector<std::pair<int64_t, int64_t>> pairs;
        if (!IntegerPairs(scope, key, "[offset, mask]", {0, 0xFFFFFFFF, true}, {0x01, 0xFF, true}, pairs)) {
            return false;
        }
        out.clear();
        for (const auto& [offset, mask] : pairs) out.push_back({uint32_t(offset), uint8_t(mask)});
        return true;
    }

    bool RegisterPresets(const Scope& scope, std::string_view key, std::vector<PciRegisterPreset>& out) {
        std::vector<std::pair<int64_t, int64_t>> pairs;
        if (!IntegerPairs(scope, key, "[offset, value]", {0, 0xFF, true}, {0, 0xFF, true}, pairs)) return false;
        out.clear();
        for (const auto& [offset, value] : pairs) out.push_back({uint8_t(offset), uint8_t(value)});
        return true;
    }

private:
    std::string label_;
    fs::path folder_;
    std::string error_;
};

std::optional<PciAddress> ParsePciAddress(std::string_view text) {
    // bb:dd.f
    if (text.size() != 7 || text[2] != ':' || text[5] != '.') return std::nullopt;
    auto bus = ParseHexDigits(text.substr(0, 2), 2);
    auto device = ParseHexDigits(text.substr(3, 2), 2);
    auto function = ParseHexDigits(text.substr(6, 1), 1);
    if (!bus || !device || !function || *device >= 32 || *function >= 8) return std::nullopt;
    return PciAddress{uint8_t(*bus), uint8_t(*device), uint8_t(*function)};
}

constexpr std::string_view kPciAddressForm =
    "bus:device.function in hex with device below 20 and function below 8, like \"00:07.0\"";

std::string PciAddressText(const PciAddress& at) {
    auto two = [](unsigned v) { return Hex(v, 2).substr(2); };
    return two(at.bus) + ":" + two(at.device) + "." + Hex(at.function).substr(2);
}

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
    auto base = ParseHexNumber(text);
    if (!base) return std::nullopt;
    // I/O ranges are at least 4 ports, memory ranges at least 16 bytes, and
    // a BAR cannot hold the low bits that carry its flags.
    if (bar.io ? (*base > 0xFFFF || *base % 4 != 0) : (*base % 16 != 0)) return std::nullopt;
    bar.base = *base;
    return bar;
}

bool ReadCpu(ProfileReader& r, const Scope& s, dos_runtime::CpuProfile& cpu) {
    return r.KnownKeys(s, kCpuKeys) && r.Enum(s, "class", kCpuClasses, cpu.cpu_class) &&
           r.Enum(s, "mode", kCpuModes, cpu.mode) && r.Integer(s, "mhz", {1, 10000}, cpu.mhz);
}

bool ReadDos(ProfileReader& r, const Scope& s, dos_runtime::DosProfile& dos) {
    if (!(r.KnownKeys(s, kDosKeys) && r.Bool(s, "windows", dos.windows) && r.Bool(s, "ems", dos.ems) &&
          r.Bool(s, "xms", dos.xms) && r.Integer(s, "xms_free_kb", {0, kMaxMemoryKb}, dos.xms_free_kb) &&
          r.Integer(s, "extended_kb", {0, kMaxMemoryKb}, dos.extended_kb) &&
          r.Enum(s, "a20", kA20States, dos.a20) &&
          r.Integer(s, "conventional_free_kb", {0, 640}, dos.conventional_free_kb))) {
        return false;
    }
    // The XMS driver hands out extended memory; it cannot offer more.
    if (dos.xms && dos.xms_free_kb > dos.extended_kb) {
        return r.Fail(s.Name("xms_free_kb"), "must not exceed dos.extended_kb (" +
                                                 std::to_string(dos.extended_kb) + ") (got " +
                                                 std::to_string(dos.xms_free_kb) + ")");
    }
    return true;
}

bool ReadCmos(ProfileReader& r, const Scope& s, CmosProfile& cmos) {
    if (!r.KnownKeys(s, kCmosKeys)) return false;
    if (const toml::node* node = s.Find("size")) {
        int64_t size = 0;
        if (!r.CheckInteger(s.Name("size"), *node, {std::numeric_limits<int64_t>::min(),
                                                    std::numeric_limits<int64_t>::max()},
                            size)) {
            return false;
        }
        if (size != 64 && size != 128 && size != 256) {
            return r.Fail(s.Name("size"),
                          "must be 64, 128 or 256 (got " + IntegerText(*node->as_integer()) + ")");
        }
        cmos.size = uint16_t(size);
    }
    return r.Path(s, "contents", cmos.contents) &&
           r.IntegerList(s, "read_only", {0, cmos.size - 1, true}, cmos.read_only);
}

// A fault is placed on a cell of the chip; an offset beyond the chip's
// last cell would never be met and is refused as a mistake.
bool FaultsWithinChip(ProfileReader& r, const Scope& s, const FlashProfile& flash) {
    const CatalogueRow* chip = FindCatalogueRow(flash.id);
    if (chip == nullptr) return true;
    const uint32_t size = uint32_t(chip->size_kb) * 1024;
    auto within = [&](std::string_view key, size_t index, uint32_t offset) {
        if (offset < size) return true;
        return r.Fail(ProfileReader::IndexName(s.Name(key), index),
                      "must be below " + Hex(size, 2) + ", the size of chip " + Hex(flash.id, 4).substr(2) +
                          " (got " + Hex(offset, 2) + ")");
    };
    const FlashFaults& f = flash.faults;
    for (size_t i = 0; i < f.program_fails_at.size(); ++i) {
        if (!within("program_fails_at", i, f.program_fails_at[i])) return false;
    }
    for (size_t i = 0; i < f.erase_fails_at.size(); ++i) {
        if (!within("erase_fails_at", i, f.erase_fails_at[i])) return false;
    }
    for (size_t i = 0; i < f.stuck_zero_bits.size(); ++i) {
        if (!within("stuck_zero_bits", i, f.stuck_zero_bits[i].offset)) return false;
    }
    return true;
}

bool ReadFlash(ProfileReader& r, const Scope& s, FlashProfile& flash) {
    FlashFaults& f = flash.faults;
    const Range offsets{0, 0xFFFFFFFF, true};
    return r.KnownKeys(s, kFlashKeys) && r.ChipId(s, "id", flash.id) &&
           r.Path(s, "contents", flash.contents) && r.Enum(s, "initial", kFlashStarts, flash.initial) &&
           r.IntegerList(s, "program_fails_at", offsets, f.program_fails_at) &&
           r.IntegerList(s, "erase_fails_at", offsets, f.erase_fails_at) &&
           r.StuckBitsList(s, "stuck_zero_bits", f.stuck_zero_bits) &&
           r.Bool(s, "write_protect", f.write_protect) && r.Bool(s, "id_erased", f.id_erased) &&
           r.Bool(s, "boot_block_locked", f.boot_block_locked) && r.Bool(s, "lock_down", f.lock_down) &&
           r.Integer(s, "power_fail_after_writes", {0, 0xFFFFFFFF}, f.power_fail_after_writes) &&
           FaultsWithinChip(r, s, flash);
}

bool ReadPciFunction(ProfileReader& r, const Scope& s, PciFunctionProfile& pci) {
    if (!(r.KnownKeys(s, kPciKeys) && r.Require(s, "at", "bus:device.function, like \"00:07.0\"") &&
          r.Formatted(s, "at", kPciAddressForm, ParsePciAddress, pci.at) &&
          r.Require(s, "id", "vendor:device, like \"8086:7110\""))) {
        return false;
    }
    std::pair<uint16_t, uint16_t> id;
    if (!r.Formatted(s, "id", "vendor:device in hex, like \"8086:7110\" (vendor FFFF means no device)",
                     ParsePciId, id)) {
        return false;
    }
    pci.vendor = id.first;
    pci.device = id.second;
    uint16_t rom_chip = 0;
    if (!(r.Integer(s, "revision", {0, 0xFF, true}, pci.revision) &&
          r.Integer(s, "class", {0, 0xFFFFFF, true}, pci.class_code) &&
          r.Integer(s, "rom_kb", {0, 16384}, pci.rom_kb) && r.ChipId(s, "rom_chip", rom_chip) &&
          r.Path(s, "rom_contents", pci.rom_contents) && r.RegisterPresets(s, "registers", pci.registers))) {
        return false;
    }
    if (s.Find("rom_chip") != nullptr) pci.rom_chip = rom_chip;
    // An expansion ROM BAR decodes a power of two of at least 2 KB.
    if (pci.rom_kb != 0 && (pci.rom_kb < 2 || (pci.rom_kb & (pci.rom_kb - 1)) != 0)) {
        return r.Fail(s.Name("rom_kb"), "must be 0 or a power of two from 2 to 16384 (got " +
                                            std::to_string(pci.rom_kb) + ")");
    }
    if (pci.rom_kb == 0) {
        for (std::string_view key : {"rom_chip", "rom_contents"}) {
            if (s.Find(key) != nullptr) return r.Fail(s.Name(key), "needs an expansion ROM (rom_kb)");
        }
    } else if (pci.rom_contents.empty()) {
        const PciAddress& a = pci.at;
        pci.rom_contents = r.Resolve("rom-" + Hex(a.bus, 2).substr(2) + "-" + Hex(a.device, 2).substr(2) +
                                     "-" + Hex(a.function).substr(2) + ".bin");
    }
    if (const toml::node* node = s.Find("bars")) {
        const toml::array* array = node->as_array();
        if (array == nullptr) return r.WrongType(s.Name("bars"), "an array of strings", *node);
        if (array->size() > kMaxBars) {
            return r.Fail(s.Name("bars"), "a function has at most 6 BARs (got " +
                                              std::to_string(array->size()) + ")");
        }
        for (size_t i = 0; i < array->size(); ++i) {
            const std::string name = ProfileReader::IndexName(s.Name("bars"), i);
            const toml::value<std::string>* text = (*array)[i].as_string();
            if (text == nullptr) return r.WrongType(name, "a string like \"io:0xD800\"", (*array)[i]);
            std::optional<BarProfile> bar = ParseBar(text->get());
            if (!bar) {
                return r.Fail(name, "must be \"io:\" with a port that is a multiple of 4, or \"mem:\" "
                                    "with an address that is a multiple of 16, in hex, like "
                                    "\"io:0xD800\" (got " + Quoted(text->get()) + ")");
            }
            pci.bars.push_back(*bar);
        }
    }
    return true;
}

bool ReadGate(ProfileReader& r, const Scope& s, const Profile& profile, GateProfile& gate) {
    if (!(r.Require(s, "kind", "\"pci\", \"port\", \"index\" or \"superio\"") &&
          r.Enum(s, "kind", kGateKinds, gate.kind))) {
        return false;
    }
    Keys keys;
    uint32_t max_mask = 0xFF;
    std::vector<std::pair<std::string_view, std::string_view>> required;
    switch (gate.kind) {
        case GateKind::Pci:
            keys = kPciGateKeys;
            max_mask = 0xFFFFFFFF;
            required = {{"at", "the PCI function, like \"00:07.0\""},
                        {"reg", "a configuration doubleword, like 0x4C"}};
            break;
        case GateKind::Port:
            keys = kPortGateKeys;
            required = {{"port", "the I/O port"}};
            break;
        case GateKind::Index:
            keys = kIndexGateKeys;
            required = {{"index_port", "the index port"}, {"data_port", "the data port"},
                        {"reg", "the register index"}};
            break;
        case GateKind::SuperIo:
            keys = kSuperIoGateKeys;
            required = {{"reg", "the configuration register"}};
            break;
    }
    const std::string kind_text = "unknown key for a gate of kind " +
                                  std::string(Quoted(s.Find("kind")->as_string()->get()));
    if (!r.KnownKeys(s, keys, kind_text)) return false;
    required.push_back({"mask", "the bits that decide"});
    required.push_back({"value", "what the masked bits must be"});
    for (auto [key, hint] : required) {
        if (!r.Require(s, key, hint)) return false;
    }
    switch (gate.kind) {
        case GateKind::Pci: {
            if (!r.Formatted(s, "at", kPciAddressForm, ParsePciAddress, gate.at)) return false;
            bool present = false;
            for (const PciFunctionProfile& f : profile.pci) present = present || f.at == gate.at;
            if (!present) {
                return r.Fail(s.Name("at"), "no [[pci]] table has at = " + Quoted(PciAddressText(gate.at)));
            }
            // Masks cover whole configuration doublewords.
            if (!r.Integer(s, "reg", {0, 0xFC, true}, gate.reg)) return false;
            if (gate.reg % 4 != 0) {
                return r.Fail(s.Name("reg"), "must be a doubleword register, a multiple of 4 (got " +
                                                 Hex(gate.reg) + ")");
            }
            break;
        }
        case GateKind::Port:
            if (!r.Integer(s, "port", {0, 0xFFFF, true}, gate.port)) return false;
            break;
        case GateKind::Index:
            if (!(r.Integer(s, "index_port", {0, 0xFFFF, true}, gate.index_port) &&
                  r.Integer(s, "data_port", {0, 0xFFFF, true}, gate.data_port) &&
                  r.Integer(s, "reg", {0, 0xFF, true}, gate.reg))) {
                return false;
            }
            if (gate.index_port == gate.data_port) {
                return r.Fail(s.Name("data_port"), "must differ from index_port (got " +
                                                       Hex(gate.data_port) + ")");
            }
            break;
        case GateKind::SuperIo:
            if (!profile.superio) return r.Fail(s.Name("kind"), "a \"superio\" gate needs a [superio] table");
            if (!r.Integer(s, "reg", {0, 0xFF, true}, gate.reg)) return false;
            break;
    }
    if (!(r.Integer(s, "mask", {0, max_mask, true}, gate.mask) &&
          r.Integer(s, "value", {0, max_mask, true}, gate.value))) {
        return false;
    }
    if (gate.mask == 0) return r.Fail(s.Name("mask"), "must not be 0 (the gate would always hold)");
    if ((gate.value & ~gate.mask) != 0) {
        return r.Fail(s.Name("value"), "has bits outside the mask (value " + Hex(gate.value) + ", mask " +
                                           Hex(gate.mask) + "), so the gate could never hold");
    }
    return true;
}

bool ReadSuperIo(ProfileReader& r, const Scope& s, SuperIoProfile& superio) {
    if (!(r.KnownKeys(s, kSuperIoKeys) && r.Require(s, "id", "the chip's ID, like 0x8712") &&
          r.Integer(s, "port", {0, 0xFFFF, true}, superio.port) &&
          r.Integer(s, "id", {0, 0xFFFF, true}, superio.id))) {
        return false;
    }
    if (superio.port != 0x2E && superio.port != 0x4E) {
        return r.Fail(s.Name("port"), "must be 0x2E or 0x4E (got " + Hex(superio.port) + ")");
    }
    return true;
}

bool ReadBios(ProfileReader& r, const Scope& s, BiosProfile& bios) {
    if (!(r.KnownKeys(s, kBiosKeys) && r.Enum(s, "interface", kBiosInterfaces, bios.interface) &&
          r.String(s, "award_id", 8, bios.award_id) && r.String(s, "id_text", 80, bios.id_text) &&
          r.Bool(s, "dmi", bios.dmi) && r.Integer(s, "dmi_revision", {0, 0xFF, true}, bios.dmi_revision))) {
        return false;
    }
    const std::array<std::pair<std::string_view, std::string*>, 10> strings = {{
        {"bios_vendor", &bios.bios_vendor},
        {"bios_version", &bios.bios_version},
        {"bios_date", &bios.bios_date},
        {"system_maker", &bios.system_maker},
        {"system_product", &bios.system_product},
        {"system_version", &bios.system_version},
        {"system_serial", &bios.system_serial},
        {"board_maker", &bios.board_maker},
        {"board_product", &bios.board_product},
        {"board_version", &bios.board_version},
    }};
    for (auto [key, field] : strings) {
        if (!r.String(s, key, kMaxDmiString, *field)) return false;
    }
    return true;
}

bool ReadCtFlash(ProfileReader& r, const Scope& s, CtFlashProfile& ct) {
    if (!(r.KnownKeys(s, kCtFlashKeys) && r.Integer(s, "port", {0x001, 0x3FF, true}, ct.port) &&
          r.Integer(s, "window", {0, 0xFFFFFFFF, true}, ct.window) && r.ChipId(s, "id", ct.id) &&
          r.Path(s, "contents", ct.contents))) {
        return false;
    }
    // The card's jumpers place its window at one of eight 16 KB steps.
    if (ct.window < 0xC0000 || ct.window > 0xDC000 || ct.window % 0x4000 != 0) {
        return r.Fail(s.Name("window"),
                      "must be 0xC0000 plus a multiple of 0x4000, up to 0xDC000 (got " + Hex(ct.window) + ")");
    }
    return true;
}

// One file under two names (a symbolic or hard link) is the same file too.
bool SameFile(const fs::path& a, const fs::path& b) {
    if (a == b) return true;
    const std::optional<dos_runtime::FileStamp> first = dos_runtime::StampOf(a), second = dos_runtime::StampOf(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

// Two devices backed by one file would overwrite each other's contents.
bool DistinctContents(ProfileReader& r, const Profile& p) {
    std::vector<std::pair<std::string, fs::path>> files = {{"the profile", p.file},
                                                           {"cmos.contents", p.cmos.contents},
                                                           {"flash.contents", p.flash.contents}};
    for (size_t i = 0; i < p.pci.size(); ++i) {
        if (p.pci[i].rom_kb != 0) {
            files.push_back({ProfileReader::IndexName("pci", i) + ".rom_contents", p.pci[i].rom_contents});
        }
    }
    if (p.ctflash) files.push_back({"ctflash.contents", p.ctflash->contents});
    for (size_t i = 1; i < files.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (SameFile(files[i].second, files[j].second)) {
                return r.Fail(files[i].first, "names the same file as " + files[j].first + " (" +
                                                  files[i].second.string() + ")");
            }
        }
    }
    return true;
}

bool ReadProfile(ProfileReader& r, const toml::table& root, Profile& p) {
    const Scope top{root, ""};
    if (!(r.KnownKeys(top, kTopKeys) && r.String(top, "name", kMaxName, p.name))) return false;

    auto section = [&](std::string_view key, auto read, auto& into) {
        const toml::table* table = r.SubTable(top, key);
        if (table == nullptr) return !r.Failed();
        return read(r, Scope{*table, std::string(key)}, into);
    };
    if (!(section("cpu", ReadCpu, p.cpu) && section("dos", ReadDos, p.dos) &&
          section("cmos", ReadCmos, p.cmos) && section("flash", ReadFlash, p.flash))) {
        return false;
    }

    const std::vector<const toml::table*> pci = r.TableArray(top, "pci");
    if (r.Failed()) return false;
    for (size_t i = 0; i < pci.size(); ++i) {
        PciFunctionProfile function;
        const Scope s{*pci[i], ProfileReader::IndexName("pci", i)};
        if (!ReadPciFunction(r, s, function)) return false;
        for (size_t j = 0; j < p.pci.size(); ++j) {
            if (p.pci[j].at == function.at) {
                return r.Fail(s.Name("at"), Quoted(PciAddressText(function.at)) + " is already taken by " +
                                                ProfileReader::IndexName("pci", j));
            }
        }
        p.pci.push_back(std::move(function));
    }

    // Gates refer to the PCI functions and the Super I/O chip, so those come first.
    if (const toml::table* table = r.SubTable(top, "superio")) {
        SuperIoProfile superio;
        if (!ReadSuperIo(r, Scope{*table, "superio"}, superio)) return false;
        p.superio = superio;
    }
    if (r.Failed()) return false;

    const std::vector<const toml::table*> gates = r.TableArray(top, "gate");
    if (r.Failed()) return false;
    for (size_t i = 0; i < gates.size(); ++i) {
        GateProfile gate;
        if (!ReadGate(r, Scope{*gates[i], ProfileReader::IndexName("gate", i)}, p, gate)) return false;
        p.gates.push_back(gate);
    }

    if (!section("bios", ReadBios, p.bios)) return false;
    if (const toml::table* table = r.SubTable(top, "ctflash")) {
        CtFlashProfile ct;
        ct.contents = r.Resolve("ct.bin");
        if (!ReadCtFlash(r, Scope{*table, "ctflash"}, ct)) return false;
        p.ctflash = ct;
    }
    if (r.Failed()) return false;
    return DistinctContents(r, p);
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

ProfileResult ParseProfile(std::string_view text, const fs::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) absolute = file;
    absolute = absolute.lexically_normal();

    toml::table root;
    try {
        root = toml::parse(text, label);
    } catch (const toml::parse_error& error) {
        return {std::nullopt, OneLine(label + ":" + std::to_string(error.source().begin.line) + ": " +
                                      std::string(error.description()))};
    }

    Profile profile;
    profile.file = absolute;
    profile.folder = absolute.parent_path();
    profile.name = file.stem().string();
    ProfileReader reader(label, profile.folder);
    profile.cmos.contents = reader.Resolve("cmos.bin");
    profile.flash.contents = reader.Resolve("flash.bin");
    // A quoted key or value may hold a line end; the refusal stays one line.
    if (!ReadProfile(reader, root, profile)) return {std::nullopt, OneLine(reader.Error())};
    return {std::move(profile), {}};
}

ProfileResult LoadProfile(const fs::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    if (fs::is_directory(file, ec)) return {std::nullopt, label + ": is a folder, not a profile"};
    dos_runtime::FileContents read = dos_runtime::ReadWholeFile(file);
    if (!read.ok()) return {std::nullopt, read.error};
    const std::string text(read.bytes.begin(), read.bytes.end());
    return ParseProfile(text, file);
}

}  // namespace romsmith::machine
