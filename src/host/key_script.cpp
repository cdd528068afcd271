#include "host/key_script.h"

#include "dos_runtime/whole_file.h"
#include "platform/cp437.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace romsmith::host {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How an untypable character is named in a message: itself when it is a
// multi-byte UTF-8 character, its code when it is a control character.
std::string Describe(std::string_view character) {
    // Where char is signed, bytes from 80h up are negative and would pass for control characters
    // below 20h without this cast. The view must not be empty.
    const unsigned char first = static_cast<unsigned char>(character.front());
    // A lone byte from 80h up is a broken piece of UTF-8 and would garble the message, so it is
    // shown as its code: E9h alone gives "E9h", a tab "09h".
    if (first < 0x20 || first == 0x7F || (character.size() == 1 && first >= 0x80)) {
        char code[8];
        std::snprintf(code, sizeof code, "%02Xh", first);
        return code;
    }
    return "'" + std::string(character) + "'";
}

// A character beyond ASCII is typed by its code page 437 code (Alt and the
// keypad), the way the program shows it.
std::optional<uint8_t> TypedAsCode(std::string_view character) {
    // One-byte characters are left to the callers, which type printable ASCII directly and refuse
    // the rest.
    if (character.size() < 2) return std::nullopt;
    return Utf8CharacterToCp437(character);
}

std::string Why(std::string_view character) {
    return character.size() == 1 ? " on a US keyboard" : " (code page 437 has no such character)";
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Result<std::vector<Key>> Run() {
        while (true) {
            while (position_ < text_.size() && IsBlank(text_[position_])) Advance();
            if (position_ >= text_.size()) break;
            TRY(text_[position_] == '"' ? QuotedString() : Word());
        }
        return std::move(keys_);
    }

private:
    struct Place {
        int line;
        int column;
    };

    Place Here() const { return {line_, column_}; }

    // Moves one byte, while the column counts characters: it grows only when the next byte does
    // not continue the current character. Over a two-byte character the first call leaves the
    // column alone and the second raises it. The position must be inside the text.
    void Advance() {
        const char c = text_[position_++];
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if (position_ >= text_.size() || !IsContinuationByte(text_[position_])) {
            ++column_;
        }
    }

    // The bytes of the UTF-8 character at the position.
    std::string_view CharacterAt(size_t at) const {
        // The first byte is taken whatever it is, so the result is never empty for a position
        // inside the text, even on a stray continuation byte.
        size_t end = at + 1;
        while (end < text_.size() && IsContinuationByte(text_[end])) ++end;
        return text_.substr(at, end - at);
    }

    static Error Fail(Place place, const std::string& what) {
        return Error("line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + ": " + what);
    }

    Result<void> Word() {
        const Place start = Here();
        const size_t begin = position_;
        while (position_ < text_.size() && !IsBlank(text_[position_])) Advance();
        const std::string_view word = text_.substr(begin, position_ - begin);

        if (word.size() == 1 && word[0] > 0x20 && word[0] < 0x7F) {
            keys_.push_back(Key::Char(word[0]));
            return {};
        }
        if (auto name = KeyNameFromText(word)) {
            keys_.push_back(Key::Named(*name));
            return {};
        }
        if (CharacterAt(begin).size() == word.size()) {
            if (const std::optional<uint8_t> code = TypedAsCode(word)) {
                keys_.push_back(Key::Char(char(*code)));
                return {};
            }
            return Fail(start, "character " + Describe(word) + " cannot be typed" + Why(word));
        }
        return Fail(start, "unknown key name \"" + std::string(word) + "\"");
    }

    Result<void> QuotedString() {
        const Place start = Here();
        Advance();  // the opening quote
        while (true) {
            if (position_ >= text_.size() || text_[position_] == '\n' || text_[position_] == '\r') {
                return Fail(start, "string without its closing quote");
            }
            const Place place = Here();
            char c = text_[position_];
            if (c == '"') {
                Advance();
                if (position_ < text_.size() && !IsBlank(text_[position_])) {
                    return Fail(Here(), "text right after the closing quote (separate tokens with a blank)");
                }
                return {};
            }
            if (c == '\\' && position_ + 1 < text_.size() &&
                (text_[position_ + 1] == '"' || text_[position_ + 1] == '\\')) {
                Advance();
                c = text_[position_];
            }
            const std::string_view character = CharacterAt(position_);
            if (const std::optional<uint8_t> code = TypedAsCode(character)) {
                keys_.push_back(Key::Char(char(*code)));
                for (size_t byte = 0; byte < character.size(); ++byte) Advance();
                continue;
            }
            if (character.size() != 1 || c < 0x20 || c > 0x7E) {
                return Fail(place, "character " + Describe(character) + " in a string cannot be typed" +
                                       (character.size() == 1 ? " (write key names outside quotes)" : Why(character)));
            }
            keys_.push_back(Key::Char(c));
            Advance();
        }
    }

    std::string_view text_;
    size_t position_ = 0;
    int line_ = 1;
    int column_ = 1;
    std::vector<Key> keys_;
};

}  // namespace

Result<std::vector<Key>> ParseKeyScript(std::string_view text) { return Parser(text).Run(); }

Result<std::vector<Key>> LoadKeyScript(std::string_view argument) {
    if (!argument.empty() && argument.front() == '@') {
        Result<std::vector<Key>> parsed = ParseKeyScript(argument.substr(1));
        if (!parsed.ok()) return Error("key script: " + parsed.message());
        return parsed;
    }
    const std::string name(argument);
    Result<std::vector<uint8_t>> read = dos_runtime::ReadWholeFile(name, kLargestKeyScript);
    if (!read.ok()) return Error("key script " + read.message());
    const std::string text(read->begin(), read->end());
    Result<std::vector<Key>> parsed = ParseKeyScript(text);
    if (!parsed.ok()) return Error("key script " + name + ": " + parsed.message());
    return parsed;
}

}  // namespace romsmith::host
