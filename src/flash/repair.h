#pragma once
// One-shot command sequences for chips left in a state where normal use
// fails: a chip whose ID was erased (Winbond and SST parts take new codes in
// software-ID mode) and a chip with a locked boot block. Neither reads the
// chip back; detection after a restart shows the result.
#include <cstdint>

#include "flash/flash_bus.h"

namespace romsmith {

// Writes the maker and device code (those given with -FORCE) into the chip's
// two ID locations.
void RepairChipId(FlashBus& bus, uint8_t maker_code, uint8_t device_code);
// Sends the boot-block unlock sequence (for example of the W29C020).
void UnlockBootBlock(FlashBus& bus);

}  // namespace romsmith
