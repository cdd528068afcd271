#pragma once
// Code page 437, the character set of the PC text screen, as Unicode: what a
// cell shows, including the glyphs of the control codes 00h-1Fh and 7Fh that
// the video hardware draws (smileys, arrows, the house).
#include <cstdint>
#include <string>
#include <string_view>

namespace romsmith::host {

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

}  // namespace romsmith::host
