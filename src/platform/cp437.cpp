#include "platform/cp437.h"

#include <array>

namespace romsmith {
namespace {

// Eight characters a row, in code order, as a reader checks them.
// clang-format off
constexpr std::array<char16_t, 256> kCp437 = {
    // 00h-1Fh: the glyphs the character generator holds for the control codes.
    u' ',    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    // 20h-7Fh: ASCII, with the house at 7Fh.
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'\u2302',
    // 80h-AFh: accented letters, currency, punctuation.
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // B0h-DFh: shades, box drawing and blocks.
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // E0h-FFh: Greek letters and mathematics.
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};
// clang-format on

}  // namespace

// A uint8_t cannot exceed the 256 entries, so no range check is needed.
char32_t Cp437ToUnicode(uint8_t code) { return kCp437[code]; }

void AppendUtf8(std::string& text, uint8_t code) {
    // Every character of the table lies in the Basic Multilingual Plane, so
    // three bytes at most.
    const char32_t c = Cp437ToUnicode(code);
    if (c < 0x80) {
        text.push_back(char(c));
    } else if (c < 0x800) {
        // The top five bits go in the lead byte and the low six in the next: 82h is U+00E9 and
        // gives C3h A9h.
        text.push_back(char(0xC0 | (c >> 6)));
        text.push_back(char(0x80 | (c & 0x3F)));
    } else {
        // Four, six and six bits: B0h is U+2591 and gives E2h 96h 91h.
        text.push_back(char(0xE0 | (c >> 12)));
        text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(char(0x80 | (c & 0x3F)));
    }
}

namespace {

// The character at text[at] and how many bytes it takes; 0 bytes: no UTF-8
// character starts there.
struct Decoded {
    char32_t character = 0;
    size_t length = 0;
};

// Needs at to be below text.size(), since the lead byte is read without a check. Its high bits
// tell the length and leave the first bits of the character.
Decoded DecodeUtf8(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return uint8_t(text[at + k]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        // A continuation byte (80h-BFh) or F8h and above cannot start a character.
        return {};
    }
    // Refuses a character cut off by the end of the text, before the loop would read past it.
    if (at + length > text.size()) return {};
    for (size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: C3h A9h gives 03h, then 03h x 40h + 29h = E9h.
        c = (c << 6) | (byte(k) & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C0h AFh decodes to 2Fh, which is below the 80h that two bytes must reach, so it
    // is refused.
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
    return {c, length};
}

}  // namespace

std::optional<uint8_t> UnicodeToCp437(char32_t character) {
    // These codes equal their cells. 7Fh is left out because its cell shows the house, not the
    // delete character.
    if (character >= 0x20 && character < 0x7F) return uint8_t(character);
    if (character < 0x80) return std::nullopt;
    // Starts at 80h, so the pictures in 01h-1Fh and at 7Fh are not matched and no control code
    // comes out of a symbol.
    for (unsigned code = 0x80; code <= 0xFF; ++code)
        if (kCp437[code] == character) return uint8_t(code);
    return std::nullopt;
}

std::optional<uint8_t> Utf8CharacterToCp437(std::string_view character) {
    // DecodeUtf8 would read a first byte that is not there.
    if (character.empty()) return std::nullopt;
    const Decoded decoded = DecodeUtf8(character, 0);
    // The text must be exactly one character: "ab" decodes with length 1 against size 2 and is
    // refused, as is an undecodable text with length 0.
    if (decoded.length != character.size()) return std::nullopt;
    return UnicodeToCp437(decoded.character);
}

std::vector<NameCharacter> SplitUtf8(std::string_view text) {
    std::vector<NameCharacter> characters;
    for (size_t at = 0; at < text.size();) {
        const Decoded decoded = DecodeUtf8(text, at);
        // A bad byte is taken alone, so the loop moves on and decoding can resume at the next
        // byte. The bytes 41h FFh 42h give three entries with the cells A, ? and B.
        const size_t length = decoded.length == 0 ? 1 : decoded.length;
        const std::optional<uint8_t> cell = decoded.length == 0 ? std::nullopt : UnicodeToCp437(decoded.character);
        // The source bytes are kept beside the cell, so joining them gives back the text even
        // where the cell is '?'.
        characters.push_back({std::string(text.substr(at, length)), cell ? char(*cell) : '?'});
        at += length;
    }
    return characters;
}

std::string Utf8ToCp437(std::string_view text) {
    std::string cells;
    // One cell for each character, so the result's length is the number of columns, not of UTF-8
    // bytes.
    for (const NameCharacter& character : SplitUtf8(text)) cells.push_back(character.cell);
    return cells;
}

std::string Utf8MessageToCp437(std::string_view text) {
    std::string cells;
    for (const NameCharacter& character : SplitUtf8(text)) {
        // UnicodeToCp437 has no cell for control characters, so line breaks would turn into '?';
        // here they pass through as they are. A stray byte of 80h or more is not below 20h and
        // still becomes '?'.
        const bool control = character.bytes.size() == 1 && uint8_t(character.bytes[0]) < 0x20;
        cells.push_back(control ? character.bytes[0] : character.cell);
    }
    return cells;
}

// Code 00h gives a space, as the table holds it, and not a zero byte.
std::string Cp437ToUtf8(uint8_t code) {
    std::string text;
    AppendUtf8(text, code);
    return text;
}

}  // namespace romsmith
