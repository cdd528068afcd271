#pragma once
// The flash chips the emulated PC can carry: the makers' rows
// (src/machine/flash/makers), and the factory that builds the model of a
// chip ID from its row.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dos_runtime/virtual_clock.h"
#include "machine/flash/emulated_chip.h"
#include "machine/flash/flash_model.h"
#include "machine/flash/unit_map.h"
#include "machine/profile.h"

namespace romsmith::machine {

using CatalogueRow = EmulatedChip;

// Every emulated part, maker by maker.
std::span<const CatalogueRow> ChipCatalogue();
const CatalogueRow* FindCatalogueRow(uint16_t jedec_id);

// The chip's erase units as the model uses them.
UnitMap EraseUnitsOf(const CatalogueRow& row);

// The block the chip's boot-block lockout protects.
BootBlock BootBlockOf(const CatalogueRow& row, const UnitMap& erase_units);

// The model for a chip id, owning the given contents (padded with FFh or cut
// to the chip's size); nullptr for an id that is not in the catalogue, for
// which the machine maps plain ROM.
std::unique_ptr<FlashModel> MakeFlashModel(uint16_t jedec_id, std::vector<uint8_t> contents, const FlashFaults& faults,
                                           dos_runtime::VirtualClock& clock);

}  // namespace romsmith::machine
