#pragma once
// A checked reader of TOML tables: each value is read with its type, its
// range and the keys its table may hold, and the first mistake becomes one
// refusal that names the file and the key path ("file: pci[0].rom_kb: ...").
// It knows nothing of what a profile holds; the section readers do.
#include <toml++/toml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace romsmith::machine::profile_reading {

// The keys a table may hold.
using Keys = std::span<const std::string_view>;

// One accepted word of a string value and what it stands for.
template <typename E>
struct Choice {
    std::string_view name;
    E value;
};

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

// value in upper-case hex with a 0x prefix, at least digits digits.
std::string Hex(uint64_t value, int digits = 0);

// An integer echoed the way it was written, so a message shows 0x1C0 where
// the profile has 0x1C0.
std::string IntegerText(const toml::value<int64_t>& node);

std::string Quoted(std::string_view text);

// Exactly digits hex digits; nullopt otherwise.
std::optional<uint32_t> ParseHexDigits(std::string_view text, size_t digits);

// A hex number with an optional 0x prefix, at most 8 digits.
std::optional<uint32_t> ParseHexNumber(std::string_view text);

// Every read returns the first mistake it finds as an Error that names the
// file and key; an absent optional key leaves its output as it was (the
// default).
class TomlReader {
public:
    // label names the file in messages; relative paths resolve against folder.
    TomlReader(std::string label, std::filesystem::path folder)
        : label_(std::move(label)), folder_(std::move(folder)) {}

    // The refusal for key, labelled with the file.
    romsmith::Error Fail(std::string_view key, std::string_view what) const;

    Result<void> KnownKeys(const Scope& scope, Keys allowed, std::string_view why = "unknown key") const;
    romsmith::Error WrongType(std::string_view key, std::string_view wanted, const toml::node& node) const;
    Result<void> Require(const Scope& scope, std::string_view key, std::string_view hint) const;

    // A sub-table: nullptr when absent.
    Result<const toml::table*> SubTable(const Scope& scope, std::string_view key) const;
    // An array of tables ([[key]]); empty when absent.
    Result<std::vector<const toml::table*>> TableArray(const Scope& scope, std::string_view key) const;

    static std::string IndexName(std::string_view name, size_t index);

    Result<int64_t> CheckInteger(std::string_view name, const toml::node& node, const Range& range) const;

    template <typename T>
    Result<void> Integer(const Scope& scope, std::string_view key, Range range, T& out) const {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return {};
        Result<int64_t> v = CheckInteger(scope.Name(key), *node, range);
        if (!v.ok()) return v.error();
        out = T(*v);
        return {};
    }

    Result<void> Bool(const Scope& scope, std::string_view key, bool& out) const;
    Result<void> String(const Scope& scope, std::string_view key, size_t max_bytes, std::string& out) const;

    // A string value that a parse function turns into T; what describes the
    // accepted form.
    template <typename T, typename Parse>
    Result<void> Formatted(const Scope& scope, std::string_view key, std::string_view what, Parse parse, T& out) const {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return {};
        const toml::value<std::string>* value = node->as_string();
        if (value == nullptr) return WrongType(scope.Name(key), "a string: " + std::string(what), *node);
        std::optional<T> parsed = parse(value->get());
        if (!parsed)
            return Fail(scope.Name(key), "must be " + std::string(what) + " (got " + Quoted(value->get()) + ")");
        out = *parsed;
        return {};
    }

    template <typename E, size_t N>
    Result<void> Enum(const Scope& scope, std::string_view key, const std::array<Choice<E>, N>& choices, E& out) const {
        std::string names;
        for (size_t i = 0; i < N; ++i) {
            if (i != 0) names += i + 1 == N ? " or " : ", ";
            names += Quoted(choices[i].name);
        }
        return Formatted(
            scope, key, names,
            [&](std::string_view text) -> std::optional<E> {
                for (const Choice<E>& c : choices)
                    if (c.name == text) return c.value;
                return std::nullopt;
            },
            out);
    }

    // A file name, resolved against the folder.
    Result<void> Path(const Scope& scope, std::string_view key, std::filesystem::path& out) const;
    std::filesystem::path Resolve(const std::filesystem::path& path) const;

    template <typename T>
    Result<void> IntegerList(const Scope& scope, std::string_view key, Range range, std::vector<T>& out) const {
        const toml::node* node = scope.Find(key);
        if (node == nullptr) return {};
        const toml::array* array = node->as_array();
        if (array == nullptr) return WrongType(scope.Name(key), "an array of integers", *node);
        std::vector<T> values;
        for (size_t i = 0; i < array->size(); ++i) {
            Result<int64_t> v = CheckInteger(IndexName(scope.Name(key), i), (*array)[i], range);
            if (!v.ok()) return v.error();
            values.push_back(T(*v));
        }
        out = std::move(values);
        return {};
    }

    // An array of two-integer pairs; pair names them, like "[offset, mask]".
    Result<void> IntegerPairs(const Scope& scope, std::string_view key, const std::string& pair_name,
                              const Range& first, const Range& second,
                              std::vector<std::pair<int64_t, int64_t>>& out) const;

private:
    std::string label_;
    std::filesystem::path folder_;
};

}  // namespace romsmith::machine::profile_reading
