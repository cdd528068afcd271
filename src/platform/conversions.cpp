#include "platform/conversions.h"

namespace romsmith {
namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string HexByte(uint8_t value) { return std::string{kDigits[value >> 4], kDigits[value & 0x0F]}; }

std::string HexWord(uint16_t value) { return HexByte(uint8_t(value >> 8)) + HexByte(uint8_t(value)); }

std::string HexLong(uint32_t value) { return HexWord(uint16_t(value >> 16)) + HexWord(uint16_t(value)); }

uint32_t ParseHex(std::string_view text) {
    uint32_t value = 0;
    uint32_t place = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        int digit = HexDigitValue(*it);
        // Adds nothing for 0 or for the -1 of a bad character, but the place still advances: "1G2"
        // reads as 102h.
        if (digit > 0) value += uint32_t(digit) * place;
        place *= 16;  // wraps to 0 after eight characters, as 32-bit arithmetic does
    }
    return value;
}

std::string IntToText(int32_t value) { return std::to_string(value); }

bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

std::string UpperCase(std::string_view text) {
    std::string result(text);
    // Changes ASCII letters only, whatever the locale.
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return result;
}

}  // namespace romsmith
