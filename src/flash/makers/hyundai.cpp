// Hyundai flash chips: the HY29 sectored families.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Two codes may describe the same geometry: 0x40 and 0xA4 are both 512 KB in eight 64 KB blocks
// and differ only in the name reported. They need separate rows because FindRow compares the whole
// code byte.
constexpr std::string_view kMakerName = "Hyundai";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x23, "HY29F400T/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x34, "HY29F002B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x40, "HY29F040/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x49, "HY29LV160B/5V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x58, "HY29F800B/5V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0xA4, "HY29F040A/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xAB, "HY29F400B/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xB0, "HY29F002T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xC4, "HY29LV160T/5V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD5, "HY29F080/5V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0xD6, "HY29F800T/5V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
};

}  // namespace

// The array takes its length from the initialiser and the span takes it from the array, so adding
// a row needs no count changed elsewhere.
std::span<const ChipRow> HyundaiChips() { return kChips; }

// For a code without a row, such as 0x20, the result is false and the chip keeps whatever it held
// before the call.
bool IdentifyHyundai(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
