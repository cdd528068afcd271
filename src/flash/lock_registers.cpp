#include "flash/lock_registers.h"

#include <initializer_list>

namespace romsmith {
namespace {

constexpr uint32_t kRegisterPlane = 0x400000;  // 4 MB below the chip
constexpr uint32_t kRegisterOffset = 2;
constexpr uint32_t kBlock64K = 0x10000;
constexpr uint32_t kSector4K = 0x1000;
constexpr uint8_t kOpenAllLocks = 0xF8;    // write lock, lock-down, read lock
constexpr uint8_t kOpenWriteLocks = 0xFC;  // write lock, lock-down

constexpr uint32_t Block64K(uint32_t offset) { return offset & ~(kBlock64K - 1); }

// The register of the lock unit that starts at unit_start, `planes` register
// planes below the chip.
PhysAddr UnitRegister(const FlashChip& chip, uint32_t unit_start, uint32_t planes = 1) {
    return ChipTop(chip) + (unit_start - planes * kRegisterPlane + kRegisterOffset);
}

// The top-boot structure of the "002" parts: 64 KB blocks, then in the top
// 32 KB two 8 KB units and one 16 KB unit.
uint32_t TopBootUnit(const FlashChip& chip, uint32_t offset) {
    const uint32_t top32 = chip.SizeBytes() - 0x8000;
    if (offset < top32) return Block64K(offset);
    if (offset < top32 + 0x2000) return top32;
    if (offset < top32 + 0x4000) return top32 + 0x2000;
    return top32 + 0x4000;
}

// 4 KB sector registers follow the block register in blocks that have them.
void AddBlockWithSectors(LockRegisterList& list, const FlashChip& chip, uint32_t offset,
                         std::initializer_list<uint32_t> blocks_with_sectors) {
    const uint32_t block = Block64K(offset);
    list.Add(UnitRegister(chip, block));
    for (uint32_t with_sectors : blocks_with_sectors) {
        if (block != with_sectors * kBlock64K) continue;
        for (uint32_t sector = 1; sector < kBlock64K / kSector4K; ++sector) {
            list.Add(UnitRegister(chip, block + sector * kSector4K));
        }
    }
}

// AT49LH004: the second plane splits the top 64 KB as the layout does.
uint32_t At49Lh004SecondUnit(uint32_t offset) {
    if (offset < 0x70000) return Block64K(offset);
    if (offset < 0x74000) return 0x70000;
    if (offset < 0x76000) return 0x74000;
    if (offset < 0x78000) return 0x76000;
    return 0x78000;
}

// AT49LH00B4: block 0 is split into 8, 8, 16 and 32 KB units.
uint32_t At49Lh00B4Unit(uint32_t offset) {
    if (offset >= kBlock64K) return Block64K(offset);
    if (offset < 0x2000) return 0x0000;
    if (offset < 0x4000) return 0x2000;
    if (offset < 0x8000) return 0x4000;
    return 0x8000;
}

void AddPair(LockRegisterList& list, const FlashChip& chip, uint32_t first_unit, uint32_t second_unit) {
    list.Add(UnitRegister(chip, first_unit));
    list.Add(UnitRegister(chip, second_unit, 2));
}

}  // namespace

LockRegisterList LockRegistersFor(const FlashChip& chip, ChipOffset offset) {
    const uint32_t o = offset.value;
    LockRegisterList list;
    switch (chip.LockRegisters) {
        case LockGroup::None: break;
        case LockGroup::IntelFwhBlocks:
        case LockGroup::WinbondW39V040Fa:
            list.OpenMask = kOpenAllLocks;
            list.Add(UnitRegister(chip, Block64K(o)));
            break;
        case LockGroup::StM50Fw002:
            list.OpenMask = kOpenAllLocks;
            list.Add(UnitRegister(chip, TopBootUnit(chip, o)));
            break;
        case LockGroup::StM50Flw080A:
            list.OpenMask = kOpenAllLocks;
            AddBlockWithSectors(list, chip, o, {0, 14, 15});
            break;
        case LockGroup::StM50Flw080B:
            list.OpenMask = kOpenAllLocks;
            AddBlockWithSectors(list, chip, o, {0, 1, 15});
            break;
        case LockGroup::JedecFwhBlocks:
        case LockGroup::AtmelAt49Lw080:
            list.OpenMask = kOpenWriteLocks;
            list.Add(UnitRegister(chip, Block64K(o)));
            break;
        case LockGroup::JedecFwh002:
            // These hubs guard their blocks as the other "002" hubs do: 64 KB
            // blocks, 32 KB at 30000h, 8 KB at 38000h and 3A000h, 16 KB at
            // 3C000h. Registers of 32 KB units would miss the upper half of
            // every 64 KB block and shift the boot blocks' by one.
            list.OpenMask = kOpenWriteLocks;
            list.Add(UnitRegister(chip, TopBootUnit(chip, o)));
            break;
        case LockGroup::AtmelAt49Lh002: {
            list.OpenMask = kOpenWriteLocks;
            const uint32_t unit = TopBootUnit(chip, o);
            AddPair(list, chip, unit, unit);
            break;
        }
        case LockGroup::AtmelAt49Lh004:
            list.OpenMask = kOpenWriteLocks;
            AddPair(list, chip, Block64K(o), At49Lh004SecondUnit(o));
            break;
        case LockGroup::AtmelAt49Lh00B4: {
            list.OpenMask = kOpenWriteLocks;
            const uint32_t unit = At49Lh00B4Unit(o);
            AddPair(list, chip, unit, unit);
            break;
        }
    }
    return list;
}

}  // namespace romsmith
