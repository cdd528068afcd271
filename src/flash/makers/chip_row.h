#pragma once
// One row of a maker's chip table, and the small vocabulary the tables are
// written in, so that each row reads like the datasheet summary it comes from.
#include <cstdint>
#include <span>
#include <string_view>

#include "flash/flash_chip.h"

namespace romsmith {

// The erase and program routines of a chip, and the lock registers that wrap
// both when the chip is a firmware-hub or LPC part.
struct RoutinePair {
    EraseRoutine EraseBlock = EraseRoutine::None;
    ProgramRoutine ProgramChunk = ProgramRoutine::None;
    LockGroup LockRegisters = LockGroup::None;
    bool operator==(const RoutinePair&) const = default;
};

struct ChipRow {
    uint8_t Code;  // JEDEC device code
    std::string_view ChipName;
    uint16_t SizeKb;
    ChipLayout Layout;  // all zero unless the chip is sectored
    uint16_t ChunkSize;
    uint8_t Kind;
    RoutinePair Routines;
};

// The first row with the device code; a code listed twice is decided by the
// earlier row.
const ChipRow* FindRow(std::span<const ChipRow> rows, uint8_t device_code);

// Fills every field of the chip from the row of the device code. Leaves the
// chip untouched and returns false when the table has no such row.
bool IdentifyFromTable(std::span<const ChipRow> rows, std::string_view maker_name, uint8_t device_code,
                       FlashChip& chip);

namespace chip_rows {

// Block sizes as layout units.
constexpr uint16_t Kb(uint16_t kilobytes) { return uint16_t(kilobytes * 1024 / kLayoutUnitBytes); }
constexpr uint16_t Bytes(uint16_t bytes) { return uint16_t(bytes / kLayoutUnitBytes); }

// Up to five groups of (count, block size), from chip offset 0 upwards.
constexpr ChipLayout Blocks(LayoutEntry first, LayoutEntry second = {}, LayoutEntry third = {}, LayoutEntry fourth = {},
                            LayoutEntry fifth = {}) {
    return ChipLayout{first, second, third, fourth, fifth};
}
inline constexpr ChipLayout kNoBlocks{};

inline constexpr uint8_t kSectored = KindOf(ChipOrganisation::Sectored);
inline constexpr uint8_t kPageWrite = KindOf(ChipOrganisation::PageWrite);
inline constexpr uint8_t kWholeChip = KindOf(ChipOrganisation::WholeChip);
inline constexpr uint8_t kWholeChipZeroFirst = KindOf(ChipOrganisation::WholeChip) | kZeroBeforeErase;
inline constexpr uint8_t kSectorWrite = KindOf(ChipOrganisation::SectorWrite);

// Routine pairs under the short labels that datasheet summaries use.
inline constexpr RoutinePair J{EraseRoutine::JedecSectorErase, ProgramRoutine::JedecByteProgram};
inline constexpr RoutinePair JC{EraseRoutine::JedecChipErase, ProgramRoutine::JedecByteProgram};
inline constexpr RoutinePair I{EraseRoutine::IntelBlockErase, ProgramRoutine::IntelByteProgram};
inline constexpr RoutinePair P12{EraseRoutine::PulseErase12V, ProgramRoutine::PulseProgram12V};
inline constexpr RoutinePair E12{EraseRoutine::EmbeddedChipErase, ProgramRoutine::EmbeddedByteProgram};
inline constexpr RoutinePair PW{EraseRoutine::None, ProgramRoutine::JedecPageProgram};
inline constexpr RoutinePair SHARP{EraseRoutine::SharpErase, ProgramRoutine::SharpProgram};
inline constexpr RoutinePair W39{EraseRoutine::WinbondBlockErase, ProgramRoutine::JedecByteProgram};
inline constexpr RoutinePair MX12{EraseRoutine::MacronixBlockErase, ProgramRoutine::MacronixPulseProgram};
inline constexpr RoutinePair MXS{EraseRoutine::MacronixSectorErase, ProgramRoutine::MacronixPageProgram};
inline constexpr RoutinePair MXC{EraseRoutine::MacronixChipErase, ProgramRoutine::MacronixPageProgram};
inline constexpr RoutinePair SST28{EraseRoutine::None, ProgramRoutine::Sst28SectorWrite};
inline constexpr RoutinePair SST29{EraseRoutine::None, ProgramRoutine::Sst29SectorWrite};
inline constexpr RoutinePair AC{EraseRoutine::AtmelChipErase, ProgramRoutine::AtmelByteProgram};
inline constexpr RoutinePair APW{EraseRoutine::None, ProgramRoutine::AtmelPageWrite};

// The lock-wrapped pairs; the group says which registers open for an offset.
constexpr RoutinePair LI(LockGroup group) {
    return {EraseRoutine::IntelBlockErase, ProgramRoutine::IntelByteProgram, group};
}
constexpr RoutinePair LI21(LockGroup group) {
    return {EraseRoutine::IntelBlockErase21, ProgramRoutine::IntelByteProgram, group};
}
constexpr RoutinePair LJ(LockGroup group) {
    return {EraseRoutine::JedecSectorErase, ProgramRoutine::JedecByteProgram, group};
}
constexpr RoutinePair LW39(LockGroup group) {
    return {EraseRoutine::WinbondBlockErase, ProgramRoutine::JedecByteProgram, group};
}

}  // namespace chip_rows
}  // namespace romsmith
