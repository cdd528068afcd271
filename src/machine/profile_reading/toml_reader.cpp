/*
 * Reads values out of parsed TOML tables and turns the first mistake into an Error that names file
 * and key. A typical read looks its key up in the Scope, returns success if the key is absent,
 * checks the node's type, then its value, and writes the output last. The refusals all go through
 * Fail, which gives them one form; WrongType adds what was found instead. The reader keeps just a
 * label and a folder and changes neither, so reads can come in whatever order the caller likes.
 * The free functions at the top format and parse the hex numbers used in values and messages.
 */
#include "machine/profile_reading/toml_reader.h"

#include "platform/conversions.h"

namespace romsmith::machine::profile_reading {
namespace {

// The names carry their article because WrongType puts them straight into "(got ...)".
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

}  // namespace

// Digits are taken from the low end and inserted at the front. The loop body runs at least once,
// so 0 gives "0x0" and not a bare prefix. digits only pads and never cuts: Hex(7, 2) is "0x07",
// Hex(0x1C0, 2) is "0x1C0".
std::string Hex(uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (int(text.size()) < digits) text.insert(text.begin(), '0');
    return "0x" + text;
}

std::string IntegerText(const toml::value<int64_t>& node) {
    const int64_t value = node.get();
    // In toml++ the hexadecimal flag is made of the binary and octal bits together, so a test for
    // non-zero would also take 0b and 0o numbers for hex; the whole masked value has to match.
    const bool hex = (node.flags() & toml::value_flags::format_as_hexadecimal) ==
                     toml::value_flags::format_as_hexadecimal;
    // A negative value stays decimal, since the cast would turn -1 into sixteen F digits.
    if (hex && value >= 0) return Hex(uint64_t(value));
    return std::to_string(value);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Each digit moves the value up four bits: "1F" goes from 1 to 1 * 16 + 15 = 31. More than 8
// digits would push the first ones out of the 32 bits, so callers must keep digits at 8 or below.
std::optional<uint32_t> ParseHexDigits(std::string_view text, size_t digits) {
    if (text.size() != digits) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | uint32_t(d);
    }
    return value;
}

std::optional<uint32_t> ParseHexNumber(std::string_view text) {
    // The prefix is removed only when something follows it; a bare "0x" stays whole and fails on
    // its x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // The limit counts the digits after the prefix, so "0xFFFFFFFF" still passes.
    if (text.empty() || text.size() > 8) return std::nullopt;
    return ParseHexDigits(text, text.size());
}

Error TomlReader::Fail(std::string_view key, std::string_view what) const {
    return Error(label_ + ": " + std::string(key) + ": " + std::string(what));
}

Result<void> TomlReader::KnownKeys(const Scope& scope, Keys allowed, std::string_view why) const {
    // toml++ keeps a table's keys sorted, so with several unknown keys the one named is the first
    // in that order, not necessarily the first in the file.
    for (auto&& [key, node] : scope.table) {
        bool known = false;
        for (std::string_view k : allowed) known = known || k == key.str();
        if (!known) return Fail(scope.Name(key.str()), why);
    }
    return {};
}

Error TomlReader::WrongType(std::string_view key, std::string_view wanted, const toml::node& node) const {
    return Fail(key, "must be " + std::string(wanted) + " (got " + std::string(TypeName(node.type())) + ")");
}

// Absence is a success that holds nullptr, so a caller has to check the Result and then the
// pointer. The pointer leads into the parsed document, which must outlive its use.
Result<const toml::table*> TomlReader::SubTable(const Scope& scope, std::string_view key) const {
    const toml::node* node = scope.Find(key);
    if (node == nullptr) return nullptr;
    if (const toml::table* table = node->as_table()) return table;
    return WrongType(scope.Name(key), "a table ([" + std::string(key) + "])", *node);
}

Result<std::vector<const toml::table*>> TomlReader::TableArray(const Scope& scope, std::string_view key) const {
    std::vector<const toml::table*> tables;
    const toml::node* node = scope.Find(key);
    if (node == nullptr) return tables;
    const toml::array* array = node->as_array();
    if (array == nullptr) return WrongType(scope.Name(key), "an array of tables ([[" + std::string(key) + "]])", *node);
    // One element of another type refuses the whole array. The collected pointers lead into the
    // document and copy nothing.
    for (size_t i = 0; i < array->size(); ++i) {
        const toml::table* table = (*array)[i].as_table();
        if (table == nullptr) return WrongType(IndexName(scope.Name(key), i), "a table", (*array)[i]);
        tables.push_back(table);
    }
    return tables;
}

std::string TomlReader::IndexName(std::string_view name, size_t index) {
    return std::string(name) + "[" + std::to_string(index) + "]";
}

// Looks only at whether the key exists; its type and value are left to the read that follows.
Result<void> TomlReader::Require(const Scope& scope, std::string_view key, std::string_view hint) const {
    if (scope.Find(key) != nullptr) return {};
    return Fail(scope.Name(key), "missing (" + std::string(hint) + ")");
}

// Both ends of the range are allowed. as_integer does not convert, so 1.0 is refused as a
// floating-point number.
Result<int64_t> TomlReader::CheckInteger(std::string_view name, const toml::node& node, const Range& range) const {
    const toml::value<int64_t>* value = node.as_integer();
    if (value == nullptr) return WrongType(name, "an integer", node);
    const int64_t v = value->get();
    if (v < range.low || v > range.high) {
        // Bounds follow the range's hex flag, but the value is echoed as the profile wrote it:
        // with 0 to 0xFF in hex, 256 gives "must be from 0x00 to 0xFF (got 256)".
        const std::string low = range.hex ? Hex(uint64_t(range.low), 2) : std::to_string(range.low);
        const std::string high = range.hex ? Hex(uint64_t(range.high), 2) : std::to_string(range.high);
        return Fail(name, "must be from " + low + " to " + high + " (got " + IntegerText(*value) + ")");
    }
    return v;
}

Result<void> TomlReader::Bool(const Scope& scope, std::string_view key, bool& out) const {
    const toml::node* node = scope.Find(key);
    if (node == nullptr) return {};
    const toml::value<bool>* value = node->as_boolean();
    if (value == nullptr) return WrongType(scope.Name(key), "true or false", *node);
    out = value->get();
    return {};
}

Result<void> TomlReader::String(const Scope& scope, std::string_view key, size_t max_bytes, std::string& out) const {
    const toml::node* node = scope.Find(key);
    if (node == nullptr) return {};
    const toml::value<std::string>* value = node->as_string();
    if (value == nullptr) return WrongType(scope.Name(key), "a string", *node);
    const std::string& text = value->get();
    // size() counts bytes, so a non-ASCII letter in UTF-8 takes two or more of the limit.
    if (text.size() > max_bytes) {
        return Fail(scope.Name(key), "must be at most " + std::to_string(max_bytes) + " characters (got " +
                                         std::to_string(text.size()) + ")");
    }
    // TOML can write a NUL as an escape, and std::string carries it along, but a C string made
    // from the text would end there.
    if (text.find('\0') != std::string::npos) {
        return Fail(scope.Name(key), "must not hold a NUL character");
    }
    out = text;
    return {};
}

Result<void> TomlReader::Path(const Scope& scope, std::string_view key, std::filesystem::path& out) const {
    // Path looks the key up itself because String succeeds on an absent key and leaves text empty,
    // which the check below would refuse as an empty name.
    const toml::node* node = scope.Find(key);
    if (node == nullptr) return {};
    std::string text;
    TRY(String(scope, key, 4096, text));
    if (text.empty()) return Fail(scope.Name(key), "must name a file (got \"\")");
    out = Resolve(text);
    return {};
}

// Normalizing works on the text alone, so the file need not exist and links are not followed:
// folder "a/b" with "../c.bin" gives "a/c.bin".
std::filesystem::path TomlReader::Resolve(const std::filesystem::path& path) const {
    if (path.is_absolute()) return path.lexically_normal();
    return (folder_ / path).lexically_normal();
}

Result<void> TomlReader::IntegerPairs(const Scope& scope, std::string_view key, const std::string& pair_name,
                                      const Range& first, const Range& second,
                                      std::vector<std::pair<int64_t, int64_t>>& out) const {
    const toml::node* node = scope.Find(key);
    if (node == nullptr) return {};
    const toml::array* array = node->as_array();
    if (array == nullptr) return WrongType(scope.Name(key), "an array of " + pair_name + " pairs", *node);
    // Pairs are gathered in a local and moved out at the end, so a bad later pair leaves out
    // untouched.
    std::vector<std::pair<int64_t, int64_t>> values;
    for (size_t i = 0; i < array->size(); ++i) {
        const std::string name = IndexName(scope.Name(key), i);
        const toml::array* pair = (*array)[i].as_array();
        if (pair == nullptr) return WrongType(name, "an " + pair_name + " pair", (*array)[i]);
        if (pair->size() != 2) {
            return Fail(name, "must be an " + pair_name + " pair (got " + std::to_string(pair->size()) + " values)");
        }
        // The added index points at the half that is wrong: "registers[2][1]" is the second value
        // of the third pair.
        Result<int64_t> a = CheckInteger(name + "[0]", (*pair)[0], first);
        if (!a.ok()) return a.error();
        Result<int64_t> b = CheckInteger(name + "[1]", (*pair)[1], second);
        if (!b.ok()) return b.error();
        values.push_back({*a, *b});
    }
    out = std::move(values);
    return {};
}

}  // namespace romsmith::machine::profile_reading
