// Fujitsu flash chips: the MBM29 sectored families.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// The 256 KB blocks of the MBM29PL160 rows are the largest in this table. Kb multiplies in int, so
// 256 * 1024 = 262144 does not wrap at 16 bits; only the quotient in layout units has to fit in
// uint16_t.
constexpr std::string_view kMakerName = "Fujitsu";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x23, "MBM29F400TC/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x27, "MBM29PL160TD/3V", 2048, Blocks({7, Kb(256)}, {1, Kb(224)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x34, "MBM29F002BC/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x45, "MBM29PL160BD/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(224)}, {7, Kb(256)}), 128, kSectored, J},
    {0x49, "MBM29LV160BE/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x51, "MBM29F200TC/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x57, "MBM29F200BC/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0xA4, "MBM29F040C/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xAB, "MBM29F400BC/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xB0, "MBM29F002TC/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xC4, "MBM29LV160TE/3V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD4, "MBM29F033C/5V", 4096, Blocks({64, Kb(64)}), 128, kSectored, J},
};

}  // namespace

// Hands out the same rows that IdentifyFujitsu searches, so a listing made from it cannot disagree
// with what gets identified.
std::span<const ChipRow> FujitsuChips() { return kChips; }

// A code taken to the wrong maker's table can change the size as well as the name: 0xD4 is a 4096
// KB part of 64 blocks here, but a 512 KB boot-block part in the Intel table.
bool IdentifyFujitsu(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
