// PMC flash chips: Pm29F, Pm39 and the Pm49FL LPC/firmware-hub parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Boot-block parts come in mirrored pairs in the table below: 0x1D ends with its small blocks and
// 0x2D begins with them, and both add up to 128 + 96 + 2 x 8 + 16 = 256 KB. Among the LPC/FWH
// rows, the 256 KB part has a lock group of its own, while the 512 KB and 1024 KB parts share one.
constexpr std::string_view kMakerName = "PMC";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x1B, "Pm39LV512(R)/3.3V", 64, Blocks({16, Kb(4)}), 128, kSectored, J},
    {0x1C, "Pm39F010/5V or Pm39LV010(R)/3.3V", 128, Blocks({32, Kb(4)}), 128, kSectored, J},
    {0x1D, "Pm29F002T/5V", 256, Blocks({1, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x1E, "Pm29F004T/5V or Pm29LV104T/3.3V", 512, Blocks({3, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128,
     kSectored, J},
    {0x2D, "Pm29F002B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {1, Kb(128)}), 128, kSectored, J},
    {0x2E, "Pm29F004B/5V or Pm29LV104B/3.3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {3, Kb(128)}), 128,
     kSectored, J},
    {0x3D, "Pm39LV020/3.3V", 256, Blocks({64, Kb(4)}), 128, kSectored, J},
    {0x3E, "Pm39LV040/3.3V", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0x4D, "Pm39F020/5V", 256, Blocks({64, Kb(4)}), 128, kSectored, J},
    {0x4E, "Pm39F040/5V", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0x6A, "Pm49FL008/3.3V (LPC/FWH)", 1024, Blocks({256, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwhBlocks)},
    {0x6D, "Pm49FL002/3.3V (LPC/FWH)", 256, Blocks({64, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwh002)},
    {0x6E, "Pm49FL004/3.3V (LPC/FWH)", 512, Blocks({128, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwhBlocks)},
};

}  // namespace

// Hands out the same rows that IdentifyPmc searches, so a listing and a detection cannot disagree.
std::span<const ChipRow> PmcChips() { return kChips; }

// The caller must have matched the maker first, since 0x1C is a 128 KB part here and the 384 KB
// 49LF030(A) in SST's table.
bool IdentifyPmc(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
