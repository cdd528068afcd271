// Catalyst flash chips: CAT28F 12-volt and CAT29F sectored parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Becomes the MakerName of a chip found in the table below. The name and the table are local to
// this file, which is why the other makers' files can define their own kMakerName and kChips.
constexpr std::string_view kMakerName = "Catalyst";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x34, "CAT29F(N)002B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x7C, "CAT28F002T/12V", 256, Blocks({1, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, I},
    {0x7D, "CAT28F002B/12V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {1, Kb(128)}), 128, kSectored, I},
    {0x84, "CAT28F150T/12V", 192, Blocks({1, Kb(64)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, I},
    {0x85, "CAT28F150B/12V", 192, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {1, Kb(64)}), 128, kSectored, I},
    {0x94, "CAT28F001T/12V", 128, Blocks({1, Kb(112)}, {2, Kb(4)}, {1, Kb(8)}), 128, kSectored, I},
    {0x95, "CAT28F001B/12V", 128, Blocks({1, Kb(8)}, {2, Kb(4)}, {1, Kb(112)}), 128, kSectored, I},
    {0xB0, "CAT29F(N)002T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB1, "CAT28F015T/12V", 192, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xB2, "CAT28F015B/12V", 192, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xB4, "CAT28F010/12V", 128, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xB8, "CAT28F512/12V", 64, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xBD, "CAT28F020/12V", 256, kNoBlocks, 128, kWholeChipZeroFirst, P12},
};

}  // namespace

// The span points into the constexpr table itself, so it stays valid for the whole run and nobody
// has to free it.
std::span<const ChipRow> CatalystChips() { return kChips; }

// Device codes identify a chip only within one maker: 0xB0 is the CAT29F(N)002T here but the
// MBM29F002TC in the Fujitsu table. The maker has to be settled before this lookup, or a matching
// code yields another maker's chip.
bool IdentifyCatalyst(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
