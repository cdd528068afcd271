// Atmel flash chips: AT49 whole-chip and boot-block families, AT29 page-write
// parts and the AT49LW/LH firmware-hub and LPC parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Shared by all the families below, whatever their organisation.
constexpr std::string_view kMakerName = "Atmel";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x03, "AT49x512 series (5V/3V/2.7V)", 64, kNoBlocks, 128, kWholeChip, AC},
    {0x04, "AT49x001(A)(N)T series (5V/3V/2.7V)", 128, kNoBlocks, 128, kWholeChip, AC},
    {0x05, "AT49x001(A)(N) series (5V/3V/2.7V)", 128, kNoBlocks, 128, kWholeChip, AC},
    {0x07, "AT49x002(A)(N) series (5V/3V/2.7V)", 256, kNoBlocks, 128, kWholeChip, AC},
    {0x08, "AT49x002(A)(N)T series (5V/3V/2.7V)", 256, kNoBlocks, 128, kWholeChip, AC},
    {0x0B, "AT49x020 series (5V/3V/2.7V)", 256, kNoBlocks, 128, kWholeChip, AC},
    {0x13, "AT49x040(A) series (5V/3V/2.7V)", 512, kNoBlocks, 128, kWholeChip, AC},
    {0x17, "AT49x010 series (5V/3V/2.7V)", 128, kNoBlocks, 128, kWholeChip, AC},
    {0x21, "AT49x008AT series (5V/2.7V)", 1024, Blocks({1, Kb(992)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x22, "AT49x008(A) series (5V/2.7V)", 1024, kNoBlocks, 128, kWholeChip, AC},
    {0x23, "AT49x080 series (5V/3V/2.7V)", 1024, kNoBlocks, 128, kWholeChip, AC},
    {0x27, "AT49x080T series (5V/3V/2.7V)", 1024, kNoBlocks, 128, kWholeChip, AC},
    {0x35, "AT29xV010(A) series (3V/2.7V)", 128, kNoBlocks, 128, kPageWrite, APW},
    {0x3D, "AT29LV512/3V", 64, kNoBlocks, 128, kPageWrite, APW},
    {0x4A, "AT49x8011T series (5V/3V/2.7V)", 1024, kNoBlocks, 128, kWholeChip, AC},
    {0x5D, "AT29C512/5V", 64, kNoBlocks, 128, kPageWrite, APW},
    {0x82, "AT49x2048(A) series (5V/3V/2.7V)", 256, kNoBlocks, 128, kWholeChip, AC},
    {0x92, "AT49x4096(A) series (5V/3V/2.7V)", 512, kNoBlocks, 128, kWholeChip, AC},
    {0xA4, "AT29C040A/5V", 512, kNoBlocks, 256, kPageWrite, APW},
    {0xBA, "AT29xV020 series (3V/2.7V)", 256, kNoBlocks, 256, kPageWrite, APW},
    {0xBC, "AT29LV256/3V", 32, kNoBlocks, 64, kPageWrite, APW},
    {0xC0, "AT49x160/161(4) series (5V/3V)", 2048, Blocks({8, Kb(8)}, {31, Kb(64)}), 128, kSectored, J},
    {0xC2, "AT49x160/161(4)T series (5V/3V)", 2048, Blocks({31, Kb(64)}, {8, Kb(8)}), 128, kSectored, J},
    {0xC4, "AT29xV040A series (3V/2.7V)", 512, kNoBlocks, 256, kPageWrite, APW},
    {0xC8, "AT49BV320/321/3V", 4096, Blocks({8, Kb(8)}, {63, Kb(64)}), 128, kSectored, J},
    {0xC9, "AT49BV320T/321T/3V", 4096, Blocks({63, Kb(64)}, {8, Kb(8)}), 128, kSectored, J},
    {0xCB, "AT49x8011 series (5V/3V/2.7V)", 1024, kNoBlocks, 128, kWholeChip, AC},
    {0xD5, "AT29C010(A)/5V", 128, kNoBlocks, 128, kPageWrite, APW},
    {0xDA, "AT29C020(A)/5V", 256, kNoBlocks, 256, kPageWrite, APW},
    {0xDC, "AT29C256/5V or AT29C257/5V", 32, kNoBlocks, 64, kPageWrite, APW},
    {0xE1, "AT49LW080/3.3V (Firmware Hub)", 1024, Blocks({16, Kb(64)}), 128, kSectored, LI(LockGroup::AtmelAt49Lw080)},
    {0xE9, "AT49LH002/3.3V (LPC/FWH)", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored,
     LI21(LockGroup::AtmelAt49Lh002)},
    {0xED, "AT49LH00B4/3.3V (LPC/FWH)", 512, Blocks({2, Kb(8)}, {1, Kb(16)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored,
     LI21(LockGroup::AtmelAt49Lh00B4)},
    {0xEE, "AT49LH004/3.3V (LPC/FWH)", 512, Blocks({7, Kb(64)}, {1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}), 128, kSectored,
     LI21(LockGroup::AtmelAt49Lh004)},
};

}  // namespace

// In the kPageWrite rows the chunk size is the chip's page: 64 bytes for the 32 KB parts, 128 for
// 64 and 128 KB, 256 for 256 and 512 KB. It can't be chosen freely, because such a chip erases the
// whole page as it writes, and bytes not loaded with the page end up as FFh.
std::span<const ChipRow> AtmelChips() { return kChips; }

// For the firmware-hub and LPC rows, block list and lock group must describe the same chip, since
// LockRegistersFor works out the units by itself. In AT49LH004, offset 75000h lies in the 8 KB
// block at 74000h. Its first lock register belongs to the 64 KB unit at 70000h and is at
// FFBF0002h; the second belongs to the unit at 74000h and is at FF7F4002h.
bool IdentifyAtmel(uint8_t device_code, FlashChip& chip) {
    // The kWholeChip and kPageWrite rows have no block list, so code that uses the filled record
    // must go by the organisation and not expect blocks.
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
