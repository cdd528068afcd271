#pragma once
// The flash chips the emulated PC can carry: one row per chip, by JEDEC id,
// with its geometry and the command family it belongs to, and the factory
// that builds the matching model.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "machine/flash/flash_model.h"
#include "machine/flash/unit_map.h"
#include "machine/profile.h"
#include "dos_runtime/virtual_clock.h"

namespace romsmith::machine {

enum class ChipOrganisation : uint8_t { Sectored, PageWrite, SectorWrite, WholeChip, WholeChipZeroFirst };

// How the chip is erased and programmed, by the routine pairs the program
// has for it; each names one command family of the models.
enum class ChipRoutine : uint8_t {
    Jedec,
    JedecChip,
    Intel,
    Pulse12V,
    Embedded12V,
    PageWrite,
    Sharp,
    LockedIntel,
    LockedIntel21,
    LockedJedec,
    LockedWinbond,
    Winbond,
    Macronix12V,
    MacronixSector,
    MacronixChip,
    Sst28,
    Sst29,
    AtmelChip,
    AtmelPage,
};

struct CatalogueRow {
    uint16_t jedec_id;  // maker code << 8 | device code
    uint16_t size_kb;
    ChipOrganisation organisation;
    std::array<BlockGroup, 5> layout;  // Sectored chips: erase blocks from offset 0 up
    uint16_t chunk;                    // page or sector size, or the program chunk
    ChipRoutine routine;
};

std::span<const CatalogueRow> ChipCatalogue();
const CatalogueRow* FindCatalogueRow(uint16_t jedec_id);

// The chip's erase units as the model uses them.
UnitMap EraseUnitsOf(const CatalogueRow& row);

// The block the chip's boot-block lockout protects.
BootBlock BootBlockOf(const CatalogueRow& row, const UnitMap& erase_units);

// The model for a chip id, owning the given contents (padded with FFh or cut
// to the chip's size); nullptr for an id that is not in the catalogue, for
// which the machine maps plain ROM.
std::unique_ptr<FlashModel> MakeFlashModel(uint16_t jedec_id, std::vector<uint8_t> contents,
                                           const FlashFaults& faults, dos_runtime::VirtualClock& clock);

}  // namespace romsmith::machine
