#pragma once
// Code page 437, the character set of the PC text screen, as Unicode: what a
// cell shows, including the glyphs of the control codes 00h-1Fh and 7Fh that
// the video hardware draws (smileys, arrows, the house).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace romsmith {

// The Unicode character a cell holding this code shows. 00h shows blank and
// is given as a space; FFh is the no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// Appends the UTF-8 form of the cell character to text.
void AppendUtf8(std::string& text, uint8_t code);
std::string Cp437ToUtf8(uint8_t code);

// A UTF-8 name (as Linux keeps names on disk) in code page 437, one cell per
// character: the character's glyph where code page 437 has it, "?" where it
// has none, and "?" for each byte that is no part of a UTF-8 character and
// for control codes.
std::string Utf8ToCp437(std::string_view text);

// A message that names files as they are on disk (UTF-8), for the screen:
// each character as Utf8ToCp437 shows it, but ASCII control codes (the
// bell) are kept for the console to act on.
std::string Utf8MessageToCp437(std::string_view text);

// The cell a typed character takes in a name: printable ASCII as itself, a
// character of the upper half where code page 437 has it; nullopt for
// control codes and for characters code page 437 lacks.
std::optional<uint8_t> UnicodeToCp437(char32_t character);
// The same for text that must be exactly one UTF-8 character.
std::optional<uint8_t> Utf8CharacterToCp437(std::string_view character);

// One character of a UTF-8 text: its bytes (a stray byte stands alone) and
// the cell the screen shows for it, as Utf8ToCp437 gives it.
struct NameCharacter {
    std::string bytes;
    char cell = '?';
    bool operator==(const NameCharacter&) const = default;
};
std::vector<NameCharacter> SplitUtf8(std::string_view text);

}  // namespace romsmith
