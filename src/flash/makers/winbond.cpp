// Winbond flash chips: W29 page-write, W39 block-erase and W49 parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// The part number does not settle the routines in the table below: W39L040 has 4 KB blocks and
// takes W39, while W39L040A has 64 KB blocks and takes J. Chunk size matters for the page-write
// rows, where W29C040 needs 256 bytes and the other three 128.
constexpr std::string_view kMakerName = "Winbond";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x0B, "W49F002U/5V", 256, Blocks({1, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x31, "W39L010/3.3V", 128, Blocks({32, Kb(4)}), 128, kSectored, W39},
    {0x32, "W49V002F(A)/3.3V (Firmware Hub)", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128,
     kSectored, J},
    {0x34, "W39V040FA/3.3V (Firmware Hub)", 512, Blocks({128, Kb(4)}), 128, kSectored,
     LW39(LockGroup::WinbondW39V040Fa)},
    {0x38, "W39L512/3.3V", 64, Blocks({16, Kb(4)}), 128, kSectored, W39},
    {0x3D, "W39V040A/3.3V (LPC)", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x45, "W29C020(C)/022/5V", 256, kNoBlocks, 128, kPageWrite, PW},
    {0x46, "W29C040/043/5V", 512, kNoBlocks, 256, kPageWrite, PW},
    {0x8C, "W49F020/5V", 256, kNoBlocks, 128, kWholeChip, JC},
    {0xA1, "W39F010/5V", 128, Blocks({32, Kb(4)}), 128, kSectored, W39},
    {0xB0, "W49V002(A)/3.3V (LPC)", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB5, "W39L020/3.3V", 256, Blocks({64, Kb(4)}), 128, kSectored, W39},
    {0xB6, "W39L040/3.3V", 512, Blocks({128, Kb(4)}), 128, kSectored, W39},
    {0xC1, "W29x010/011/012/5V series", 128, kNoBlocks, 128, kPageWrite, PW},
    {0xC8, "W29x512/5V series", 64, kNoBlocks, 128, kPageWrite, PW},
    {0xD6, "W39L040A/3.3V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
};

}  // namespace

// Points at the constant rows themselves, so nothing has to be released.
std::span<const ChipRow> WinbondChips() { return kChips; }

// Expects a chip already known to be Winbond's: 0xB5 is the 256 KB W39L020 here but the 128 KB
// 39SF010(A) in SST's table.
bool IdentifyWinbond(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
