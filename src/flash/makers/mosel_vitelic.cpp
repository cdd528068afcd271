// Mosel Vitelic flash chips: V29C/V29LC parts of uniform small sectors.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// In the table below the block counts multiply out to the KB column: 128 blocks of 512 bytes make
// the 64 KB of code 0x00, and 512 blocks of 1 KB the 512 KB of code 0x03. With uniform blocks, T
// and B parts of one size share the same layout.
constexpr std::string_view kMakerName = "Mosel Vitelic";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x00, "V29C51000T/5V", 64, Blocks({128, Bytes(512)}), 128, kSectored, J},
    {0x01, "V29C51001T/5V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0x02, "V29C51002T/5V", 256, Blocks({512, Bytes(512)}), 128, kSectored, J},
    {0x03, "V29C51004T/5V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0x13, "V29C51400T/5V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0x20, "V29LC51000/5V", 64, Blocks({128, Bytes(512)}), 128, kSectored, J},
    {0x60, "V29LC51001/5V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0x63, "V29C31004T/3.3V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0x73, "V29C31004B/3.3V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0x82, "V29LC51002/5V", 256, Blocks({512, Bytes(512)}), 128, kSectored, J},
    {0x83, "V29C31400T/3.3V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0xA0, "V29C51000B/5V", 64, Blocks({128, Bytes(512)}), 128, kSectored, J},
    {0xA1, "V29C51001B/5V", 128, Blocks({256, Bytes(512)}), 128, kSectored, J},
    {0xA2, "V29C51002B/5V", 256, Blocks({512, Bytes(512)}), 128, kSectored, J},
    {0xA3, "V29C51004B/5V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0xB3, "V29C51400B/5V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
    {0xC3, "V29C31004B/3.3V", 512, Blocks({512, Kb(1)}), 128, kSectored, J},
};

}  // namespace

// The view refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const ChipRow> MoselVitelicChips() { return kChips; }

// A device code means something only under its maker: 0x20 is a 64 KB V29LC51000 here but a 128 KB
// M29F010B in the STMicroelectronics table. Match the maker code first.
bool IdentifyMoselVitelic(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
