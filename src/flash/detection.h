#pragma once
// Finding out which chip sits behind the installed route: software-ID mode,
// the JEDEC maker and device codes, checks that they are codes and not array
// data, and the maker registry. For the mainboard ROM, whose size is not
// known beforehand, also where the chip sits below 4 GB.
#include <cstdint>

#include "flash/flash_chip.h"
#include "flash/flash_engine.h"
#include "flash/jedec_commands.h"

namespace romsmith {

// Window exponents tried while the chip is not placed: 32 KB to 1 MB.
inline constexpr uint8_t kFirstWindowExponent = 15;
inline constexpr uint8_t kLastWindowExponent = 20;

// Clears the record and the codes, tries the six-cycle entry and then the
// 90h entry. On success the record, the registry's Current, ChipBase and
// LargeChip describe the chip; otherwise returns nullptr with the status
// NoChip and no Current. Never writes the chip outside 5555h, 2AAAh and 0.
const FlashChip* DetectChip(FlashEngine& engine);

// One pass over the engine's window range with one entry method.
bool DetectPass(FlashEngine& engine, IdEntryMethod method);

// The -FORCE path: the record from the given codes without reading the chip.
// Places an unplaced chip at the top of 4 GB by its size.
const FlashChip* ForceChip(FlashEngine& engine, uint8_t maker_code, uint8_t device_code);

}  // namespace romsmith
