#pragma once
// One emulated flash part, described the way its datasheet describes it: the
// command set it answers, each erase command with the blocks it erases, how
// it decodes the unlock cycles, how its ID is entered, its timings and its
// lock registers. A row whose source is the chip record follows an
// independent record of the real part (tests/data/chip-facts.tsv); the other
// rows follow the part's datasheet.
#include <array>
#include <cstdint>
#include <span>

#include "machine/flash/unit_map.h"

namespace romsmith::machine {

enum class CommandSet : uint8_t {
    JedecByteProgram,     // AAh 55h unlock, A0h byte program, 80h erase set-up, DQ7/DQ6 status
    JedecSectorProgram,   // as JedecByteProgram, with 10h programming a whole sector (SST 29)
    JedecPageWrite,       // software-protected page write: A0h, then a page within the load window
    IntelCommandUser,     // single-cycle commands: 20h/D0h block erase, 40h program, status register
    SharpCommandUser,     // as IntelCommandUser, with the LH28F block lock bits
    TwelveVoltPulse,      // 12 V parts programmed and erased by timed pulses and verify steps
    TwelveVoltEmbedded,   // 12 V parts with embedded program and erase
    MacronixSingleCycle,  // MX28F: single-cycle 40h program, 20h/20h block erase
    Sst28SingleCycle,     // SST 28SF: 20h/D0h sector erase, 10h program, read protection
    MacronixPageWrite,    // MX29F page program with 30h sector and 10h chip erase
};

// The address lines a part compares in its unlock cycles.
enum class UnlockDecode : uint8_t {
    A0_A14,       // 5555h and 2AAAh exactly
    A0_A11,       // 555h and AAAh
    A0_A10,       // 555h and 2AAh
    ByteModeX16,  // a x16 part in byte mode: AAAh and 555h on A-1 to A10
};

enum class IdEntry : uint8_t {
    ThreeCycle,   // AAh 55h 90h
    SixCycleToo,  // also AAh 55h 80h AAh 55h 60h
};

// The firmware-hub lock registers, mapped 4 MB below the chip.
enum class LockRegisters : uint8_t {
    None,
    Per64Kb,                  // one register per 64 KB block, three bits
    Per64KbTwoBits,           // one register per 64 KB block, write lock and lock-down only
    PerEraseBlock,            // one register per erase block
    TopBootHub,               // 256 KB hub: 3 x 64 KB, 32 KB, 2 x 8 KB, 16 KB, two bits
    M50Flw080a,               // 64 KB blocks, 4 KB sector registers in blocks 0, 14 and 15
    M50Flw080b,               // 64 KB blocks, 4 KB sector registers in blocks 0, 1 and 15
    TwoPlanesPerLockBlock,    // two planes (4 and 8 MB below) of a register per lock block
    Per64KbAndPerEraseBlock,  // 64 KB blocks in the upper plane, erase blocks in the lower
};

enum class ChipSource : uint8_t {
    Record,     // follows the chip record of the real part
    Datasheet,  // no record of the part: its datasheet
};

using BlockList = std::array<BlockGroup, 5>;  // from offset 0 up; empty: the whole chip

struct Timing {
    uint32_t program_us = 0;  // byte program, or the page write cycle
    uint32_t unit_erase_us = 0;
    uint32_t block_erase_us = 0;
    uint32_t chip_erase_us = 0;
};

// A row names every field it sets; the fields with a default are the ones a
// part may lack (no unit or block erase command, no lock registers), and a
// row leaves them out for such a part.
struct EmulatedChip {
    uint16_t jedec_id;  // maker code << 8 | device code
    uint16_t size_kb;
    CommandSet commands;
    uint8_t unit_erase = 0;   // command erasing one of units (80h set-up first on JEDEC parts); 0: none
    BlockList units = {};     // the erase units; empty: the whole chip
    uint8_t block_erase = 0;  // second erase command, of uniform blocks of block_size; 0: none
    uint32_t block_size = 0;
    bool chip_erase;
    UnlockDecode unlock;
    IdEntry id_entry;
    Timing timing;  // in microseconds; a step the part lacks takes 0
    LockRegisters locks = LockRegisters::None;
    uint16_t page;  // page, sector or program chunk in bytes
    ChipSource source;
    BlockList lock_blocks = {};  // TwoPlanesPerLockBlock: the blocks each register locks
};

// The emulated parts of one maker each.
std::span<const EmulatedChip> IntelEmulatedChips();
std::span<const EmulatedChip> AtmelEmulatedChips();
std::span<const EmulatedChip> SstEmulatedChips();
std::span<const EmulatedChip> WinbondEmulatedChips();
std::span<const EmulatedChip> AmdEmulatedChips();
std::span<const EmulatedChip> CatalystEmulatedChips();
std::span<const EmulatedChip> MacronixEmulatedChips();
std::span<const EmulatedChip> AmicEmulatedChips();
std::span<const EmulatedChip> AllianceEmulatedChips();
std::span<const EmulatedChip> IssiEmulatedChips();
std::span<const EmulatedChip> MoselVitelicEmulatedChips();
std::span<const EmulatedChip> EonEmulatedChips();
std::span<const EmulatedChip> PmcEmulatedChips();
std::span<const EmulatedChip> HyundaiEmulatedChips();
std::span<const EmulatedChip> ImtEmulatedChips();
std::span<const EmulatedChip> StMicroEmulatedChips();
std::span<const EmulatedChip> TexasInstrumentsEmulatedChips();
std::span<const EmulatedChip> FujitsuEmulatedChips();
std::span<const EmulatedChip> SharpEmulatedChips();

}  // namespace romsmith::machine
