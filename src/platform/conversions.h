#pragma once
// Fixed-width hexadecimal and decimal texts used in messages and the log.
#include <cstdint>
#include <string>
#include <string_view>

namespace romsmith {

std::string HexByte(uint8_t value);
std::string HexWord(uint16_t value);
std::string HexLong(uint32_t value);
// Reads hex digits from the last character to the first; a character that is
// not a hex digit counts as 0, and only the low 32 bits of the sum remain.
uint32_t ParseHex(std::string_view text);
std::string IntToText(int32_t value);
bool IsHexDigit(char c);
// The value of a hex digit of either case; -1 for any other character.
int HexDigitValue(char c);
std::string UpperCase(std::string_view text);

}  // namespace romsmith
