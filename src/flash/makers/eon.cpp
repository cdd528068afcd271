// EON flash chips: the EN29 sectored families.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// The blocks of a row must add up to its KB column, because IdentifyFromTable copies Layout and
// SizeKb separately and does not compare them. For 0x92 the sum is 3 * 64 + 32 + 2 * 8 + 16 = 256
// KB.
constexpr std::string_view kMakerName = "EON";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x04, "EN29F040(A)/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x08, "EN29F080/5V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0x20, "EN29F010/5V", 128, Blocks({8, Kb(16)}), 128, kSectored, J},
    {0x21, "EN29F512/5V", 64, Blocks({4, Kb(16)}), 128, kSectored, J},
    {0x49, "EN29LV160B/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x4F, "EN29LV040/3V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x5B, "EN29LV800(A)B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x6E, "EN29LV010/3V", 128, Blocks({8, Kb(16)}), 128, kSectored, J},
    {0x6F, "EN29LV512/3V", 64, Blocks({4, Kb(16)}), 128, kSectored, J},
    {0x89, "EN29F800T/5V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x8A, "EN29F800B/5V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x92, "EN29F002(A)T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x97, "EN29F002(A)B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0xB9, "EN29LV400T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xBA, "EN29LV400B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xC4, "EN29LV160T/3V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xDA, "EN29LV800(A)T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
};

}  // namespace

// The rows stand in ascending code order for the reader only. FindRow scans from the front and
// needs no sorting, so a new row works at any position as long as its code is not already listed.
std::span<const ChipRow> EonChips() { return kChips; }

// Example: 0x92 gives a 256 KB chip with 64 KB blocks at 0x00000, 0x10000 and 0x20000, a 32 KB
// block at 0x30000, 8 KB blocks at 0x38000 and 0x3A000, and a 16 KB block at 0x3C000.
bool IdentifyEon(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
