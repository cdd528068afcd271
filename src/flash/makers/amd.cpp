// AMD flash chips: Am28F 12-volt parts and the Am29 sectored families.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// One name serves all the rows, so a row carries only the part name and its supply voltage. The
// constant is private to this source, as kChips is, which lets the other maker sources use the
// same two names for their own data.
constexpr std::string_view kMakerName = "AMD";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x20, "Am29F010(A/B)/5V", 128, Blocks({8, Kb(16)}), 128, kSectored, J},
    {0x23, "Am29F400AT/BT/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x25, "Am28F512/12V", 64, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0x29, "Am28F020A/12V", 256, kNoBlocks, 128, kWholeChip, E12},
    {0x2A, "Am28F020/12V", 256, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0x2F, "Am28F256A/12V", 32, kNoBlocks, 128, kWholeChip, E12},
    {0x34, "Am29F002(N)(B)B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x37, "Am29LV008(B)B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x38, "Am29LV081B/3V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0x3B, "Am29LV200(B)T/3V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x3D, "Am29F017B/5V", 2048, Blocks({32, Kb(64)}), 128, kSectored, J},
    {0x3E, "Am29LV008(B)T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x40, "Am29LV002(B)T/3V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x41, "Am29F032B/5V", 4096, Blocks({64, Kb(64)}), 128, kSectored, J},
    {0x45, "Am29PL160CB/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(224)}, {7, Kb(256)}), 128, kSectored, J},
    {0x49, "Am29LV160BB/DB/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x4C, "Am29LV116BB/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x4F, "Am29LV040B/3V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x51, "Am29F200AT/BT/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x57, "Am29F200AB/BB/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x58, "Am29F800(B)B/5V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x5B, "Am29LV800BB/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x6B, "Am29SL800CB/1.8V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x6D, "Am29LV001BB/3V", 128, Blocks({1, Kb(8)}, {2, Kb(4)}, {7, Kb(16)}), 128, kSectored, J},
    {0x6E, "Am29LV010B/3V", 128, Blocks({8, Kb(16)}), 128, kSectored, J},
    {0x77, "Am29F004BT/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x7B, "Am29F004BB/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0x93, "Am29LV065D/3V", 8192, Blocks({128, Kb(64)}), 128, kSectored, J},
    {0xA1, "Am28F256/12V", 32, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xA2, "Am28F010A/12V", 128, kNoBlocks, 128, kWholeChip, E12},
    {0xA3, "Am29LV033C/3V", 4096, Blocks({64, Kb(64)}), 128, kSectored, J},
    {0xA4, "Am29F040(B)/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xA7, "Am28F010/12V", 128, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xAB, "Am29F400AB/BB/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xAD, "Am29F016(B)/5V", 2048, Blocks({32, Kb(64)}), 128, kSectored, J},
    {0xAE, "Am28F512A/12V", 64, kNoBlocks, 128, kWholeChip, E12},
    {0xB0, "Am29F002(N)(B)T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB5, "Am29LV004(B)T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB6, "Am29LV004(B)B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xB9, "Am29LV400(B)T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xBA, "Am29LV400(B)B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xBF, "Am29LV200(B)B/3V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0xC2, "Am29LV002(B)B/3V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0xC4, "Am29LV160BT/DT/3V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xC7, "Am29LV116BT/3V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xC8, "Am29LV017B/3V", 2048, Blocks({32, Kb(64)}), 128, kSectored, J},
    {0xD2, "Am29F160DT/5V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD5, "Am29F080(B)/5V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0xD6, "Am29F800(B)T/5V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD8, "Am29F160DB/5V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0xD9, "Am29F100T/5V", 128, Blocks({1, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xDA, "Am29LV800BT/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xDF, "Am29F100B/5V", 128, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {1, Kb(64)}), 128, kSectored, J},
    {0xE4, "Am29SL160CT/1.8V", 2048, Blocks({31, Kb(64)}, {8, Kb(8)}), 128, kSectored, J},
    {0xE7, "Am29SL160CB/1.8V", 2048, Blocks({8, Kb(8)}, {31, Kb(64)}), 128, kSectored, J},
    {0xEA, "Am29SL800CT/1.8V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xED, "Am29LV001BT/3V", 128, Blocks({7, Kb(16)}, {2, Kb(4)}, {1, Kb(8)}), 128, kSectored, J},
    {0xF6, "Am29LV320DT/3V", 4096, Blocks({63, Kb(64)}, {8, Kb(8)}), 128, kSectored, J},
    {0xF9, "Am29LV320DB/3V", 4096, Blocks({8, Kb(8)}, {63, Kb(64)}), 128, kSectored, J},
};

}  // namespace

// Codes ascend and none occurs twice, so a device code names one row at most. In the sectored rows
// the block sizes add up to the KB column; a list that fell short would leave part of the chip
// without an erase block. Am29F002T, code B0h, has 3 x 64 + 32 + 2 x 8 + 16 = 256 KB: the 32 KB
// block starts at 30000h, the 8 KB ones at 38000h and 3A000h, the last at 3C000h. Code 34h lists
// the same sizes in reverse, with the small blocks from offset 0.
std::span<const ChipRow> AmdChips() { return kChips; }

// The device code separates parts whose names differ by one letter but which are erased
// differently. Am28F020 has code 2Ah and is marked kWholeChipZeroFirst; Am28F020A has 29h and is
// marked kWholeChip, with other routines. The Am28F256, Am28F512 and Am28F010 pairs split the same
// way. The plain parts must have every byte programmed to 00h before the erase, or cells that are
// already erased are driven too far, so organisation and routines have to be changed together.
bool IdentifyAmd(uint8_t device_code, FlashChip& chip) {
    // Only the device code is passed on, so the maker must have been matched before, as FindChip
    // does with MakerId. Code A4h is the 512 KB Am29F040 in this table but the 128 KB A29010 in
    // AMIC's. FindChip clears just the layout before it calls, so other fields of an earlier chip
    // stay in the record until they are overwritten.
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
