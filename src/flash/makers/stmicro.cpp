// STMicroelectronics flash chips: M28F 12-volt parts, the M29 sectored families
// and the M50 LPC and firmware-hub parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Block lists in the table below must add up to the KB column. A bottom-boot part such as 0x49
// begins with its small blocks, 16 + 2 x 8 + 32 = 64 KB, and 31 blocks of 64 KB bring it to 2048
// KB; its top-boot counterpart lists the same groups in reverse. Rows with kNoBlocks have no
// separately erasable block: the 12-volt M28F and M28W parts use the zero-first whole-chip
// organisation, while M29F512B and M29W512B use the plain one. The lock group does not follow from
// the layout: 0x2D, 0x80 and 0x81 all have 16 blocks of 64 KB, yet each names a different group.
constexpr std::string_view kMakerName = "STMicroelectronics";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x02, "M28F512/12V", 64, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0x07, "M28F101/12V", 128, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0x08, "M50FLW040A/3V (LPC/FWH)", 512, Blocks({8, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x20, "M29F010B/5V", 128, Blocks({8, Kb(16)}), 128, kSectored, J},
    {0x23, "M29W010B/3V", 128, Blocks({8, Kb(16)}), 128, kSectored, J},
    {0x24, "M29F512B/5V", 64, kNoBlocks, 128, kWholeChip, JC},
    {0x26, "M50LPW040/3V (LPC)", 512, Blocks({8, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x27, "M29W512B/3V", 64, kNoBlocks, 128, kWholeChip, JC},
    {0x28, "M50FLW040B/3V (LPC/FWH)", 512, Blocks({8, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x29, "M50FW002/3V (FWH)", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored,
     LI(LockGroup::StM50Fw002)},
    {0x2C, "M50FW040/3V (FWH)", 512, Blocks({8, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x2D, "M50FW080/3V (FWH)", 1024, Blocks({16, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x2E, "M50FW016/3V (FWH)", 2048, Blocks({32, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x2F, "M50LPW080/3V (LPC)", 1024, Blocks({16, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0x31, "M50LPW002/3V (LPC)", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored,
     LI(LockGroup::StM50Fw002)},
    {0x34, "M29F002(B)B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x49, "M29W160BB/DB/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x4B, "M29F160BB/5V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x51, "M29W200BT/3V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x57, "M29W200BB/3V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x58, "M29F800AB/5V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x5B, "M29W800(A)B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x80, "M50FLW080A/3V (LPC/FWH)", 1024, Blocks({16, Kb(64)}), 128, kSectored, LI(LockGroup::StM50Flw080A)},
    {0x81, "M50FLW080B/3V (LPC/FWH)", 1024, Blocks({16, Kb(64)}), 128, kSectored, LI(LockGroup::StM50Flw080B)},
    {0xA8, "M28F256/12V", 32, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xAD, "M29F016B/5V", 2048, Blocks({32, Kb(64)}), 128, kSectored, J},
    {0xB0, "M29F002(B)(N)T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xC3, "M29W022BB/3V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0xC4, "M29W022BT/3V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xCC, "M29F160BT/5V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD0, "M29F100(B)T/5V", 128, Blocks({1, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD1, "M29F100(B)B/5V", 128, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {1, Kb(64)}), 128, kSectored, J},
    {0xD2, "M29W008(A)T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD3, "M29F200(B)T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD4, "M29F200(B)B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0xD5, "M29F400(B)T/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD6, "M29F400(B)B/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xD7, "M29W800(A)T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xDC, "M29W008(A)B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0xE2, "M29F040(B)/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xE3, "M29W040(B)/3V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xEA, "M29W004(B)T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xEB, "M29W004(B)B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xEC, "M29F800AT/5V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xEE, "M29W400(B)T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xEF, "M29W400(B)B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xF1, "M29F080A/5V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0xF4, "M28F201/12V", 256, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xF5, "M28W201/12V", 256, kNoBlocks, 128, kWholeChipZeroFirst, P12},
};

}  // namespace

// The rows have static storage, so the view may be kept for as long as the program runs. They are
// ordered by device code, not by family or size, which is why top and bottom versions of one chip
// can stand far apart, as M29W160BB at 0x49 and M29F160BT at 0xCC show for the 2048 KB layouts.
std::span<const ChipRow> StMicroChips() { return kChips; }

// Searches this maker's rows alone, so the maker code has to be matched before the call. Asked out
// of turn it could accept another maker's chip: 0xD5 is the 512 KB M29F400(B)T here but a 128 KB
// 39xF010 in SST's table, and erasing with the wrong block layout would hit the wrong ranges.
// Unlike IdentifySst, it sets no field of the chip record itself before the lookup.
bool IdentifyStMicro(uint8_t device_code, FlashChip& chip) {
    // The lookup's result is passed on unchanged, so the true or false that the caller sees is
    // decided entirely by IdentifyFromTable. The maker name goes along because the rows themselves
    // hold the chip name but not the maker's.
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
