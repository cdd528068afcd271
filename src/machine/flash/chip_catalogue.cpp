/*
 * Merges the makers' chip tables into one list and builds a working flash model from the row of a
 * JEDEC ID. MakeFlashModel finds the row, derives size, erase units, boot block and lock planes
 * into a setup common to all models, then picks a factory by command set to copy timings and
 * command codes into that model's own configuration. The erase units come first because the boot
 * block and some lock planes are computed from them. The list is built once and never changes, so
 * rows can be handed out by pointer or span.
 */
#include "machine/flash/chip_catalogue.h"

#include <algorithm>
#include <utility>

#include "machine/flash/intel_flash.h"
#include "machine/flash/jedec_flash.h"
#include "machine/flash/jedec_page_flash.h"
#include "machine/flash/macronix_page_flash.h"
#include "machine/flash/single_cycle_flash.h"
#include "machine/flash/twelve_volt_flash.h"

namespace romsmith::machine {

namespace {

using MakerChips = std::span<const EmulatedChip> (*)();

// The order here is the order of the catalogue, and the search takes the first match: should two
// makers list the same ID, the earlier maker's row wins.
constexpr MakerChips kMakers[] = {
    IntelEmulatedChips,
    AtmelEmulatedChips,
    SstEmulatedChips,
    WinbondEmulatedChips,
    AmdEmulatedChips,
    CatalystEmulatedChips,
    MacronixEmulatedChips,
    AmicEmulatedChips,
    AllianceEmulatedChips,
    IssiEmulatedChips,
    MoselVitelicEmulatedChips,
    EonEmulatedChips,
    PmcEmulatedChips,
    HyundaiEmulatedChips,
    ImtEmulatedChips,
    StMicroEmulatedChips,
    TexasInstrumentsEmulatedChips,
    FujitsuEmulatedChips,
    SharpEmulatedChips,
};

const std::vector<EmulatedChip>& AllRows() {
    // Filled on the first call and const from then on. The vector never reallocates afterwards, so
    // row addresses stay good until the program exits.
    static const std::vector<EmulatedChip> rows = [] {
        std::vector<EmulatedChip> all;
        for (MakerChips maker : kMakers) {
            const std::span<const EmulatedChip> chips = maker();
            all.insert(all.end(), chips.begin(), chips.end());
        }
        return all;
    }();
    return rows;
}

uint32_t SizeOf(const EmulatedChip& row) { return uint32_t(row.size_kb) * 1024; }

UnitMap MapOf(const BlockList& blocks) {
    // The array has a fixed length, and the first group with count 0 ends the list; a group placed
    // after such a gap would be ignored.
    size_t used = 0;
    while (used < blocks.size() && blocks[used].count != 0) ++used;
    return UnitMap(std::span<const BlockGroup>(blocks.data(), used));
}

// The unlock cycles' addresses as the part's pins see them.
UnlockAddresses AddressesOf(UnlockDecode decode) {
    // The first value covers the address lines compared. Cutting 5555h and 2AAAh to those lines
    // gives the shorter pairs: 555h and AAAh under FFFh, 555h and 2AAh under 7FFh. Byte mode has
    // the A0_A11 pair in the opposite order.
    switch (decode) {
        case UnlockDecode::A0_A14: return {0x7FFF, 0x5555, 0x2AAA};
        case UnlockDecode::A0_A11: return {0x0FFF, 0x0555, 0x0AAA};
        case UnlockDecode::A0_A10: return {0x07FF, 0x0555, 0x02AA};
        case UnlockDecode::ByteModeX16: return {0x0FFF, 0x0AAA, 0x0555};
    }
    return {0x7FFF, 0x5555, 0x2AAA};
}

std::vector<LockPlaneSetup> LockPlanesOf(const EmulatedChip& row, const UnitMap& erase_units) {
    const uint32_t size = SizeOf(row);
    const UnitMap blocks64 = UnitMap::Uniform(size, 0x10000);
    // The number beside each map has a one for each lock bit a register holds: 07h for three bits,
    // 03h for two.
    switch (row.locks) {
        case LockRegisters::None: return {};
        case LockRegisters::Per64Kb: return {LockPlaneSetup{blocks64, 0x07}};
        case LockRegisters::Per64KbTwoBits: return {LockPlaneSetup{blocks64, 0x03}};
        case LockRegisters::PerEraseBlock: return {LockPlaneSetup{erase_units, 0x07}};
        case LockRegisters::TopBootHub: {
            // Groups run upward from offset 0: 192 + 32 + 16 + 16 = 256 KB, with the 16 KB block
            // at the top.
            const BlockGroup g[] = {{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}};
            return {LockPlaneSetup{UnitMap(g), 0x03}};
        }
        case LockRegisters::M50Flw080a: {
            // 16 x 4 KB is block 0, 13 x 64 KB are blocks 1 to 13, and 32 x 4 KB are blocks 14 and
            // 15: 1 MB in all. The 080b map below is its mirror image.
            const BlockGroup g[] = {{16, 0x1000}, {13, 0x10000}, {32, 0x1000}};
            return {LockPlaneSetup{UnitMap(g), 0x07}};
        }
        case LockRegisters::M50Flw080b: {
            const BlockGroup g[] = {{32, 0x1000}, {13, 0x10000}, {16, 0x1000}};
            return {LockPlaneSetup{UnitMap(g), 0x07}};
        }
        case LockRegisters::TwoPlanesPerLockBlock: {
            const UnitMap lock_blocks = MapOf(row.lock_blocks);
            return {LockPlaneSetup{lock_blocks, 0x03}, LockPlaneSetup{lock_blocks, 0x03}};
        }
        case LockRegisters::Per64KbAndPerEraseBlock:
            // The upper plane comes first in the list, so swapping the two would put the 64 KB
            // registers in the wrong window.
            return {LockPlaneSetup{blocks64, 0x03}, LockPlaneSetup{erase_units, 0x03}};
    }
    return {};
}

// Parts whose program step writes a page or sector, or that erase only whole.
bool HasEraseBlocks(const EmulatedChip& row) {
    switch (row.commands) {
        case CommandSet::JedecPageWrite:
        case CommandSet::JedecSectorProgram:
        case CommandSet::Sst28SingleCycle:
        case CommandSet::TwelveVoltPulse:
        case CommandSet::TwelveVoltEmbedded: return false;
        // Among the remaining command sets, a part without a unit erase command can only be erased
        // whole.
        default: return row.unit_erase != 0;
    }
}

// What every model is built from: the row, the setup the models share, the
// contents and the clock.
struct ModelParts {
    const EmulatedChip& row;
    FlashChipSetup setup;
    std::vector<uint8_t> contents;
    dos_runtime::VirtualClock& clock;
};

// One factory per command set: each turns the row into its model's
// configuration.
std::unique_ptr<FlashModel> MakeJedecFlash(ModelParts parts) {
    const EmulatedChip& row = parts.row;
    JedecFlashConfig c;
    c.unlock = AddressesOf(row.unlock);
    c.six_cycle_id = row.id_entry == IdEntry::SixCycleToo;
    c.sector_erase_command = row.unit_erase;
    c.block_erase_command = row.block_erase;
    c.block_size = row.block_size;
    c.chip_erase = row.chip_erase;
    c.program_us = row.timing.program_us;
    c.sector_erase_us = row.timing.unit_erase_us;
    c.block_erase_us = row.timing.block_erase_us;
    c.chip_erase_us = row.timing.chip_erase_us;
    // Byte-program parts keep the configuration's default here; only sector-program parts take 10h
    // as a program command.
    if (row.commands == CommandSet::JedecSectorProgram) c.alt_program_command = 0x10;
    return std::make_unique<JedecFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

std::unique_ptr<FlashModel> MakeIntelFlash(ModelParts parts) {
    const EmulatedChip& row = parts.row;
    IntelFlashConfig c;
    c.sharp_locks = row.commands == CommandSet::SharpCommandUser;
    // 20h is the usual erase set-up of this command set, so only a different code is passed on as
    // the alternative.
    if (row.unit_erase != 0x20) c.alt_erase_setup = row.unit_erase;
    c.program_us = row.timing.program_us;
    c.erase_us = row.timing.unit_erase_us;
    return std::make_unique<IntelFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

std::unique_ptr<FlashModel> MakeTwelveVoltFlash(ModelParts parts) {
    const EmulatedChip& row = parts.row;
    TwelveVoltFlashConfig c;
    c.embedded = row.commands == CommandSet::TwelveVoltEmbedded;
    c.program_us = row.timing.program_us;
    c.chip_erase_us = row.timing.chip_erase_us;
    return std::make_unique<TwelveVoltFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

std::unique_ptr<FlashModel> MakeJedecPageFlash(ModelParts parts) {
    const EmulatedChip& row = parts.row;
    JedecPageFlashConfig c;
    c.page_size = row.page;
    c.six_cycle_id = row.id_entry == IdEntry::SixCycleToo;
    // For page-write parts program_us is the time of a whole page's write cycle, not of one byte.
    c.write_cycle_us = row.timing.program_us;
    c.chip_erase_us = row.timing.chip_erase_us;
    return std::make_unique<JedecPageFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

std::unique_ptr<FlashModel> MakeMacronixSingleCycleFlash(ModelParts parts) {
    SingleCycleFlashConfig c;
    // Shares its model with the SST 28SF parts, which program with 10h instead and also set read
    // protection and a chip erase; those settings stay at their defaults here.
    c.program_setup = 0x40;
    c.program_us = parts.row.timing.program_us;
    c.erase_us = parts.row.timing.unit_erase_us;
    return std::make_unique<SingleCycleFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

std::unique_ptr<FlashModel> MakeSst28Flash(ModelParts parts) {
    const EmulatedChip& row = parts.row;
    SingleCycleFlashConfig c;
    c.program_setup = 0x10;
    c.chip_erase = row.chip_erase;
    c.protect_reads = true;
    c.program_us = row.timing.program_us;
    c.erase_us = row.timing.unit_erase_us;
    c.chip_erase_us = row.timing.chip_erase_us;
    return std::make_unique<SingleCycleFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

std::unique_ptr<FlashModel> MakeMacronixPageFlash(ModelParts parts) {
    const EmulatedChip& row = parts.row;
    MacronixPageFlashConfig c;
    c.page_size = row.page;
    c.page_program_us = row.timing.program_us;
    c.sector_erase_us = row.timing.unit_erase_us;
    c.chip_erase_us = row.timing.chip_erase_us;
    return std::make_unique<MacronixPageFlash>(parts.setup, c, std::move(parts.contents), parts.clock);
}

}  // namespace

std::span<const CatalogueRow> ChipCatalogue() { return AllRows(); }

const CatalogueRow* FindCatalogueRow(uint16_t jedec_id) {
    for (const CatalogueRow& row : AllRows()) {
        if (row.jedec_id == jedec_id) return &row;
    }
    return nullptr;
}

UnitMap EraseUnitsOf(const CatalogueRow& row) {
    // An empty unit list means the chip erases only as a whole, so it becomes one unit of the full
    // size; MapOf would return a map with no units.
    if (row.units[0].count == 0) return UnitMap::Uniform(SizeOf(row), SizeOf(row));
    return MapOf(row.units);
}

BootBlock BootBlockOf(const CatalogueRow& row, const UnitMap& erase_units) {
    const uint32_t size = SizeOf(row);
    // With a single unit, first and last would be the same and the whole chip would count as boot
    // block, hence the test for fewer than two.
    if (!HasEraseBlocks(row) || erase_units.Count() < 2) {
        // Page, sector-write and bulk-erase parts lock a 16 KB boot block
        // at the top, the end that holds the reset vector.
        const uint32_t boot = std::min<uint32_t>(size, 0x4000);
        // A 128 KB chip gives 20000h - 4000h = 1C000h. The minimum above keeps the unsigned
        // subtraction from wrapping on a chip smaller than 16 KB.
        return {size - boot, boot};
    }
    // A part with its small blocks at offset 0 is a bottom-boot part; every
    // other one boots from the block at the top.
    const Unit first = erase_units.At(0);
    const Unit last = erase_units.At(erase_units.Count() - 1);
    // Units of 16, 8, 8, 32 and then 64 KB give 4000h < 10000h, so the boot block is the 16 KB at
    // offset 0. Equal sizes fall through to the top block, as uniform parts need.
    if (first.size < last.size) return {first.start, first.size};
    return {last.start, last.size};
}

std::unique_ptr<FlashModel> MakeFlashModel(uint16_t jedec_id, std::vector<uint8_t> contents, const FlashFaults& faults,
                                           dos_runtime::VirtualClock& clock) {
    const CatalogueRow* row = FindCatalogueRow(jedec_id);
    // The contents were taken by value, so a caller that moved them in does not get them back with
    // the nullptr.
    if (row == nullptr) return nullptr;
    FlashChipSetup setup;
    setup.jedec_id = jedec_id;
    setup.size = SizeOf(*row);
    setup.erase_units = EraseUnitsOf(*row);
    setup.boot_block = BootBlockOf(*row, setup.erase_units);
    setup.faults = faults;
    setup.lock_planes = LockPlanesOf(*row, setup.erase_units);
    contents.resize(setup.size, 0xFF);
    // The setup is copied here, so every field must be filled in before this line.
    ModelParts parts{*row, setup, std::move(contents), clock};

    switch (row->commands) {
        case CommandSet::JedecByteProgram:
        case CommandSet::JedecSectorProgram: return MakeJedecFlash(std::move(parts));
        case CommandSet::IntelCommandUser:
        case CommandSet::SharpCommandUser: return MakeIntelFlash(std::move(parts));
        case CommandSet::TwelveVoltPulse:
        case CommandSet::TwelveVoltEmbedded: return MakeTwelveVoltFlash(std::move(parts));
        case CommandSet::JedecPageWrite: return MakeJedecPageFlash(std::move(parts));
        case CommandSet::MacronixSingleCycle: return MakeMacronixSingleCycleFlash(std::move(parts));
        case CommandSet::Sst28SingleCycle: return MakeSst28Flash(std::move(parts));
        case CommandSet::MacronixPageWrite: return MakeMacronixPageFlash(std::move(parts));
    }
    return nullptr;
}

}  // namespace romsmith::machine
