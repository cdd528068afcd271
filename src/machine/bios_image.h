#pragma once
// A generated BIOS for emulated machines whose profile brings no ROM image
// of its own. It looks like a real late-1990s BIOS from the outside: packed
// modules in the lower part, and a top 64 KB that is what the machine shows
// as segment F000h, with the DMI tables, the BIOS ID text, the reset vector
// and the BIOS date where the firmware keeps them. The bytes depend only on
// the BIOS profile and the size, so a regenerated image is the same file.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/profile.h"

namespace romsmith::machine {

inline constexpr uint32_t kBiosSegmentSize = 0x10000;
// Offset within segment F000h of the DMI block (entry points, then the table).
inline constexpr uint16_t kDmiBlockOffset = 0x8000;
// Room for the DMI block; with every string at its longest it still fits.
inline constexpr uint32_t kDmiBlockRoom = 0x4000;
// Longest DMI string the tables carry: what the program reads of a string
// (255 characters). A profile with a longer one is refused.
inline constexpr size_t kMaxDmiStringLength = 255;
// Offsets within segment F000h of the fixed places.
inline constexpr uint16_t kBiosIdTextOffset = 0xEC71;  // 80 bytes
inline constexpr uint16_t kAwardIdOffset = 0xFFE8;     // 8 bytes, physical FFFFFFE8h
inline constexpr uint16_t kResetVectorOffset = 0xFFF0;
inline constexpr uint16_t kBiosDateOffset = 0xFFF5;  // "MM/DD/YY"

// The DMI block for a place at segment_offset (a multiple of 16) of segment
// F000h. From DMI revision 2.1 on it starts with the SMBIOS entry point
// "_SM_", whose second half is the DMI entry point "_DMI_"; before 2.1 with
// the "_DMI_" entry point alone. The structure table follows: BIOS (type 0),
// system (1), base board (2), chassis (3) and the end marker (127), with the
// profile's strings; an empty string is left out (string number 0).
// rom_size fills the BIOS structure's ROM size field.
[[nodiscard]] std::vector<uint8_t> BuildDmiBlock(const BiosProfile& bios, uint16_t segment_offset, uint32_t rom_size);

// The 64 KB of segment F000h: code-like filler, the DMI block (when the
// profile has DMI), the BIOS ID text, the Award ID bytes, the reset vector
// (a far jump to F000:E05B), the BIOS date and the model byte. The filler
// never holds '_' or '$', so no entry point or vendor signature appears in it
// by chance.
[[nodiscard]] std::vector<uint8_t> BuildBiosSegment(const BiosProfile& bios, uint32_t rom_size);

// A whole image of rom_size bytes. Up to 64 KB it is the top of the segment;
// above, LHA-packed-looking modules fill the lower part from offset 0 on,
// erased (FFh) bytes follow them, and the segment sits in the top 64 KB.
[[nodiscard]] std::vector<uint8_t> BuildBiosImage(const BiosProfile& bios, uint32_t rom_size);

// Puts an Award BIOS ID where the board's BIOS keeps it in the flash ROM:
// the 8 bytes 18h below the ROM's end (FFFFFFE8h), padded with 00h. An empty
// ID, or a ROM too small to hold the place, leaves the bytes as they are.
void PlaceAwardId(std::span<uint8_t> rom, std::string_view award_id);

}  // namespace romsmith::machine
