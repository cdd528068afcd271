// Intel flash chips: 12-volt bulk-erase parts, boot-block, FlashFile and StrataFlash
// families and the 82802 firmware hubs.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

constexpr std::string_view kMakerName = "Intel";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x14, "28F320J5/5V", 4096, Blocks({32, Kb(128)}), 128, kSectored, I},
    {0x15, "28F640J5/5V", 8192, Blocks({64, Kb(128)}), 128, kSectored, I},
    {0x16, "28F320J3A/3V", 4096, Blocks({32, Kb(128)}), 128, kSectored, I},
    {0x17, "28F640J3A/3V", 8192, Blocks({64, Kb(128)}), 128, kSectored, I},
    {0x18, "28F128J3A/3V", 16384, Blocks({128, Kb(128)}), 128, kSectored, I},
    {0x78, "28F004-T series (12V/5V)", 512, Blocks({3, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored,
     I},
    {0x79, "28F004-B series (12V/5V)", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {3, Kb(128)}), 128, kSectored,
     I},
    {0x7C, "28F002-T series (12V/5V)", 256, Blocks({1, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored,
     I},
    {0x7D, "28F002-B series (12V/5V)", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {1, Kb(128)}), 128, kSectored,
     I},
    {0x94, "28F001BX/BN-T/12V", 128, Blocks({1, Kb(112)}, {2, Kb(4)}, {1, Kb(8)}), 128, kSectored, I},
    {0x95, "28F001BX/BN-B/12V", 128, Blocks({1, Kb(8)}, {2, Kb(4)}, {1, Kb(112)}), 128, kSectored, I},
    {0x98, "28F008-T series (5V/3V/2.7V)", 1024, Blocks({7, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 256,
     kSectored, I},
    {0x99, "28F008-B series (5V/3V/2.7V)", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {7, Kb(128)}), 256,
     kSectored, I},
    {0xA0, "28F016S5/SA (5V/3.3V)", 2048, Blocks({32, Kb(64)}), 128, kSectored, I},
    {0xA2, "28F008SA/12V", 1024, Blocks({16, Kb(64)}), 128, kSectored, I},
    {0xA6, "28F008Sx series (5V/3.3V/2.7V)", 1024, Blocks({16, Kb(64)}), 128, kSectored, I},
    {0xA7, "28F004Sx series (5V/3.3V/2.7V)", 512, Blocks({8, Kb(64)}), 128, kSectored, I},
    {0xAA, "28F016Sx series (5V/3.3V/2.7V)", 2048, Blocks({32, Kb(64)}), 128, kSectored, I},
    {0xAC, "82802AC/3.3V (Firmware Hub)", 1024, Blocks({16, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0xAD, "82802AB/3.3V (Firmware Hub)", 512, Blocks({8, Kb(64)}), 128, kSectored, LI(LockGroup::IntelFwhBlocks)},
    {0xB4, "28F010/12V", 128, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xB8, "28F512/12V", 64, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xB9, "28F256(A)/12V", 32, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xBD, "28F020/12V", 256, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xD0, "28F016B3-T/3V", 2048, Blocks({31, Kb(64)}, {8, Kb(8)}), 128, kSectored, I},
    {0xD1, "28F016B3-B/3V", 2048, Blocks({8, Kb(8)}, {31, Kb(64)}), 128, kSectored, I},
    {0xD2, "28F008B3-T/3V", 1024, Blocks({15, Kb(64)}, {8, Kb(8)}), 128, kSectored, I},
    {0xD3, "28F008B3-B/3V", 1024, Blocks({8, Kb(8)}, {15, Kb(64)}), 128, kSectored, I},
    {0xD4, "28F004B3-T/3V", 512, Blocks({7, Kb(64)}, {8, Kb(8)}), 128, kSectored, I},
    {0xD5, "28F004B3-B/3V", 512, Blocks({8, Kb(8)}, {7, Kb(64)}), 128, kSectored, I},
};

}  // namespace

// Chunk size belongs to the row and not to the maker: 0x98 and 0x99 use 256 bytes while the other
// rows use 128. Code that walks these rows has to read ChunkSize from each one.
std::span<const ChipRow> IntelChips() { return kChips; }

// Example: 0xD0 gives a 2048 KB chip with 31 blocks of 64 KB from offset 0, which end at 0x1F0000,
// followed by eight 8 KB blocks up to 0x200000. 0xD1 has the same blocks in reverse order, so its
// small blocks start at offset 0.
bool IdentifyIntel(uint8_t device_code, FlashChip& chip) {
    // The 12-volt bulk-erase rows, such as 0xB4, come out with an all-zero Layout. Their Kind
    // combines WholeChip with kZeroBeforeErase, so Kind has to be looked at before Layout is used
    // to find a block.
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
