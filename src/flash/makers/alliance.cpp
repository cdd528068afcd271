// Alliance flash chips: the AS29 sectored families.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Views a string literal, so the text stays valid for the whole run.
constexpr std::string_view kMakerName = "Alliance";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x34, "AS29F002B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x51, "AS29F200T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x57, "AS29F200B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x5B, "AS29LV800B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0xA4, "AS29F040/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xB0, "AS29F002T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB9, "AS29LV400T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xBA, "AS29LV400B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xDA, "AS29LV800T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
};

}  // namespace

// Block lists run from chip offset 0 upwards and add up to the KB column. AS29LV400T, code B9h,
// has 7 x 64 + 32 + 2 x 8 + 16 = 512 KB, so its small blocks fill the last 64 KB, from 70000h.
std::span<const ChipRow> AllianceChips() { return kChips; }

// Has the shape of IdentifyRoutine, so the registry can hold a plain pointer to it. The maker code
// is given at registration.
bool IdentifyAlliance(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
