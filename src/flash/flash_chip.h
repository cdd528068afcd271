#pragma once
// The chip descriptor: everything the program knows about the flash chip it
// works on. Only a maker's identify routine fills it; the rest of the program
// reads chip names, sizes, blocks and routines from here alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace romsmith {

// The erase and program routines a chip names. The record holds labels, not
// functions: the algorithms are bound to the labels in one exhaustive switch,
// so a new label cannot be forgotten there and the tables stay plain data.
enum class EraseRoutine : uint8_t {
    None,  // page-write and sector-write chips have no separate erase
    JedecSectorErase,
    JedecChipErase,
    IntelBlockErase,
    IntelBlockErase21,
    PulseErase12V,
    EmbeddedChipErase,
    SharpErase,
    WinbondBlockErase,
    MacronixBlockErase,
    MacronixSectorErase,
    MacronixChipErase,
    AtmelChipErase,
};

enum class ProgramRoutine : uint8_t {
    None,  // only in a record that names no chip
    JedecByteProgram,
    IntelByteProgram,
    PulseProgram12V,
    EmbeddedByteProgram,
    JedecPageProgram,
    SharpProgram,
    MacronixPulseProgram,
    MacronixPageProgram,
    Sst28SectorWrite,
    Sst29SectorWrite,
    AtmelByteProgram,
    AtmelPageWrite,
};

// Firmware-hub and LPC chips keep a lock register per block that has to be
// opened before and closed after each erase and program call. The groups
// differ in which registers belong to an offset and in the opening mask.
enum class LockGroup : uint8_t {
    None,              // not lock-wrapped
    IntelFwhBlocks,    // M50FW040/080/016, M50LPW040/080, M50FLW040A/B, 82802AB/AC: F8h, 64 KB block
    StM50Fw002,        // M50FW002, M50LPW002: F8h, 64 KB blocks, own registers in the top 32 KB
    StM50Flw080A,      // F8h, 64 KB block plus 4 KB sector registers in blocks 0, 14, 15
    StM50Flw080B,      // F8h, 64 KB block plus 4 KB sector registers in blocks 0, 1, 15
    JedecFwhBlocks,    // Pm49FL004/008, SST 49LF003A/004A/B/008A: FCh, 64 KB block
    JedecFwh002,       // Pm49FL002, SST 49LF002(A): FCh, 32 KB units
    WinbondW39V040Fa,  // F8h, 64 KB block
    AtmelAt49Lw080,    // FCh, 64 KB block
    AtmelAt49Lh002,    // FCh, register pairs
    AtmelAt49Lh004,    // FCh, register pairs
    AtmelAt49Lh00B4,   // FCh, register pairs
};

// How a chip is written: bits 0-1 of Kind.
enum class ChipOrganisation : uint8_t {
    Sectored = 0,     // erase each layout block, then program it in chunks
    PageWrite = 1,    // no erase; each chunk rewrites one page
    WholeChip = 2,    // one erase for the whole chip, then program in chunks
    SectorWrite = 3,  // no separate erase; each chunk erases and rewrites one sector
};

inline constexpr uint8_t kOrganisationMask = 0x03;
// The 12-volt generation must be programmed to 00 everywhere before the erase.
inline constexpr uint8_t kZeroBeforeErase = 0x04;

constexpr uint8_t KindOf(ChipOrganisation organisation) { return uint8_t(organisation); }

// Block sizes are counted in 128-byte units (512 = 64 KB, 4 = 512 bytes).
inline constexpr uint32_t kLayoutUnitBytes = 128;
inline constexpr size_t kLayoutEntries = 5;

struct LayoutEntry {
    uint16_t BlockCount = 0;
    uint16_t BlockUnits = 0;
    bool operator==(const LayoutEntry&) const = default;
};

// Erase blocks from chip offset 0 upwards; the list ends at the first entry
// with no blocks.
using ChipLayout = std::array<LayoutEntry, kLayoutEntries>;

constexpr uint32_t LayoutBytes(const ChipLayout& layout) {
    uint32_t bytes = 0;
    for (const LayoutEntry& entry : layout) {
        if (entry.BlockCount == 0) break;
        bytes += uint32_t(entry.BlockCount) * entry.BlockUnits * kLayoutUnitBytes;
    }
    return bytes;
}

inline constexpr uint16_t kMaxChunkSize = 256;

struct FlashChip {
    std::string_view MakerName;  // constant text owned by the maker's unit
    std::string_view ChipName;   // constant text owned by the maker's unit
    EraseRoutine EraseBlock = EraseRoutine::None;
    ProgramRoutine ProgramChunk = ProgramRoutine::None;
    LockGroup LockRegisters = LockGroup::None;  // wraps both routines when set
    ChipLayout Layout{};
    uint16_t SizeKb = 0;
    uint16_t ChunkSize = 0;  // bytes per ProgramChunk call, at most kMaxChunkSize
    uint8_t Kind = 0;        // organisation in bits 0-1, kZeroBeforeErase

    constexpr ChipOrganisation Organisation() const { return ChipOrganisation(Kind & kOrganisationMask); }
    constexpr bool ZeroBeforeErase() const { return (Kind & kZeroBeforeErase) != 0; }
    constexpr bool LockWrapped() const { return LockRegisters != LockGroup::None; }
    constexpr uint32_t SizeBytes() const { return uint32_t(SizeKb) * 1024; }
    // The c't Flasher card addresses smaller chips in the upper half of its
    // 512 KB range; detection keeps its own flag from this value.
    constexpr bool LargeChip() const { return SizeKb >= 512; }

    bool operator==(const FlashChip&) const = default;
};

}  // namespace romsmith
