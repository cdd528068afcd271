// IMT flash chips: IM29 parts of uniform 512-byte or 1 KB sectors.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// The 512-byte sectors are written with Bytes, since Kb takes whole kilobytes and cannot express
// half of one. The counts follow from the size: 256 * 512 bytes = 128 KB, and 512 * 1 KB = 512 KB.
constexpr std::string_view kMakerName = "IMT";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0xA0, "IM29F001T/5V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0xA1, "IM29F002T/5V", 256, Blocks({512, Bytes(512)}), 128, kSectored, J},
    {0xA2, "IM29F002B/5V", 256, Blocks({512, Bytes(512)}), 128, kSectored, J},
    {0xA3, "IM29F001B/5V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0xA5, "IM29LV001T/3.3V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0xA6, "IM29LV001B/3.3V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0xA7, "IM29LV004T/3.3V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0xA8, "IM29LV004B/3.3V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0xAE, "IM29F004B/5V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0xAF, "IM29F004T/5V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
};

}  // namespace

std::span<const ChipRow> ImtChips() { return kChips; }

// The T and B parts of a pair share one uniform layout, so 0xA7 and 0xA8 differ only in ChipName.
// The codes are not contiguous: 0xA4 has no row here and returns false.
bool IdentifyImt(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
