#include "host/key.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace romsmith::host {
namespace {

constexpr uint8_t kShiftPress = 0x2A;
constexpr uint8_t kShiftRelease = 0xAA;
constexpr uint8_t kExtendedPrefix = 0xE0;
// A key's release code is its press code with this bit set: 0x2A becomes 0xAA for Shift, and 0x38
// becomes 0xB8 for Alt.
constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kAltPress = 0x38;
constexpr uint8_t kAltRelease = 0xB8;
// The numeric keypad's keys for the digits 0 to 9.
constexpr std::array<uint8_t, 10> kKeypadDigits = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// The character keys of a US keyboard: scan code, character without and
// with Shift.
struct CharacterKey {
    uint8_t scan;
    char plain;
    char shifted;
};

// The keys in the rows of the keyboard, as a reader checks them.
// clang-format off
constexpr std::array<CharacterKey, 48> kCharacterKeys = {{
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},
    {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'},
    {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'},
    {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},
    {0x23, 'h', 'H'}, {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'},
    {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'},
    {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
    {0x31, 'n', 'N'}, {0x32, 'm', 'M'},
    {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'},
    {0x39, ' ', ' '},
}};
// clang-format on

struct NamedKey {
    std::string_view text;
    KeyName name;
};

constexpr std::array<NamedKey, 23> kNamedKeys = {{
    {"ESC", KeyName::Escape}, {"ENTER", KeyName::Enter}, {"TAB", KeyName::Tab},     {"BKSP", KeyName::Backspace},
    {"UP", KeyName::Up},      {"DOWN", KeyName::Down},   {"LEFT", KeyName::Left},   {"RIGHT", KeyName::Right},
    {"HOME", KeyName::Home},  {"END", KeyName::End},     {"PGUP", KeyName::PageUp}, {"PGDN", KeyName::PageDown},
    {"DEL", KeyName::Delete}, {"F1", KeyName::F1},       {"F2", KeyName::F2},       {"F3", KeyName::F3},
    {"F4", KeyName::F4},      {"F5", KeyName::F5},       {"F6", KeyName::F6},       {"F7", KeyName::F7},
    {"F8", KeyName::F8},      {"F9", KeyName::F9},       {"F10", KeyName::F10},
}};

dos_runtime::KeyStroke Plain(uint8_t scan) { return {{scan}, {uint8_t(scan | kReleaseBit)}}; }

// The prefix goes before both codes: Up is E0 48, then E0 C8. Without it, 0x48 would be the
// keypad's 8.
dos_runtime::KeyStroke Extended(uint8_t scan) {
    return {{kExtendedPrefix, scan}, {kExtendedPrefix, uint8_t(scan | kReleaseBit)}};
}

// Alt held over the code's digits typed on the keypad; Alt's release, the
// moment the character is typed, is the stroke's release.
dos_runtime::KeyStroke AltCodeStroke(uint8_t code) {
    // Code 129 gives the press bytes 38, 4F CF, 50 D0, 49 C9 and the release byte B8: each digit
    // goes down and up while Alt stays down.
    dos_runtime::KeyStroke stroke{{kAltPress}, {kAltRelease}};
    const std::string digits = std::to_string(code);
    for (const char digit : digits) {
        const uint8_t scan = kKeypadDigits[size_t(digit - '0')];
        stroke.press.push_back(scan);
        stroke.press.push_back(uint8_t(scan | kReleaseBit));
    }
    return stroke;
}

dos_runtime::KeyStroke CharacterStroke(char character) {
    // The cast matters where char is signed: 0x81 would be negative there and would fail the
    // comparison.
    if (uint8_t(character) >= 0x80) return AltCodeStroke(uint8_t(character));
    for (const CharacterKey& key : kCharacterKeys) {
        // The plain column is tested first, so a space, which is the same in both columns, is
        // typed without Shift.
        if (key.plain == character) return Plain(key.scan);
        if (key.shifted == character) {
            // Shift goes down before the key and comes up after it: 'A' is 2A 1E, then 9E AA.
            return {{kShiftPress, key.scan}, {uint8_t(key.scan | kReleaseBit), kShiftRelease}};
        }
    }
    // A character on no key, such as a control code, gives a stroke with no bytes.
    return {};
}

}  // namespace

// Carriage return and line feed each give Enter, so the pair typed together counts as two. Both
// 0x08 and 0x7F mean Backspace, as terminals send one or the other.
std::optional<Key> KeyForCharacter(char character) {
    switch (character) {
        case '\r':
        case '\n': return Key::Named(KeyName::Enter);
        case '\t': return Key::Named(KeyName::Tab);
        case '\b':
        case '\x7F': return Key::Named(KeyName::Backspace);
        case '\x1B': return Key::Named(KeyName::Escape);
        default: break;
    }
    // Codes from 0x80 up fail this test whether char is signed or not; KeyForUnicode handles such
    // characters by their code page 437 value.
    if (character >= 0x20 && character <= 0x7E) return Key::Char(character);
    return std::nullopt;
}

// For example, U+00FC is 0x81 in code page 437, which ToKeyStroke later types as Alt with 129.
std::optional<Key> KeyForUnicode(char32_t character) {
    if (character < 0x80) return KeyForCharacter(char(character));
    if (const std::optional<uint8_t> code = UnicodeToCp437(character)) return Key::Char(char(*code));
    return std::nullopt;
}

std::optional<KeyName> KeyNameFromText(std::string_view text) {
    std::string upper(text);
    // toupper is undefined for negative values other than EOF, hence the cast. Only a whole name
    // matches: "pgup" is found, "PageUp" is not.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const NamedKey& key : kNamedKeys) {
        if (key.text == upper) return key.name;
    }
    return std::nullopt;
}

// The character field is read only for KeyName::Character; the other names have fixed codes.
dos_runtime::KeyStroke ToKeyStroke(const Key& key) {
    switch (key.name) {
        case KeyName::Character: return CharacterStroke(key.character);
        case KeyName::Escape: return Plain(0x01);
        case KeyName::Enter: return Plain(0x1C);
        case KeyName::Tab: return Plain(0x0F);
        case KeyName::Backspace: return Plain(0x0E);
        case KeyName::Up: return Extended(0x48);
        case KeyName::Down: return Extended(0x50);
        case KeyName::Left: return Extended(0x4B);
        case KeyName::Right: return Extended(0x4D);
        case KeyName::Home: return Extended(0x47);
        case KeyName::End: return Extended(0x4F);
        case KeyName::PageUp: return Extended(0x49);
        case KeyName::PageDown: return Extended(0x51);
        case KeyName::Delete: return Extended(0x53);
        // F1 to F10 run without a gap from 0x3B to 0x44.
        case KeyName::F1: return Plain(0x3B);
        case KeyName::F2: return Plain(0x3C);
        case KeyName::F3: return Plain(0x3D);
        case KeyName::F4: return Plain(0x3E);
        case KeyName::F5: return Plain(0x3F);
        case KeyName::F6: return Plain(0x40);
        case KeyName::F7: return Plain(0x41);
        case KeyName::F8: return Plain(0x42);
        case KeyName::F9: return Plain(0x43);
        case KeyName::F10: return Plain(0x44);
    }
    // Reached only by a name value that has no case above; it presses nothing.
    return {};
}

}  // namespace romsmith::host
