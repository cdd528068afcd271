#pragma once
// Where the program's chip rows and the emulated parts disagree. The parts
// follow an independent record of the real chips (or their datasheets), so a
// disagreement is what the program would do to the real chip. Each one is a
// row here with its reason and its outcome; the tests hold the program's
// rows against the parts and fail on a disagreement that has no row, or on
// a row whose disagreement has gone.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "flash/flash_chip.h"
#include "machine/flash/emulated_chip.h"

namespace romsmith::testing_support {

// What part of the program's row a part disagrees with.
enum class Aspect : uint8_t {
    UnlockAddresses = 1 << 0,  // the part takes its unlock cycles elsewhere than 5555h/2AAAh
    CommandSet = 1 << 1,       // the part answers another command set than the routines speak
    EraseCommand = 1 << 2,     // the part has no such erase command
    EraseBlocks = 1 << 3,      // the erase command erases other blocks than the layout says
    SectorSize = 1 << 4,       // the page or sector is of another size than the program's chunk
};

constexpr uint8_t operator|(Aspect a, Aspect b) { return uint8_t(uint8_t(a) | uint8_t(b)); }
constexpr uint8_t operator|(uint8_t a, Aspect b) { return uint8_t(a | uint8_t(b)); }

// What the program's write does on the part.
enum class Outcome : uint8_t {
    NotDetected,  // the ID read fails: the chip is unknown and nothing is written
    FailsLoudly,  // erase or program reports a failure and the verify differs
};

struct ModelDifference {
    uint16_t id;
    uint8_t aspects;
    Outcome outcome;
    const char* reason;
};

inline constexpr ModelDifference kModelDifferences[] = {
    {0x0423, uint8_t(Aspect::UnlockAddresses), Outcome::NotDetected,
     "MBM29F400TC (record, untested): a x16 part in byte mode takes AAAh/555h; the program's 5555h/2AAAh never unlock "
     "it"},
    {0x04AB, uint8_t(Aspect::UnlockAddresses), Outcome::NotDetected,
     "MBM29F400BC (record, untested): x16 part in byte mode, unlock at AAAh/555h"},
    {0x0449, Aspect::UnlockAddresses | Aspect::EraseCommand, Outcome::NotDetected,
     "MBM29LV160BE (record, untested): byte-mode unlock at AAAh/555h, and its sectors erase by 50h, not by 30h"},
    {0x04C4, Aspect::UnlockAddresses | Aspect::EraseCommand, Outcome::NotDetected,
     "MBM29LV160TE (record, untested): byte-mode unlock at AAAh/555h, sectors erase by 50h"},
    {0x20D5, uint8_t(Aspect::UnlockAddresses), Outcome::NotDetected,
     "M29F400BT (record, untested): x16 part in byte mode, unlock at AAAh/555h"},
    {0x20D6, uint8_t(Aspect::UnlockAddresses), Outcome::NotDetected,
     "M29F400BB (record, untested): x16 part in byte mode, unlock at AAAh/555h"},
    {0x1FE9, Aspect::EraseCommand | Aspect::EraseBlocks, Outcome::FailsLoudly,
     "AT49LH002 (record, untested): block erase is 20h/D0h on 4 x 64 KB; the program's 21h is no command"},
    {0x1FED, Aspect::EraseCommand | Aspect::EraseBlocks, Outcome::FailsLoudly,
     "AT49LH00B4 (record, untested): block erase is 20h/D0h on 8 x 64 KB; the program's 21h is no command"},
    {0x1FEE, Aspect::EraseCommand | Aspect::EraseBlocks, Outcome::FailsLoudly,
     "AT49LH004 (record, untested): 20h/D0h on 7 x 64 KB, 32, 8, 8, 16 KB (the program's layout puts 16 KB "
     "first above the 64 KB blocks), and no 21h"},
    {0xBF04, uint8_t(Aspect::SectorSize), Outcome::FailsLoudly,
     "SST 28SF040A (record, untested): 128-byte sectors; the program's 256-byte sector write erases only the "
     "first half"},
    {0xBF59, uint8_t(Aspect::CommandSet), Outcome::FailsLoudly,
     "SST 49LF008C (record, untested): an 82802AB-style part (20h/D0h, 40h program); the program speaks JEDEC to it"},
};

inline const ModelDifference* FindModelDifference(uint16_t id) {
    for (const ModelDifference& d : kModelDifferences) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

namespace model_differences_detail {

using machine::CommandSet;

inline bool SpeaksTo(ProgramRoutine program, CommandSet part) {
    switch (program) {
        case ProgramRoutine::JedecByteProgram:
        case ProgramRoutine::AtmelByteProgram:
            return part == CommandSet::JedecByteProgram || part == CommandSet::JedecSectorProgram;
        case ProgramRoutine::Sst29SectorWrite: return part == CommandSet::JedecSectorProgram;
        case ProgramRoutine::IntelByteProgram: return part == CommandSet::IntelCommandUser;
        case ProgramRoutine::SharpProgram: return part == CommandSet::SharpCommandUser;
        case ProgramRoutine::PulseProgram12V: return part == CommandSet::TwelveVoltPulse;
        case ProgramRoutine::EmbeddedByteProgram: return part == CommandSet::TwelveVoltEmbedded;
        case ProgramRoutine::JedecPageProgram:
        case ProgramRoutine::AtmelPageWrite: return part == CommandSet::JedecPageWrite;
        case ProgramRoutine::MacronixPulseProgram: return part == CommandSet::MacronixSingleCycle;
        case ProgramRoutine::MacronixPageProgram: return part == CommandSet::MacronixPageWrite;
        case ProgramRoutine::Sst28SectorWrite: return part == CommandSet::Sst28SingleCycle;
        case ProgramRoutine::None: return false;
    }
    return false;
}

// The command byte of a block-erase routine; 0 for the whole-chip ones.
inline uint8_t BlockEraseCommand(EraseRoutine routine) {
    switch (routine) {
        case EraseRoutine::JedecSectorErase:
        case EraseRoutine::MacronixSectorErase: return 0x30;
        case EraseRoutine::WinbondBlockErase: return 0x50;
        case EraseRoutine::IntelBlockErase:
        case EraseRoutine::SharpErase:
        case EraseRoutine::MacronixBlockErase: return 0x20;
        case EraseRoutine::IntelBlockErase21: return 0x21;
        default: return 0;
    }
}

inline bool SameBlocks(const ChipLayout& program, const machine::BlockList& part) {
    std::vector<std::pair<uint32_t, uint32_t>> a, b;  // merged (count, bytes)
    auto add = [](std::vector<std::pair<uint32_t, uint32_t>>& list, uint32_t count, uint32_t bytes) {
        if (count == 0) return;
        if (!list.empty() && list.back().second == bytes) {
            list.back().first += count;
        } else {
            list.push_back({count, bytes});
        }
    };
    for (const LayoutEntry& e : program) add(a, e.BlockCount, uint32_t(e.BlockUnits) * kLayoutUnitBytes);
    for (const machine::BlockGroup& g : part) add(b, g.count, g.size);
    return a == b;
}

inline bool UniformOf(const ChipLayout& program, uint32_t block) {
    for (const LayoutEntry& e : program) {
        if (e.BlockCount != 0 && uint32_t(e.BlockUnits) * kLayoutUnitBytes != block) return false;
    }
    return block != 0;
}

}  // namespace model_differences_detail

// The aspects in which the part disagrees with the program's row.
inline uint8_t DifferencesOf(const FlashChip& program, const machine::EmulatedChip& part) {
    using namespace model_differences_detail;
    uint8_t found = 0;
    const bool jedec_unlock = part.commands == CommandSet::JedecByteProgram ||
                              part.commands == CommandSet::JedecSectorProgram ||
                              part.commands == CommandSet::JedecPageWrite ||
                              part.commands == CommandSet::MacronixPageWrite;
    if (jedec_unlock && part.unlock == machine::UnlockDecode::ByteModeX16) found = found | Aspect::UnlockAddresses;
    if (!SpeaksTo(program.ProgramChunk, part.commands)) return found | Aspect::CommandSet;
    const ChipOrganisation organisation = program.Organisation();
    if (organisation == ChipOrganisation::PageWrite || organisation == ChipOrganisation::SectorWrite) {
        if (program.ChunkSize != part.page) found = found | Aspect::SectorSize;
        return found;
    }
    const uint8_t command = BlockEraseCommand(program.EraseBlock);
    if (command == 0) {
        const bool twelve_volt = part.commands == CommandSet::TwelveVoltPulse ||
                                 part.commands == CommandSet::TwelveVoltEmbedded;
        if (!part.chip_erase && !twelve_volt) found = found | Aspect::EraseCommand;
        return found;
    }
    if (part.unit_erase == command) {
        if (!SameBlocks(program.Layout, part.units)) found = found | Aspect::EraseBlocks;
    } else if (part.block_erase == command) {
        if (!UniformOf(program.Layout, part.block_size)) found = found | Aspect::EraseBlocks;
    } else {
        found = found | Aspect::EraseCommand;
        if (part.unit_erase != 0 && !SameBlocks(program.Layout, part.units)) found = found | Aspect::EraseBlocks;
    }
    return found;
}

inline std::string AspectNames(uint8_t aspects) {
    static const std::pair<Aspect, const char*> kNames[] = {
        {Aspect::UnlockAddresses, "unlock addresses"}, {Aspect::CommandSet, "command set"},
        {Aspect::EraseCommand, "erase command"},       {Aspect::EraseBlocks, "erase blocks"},
        {Aspect::SectorSize, "sector size"},
    };
    std::string text;
    for (const auto& [aspect, name] : kNames) {
        if (aspects & uint8_t(aspect)) text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text.empty() ? "none" : text;
}

}  // namespace romsmith::testing_support
