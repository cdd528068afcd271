// Macronix flash chips: MX28F 12-volt parts, MX29 sectored families and the
// page-program MX29F16xx/MX29L16xx/MX29L3211 parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// The routine label in a row has to suit its layout and command set, since this table mixes five
// pairs. MX12 and MXS rows list blocks because MacronixBlockErase and MacronixSectorErase write
// their final command at the block's offset. The one MXC row, 0x6B, lists none: MacronixChipErase
// uses the offset only to poll and read the status.
constexpr std::string_view kMakerName = "Macronix";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x11, "MX28F1000/12V", 128, Blocks({8, Kb(16)}), 128, kSectored, MX12},
    {0x18, "MX29F001T/5V", 128, Blocks({1, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {2, Kb(4)}, {1, Kb(8)}), 128, kSectored,
     J},
    {0x19, "MX29F001B/5V", 128, Blocks({1, Kb(8)}, {2, Kb(4)}, {2, Kb(8)}, {1, Kb(32)}, {1, Kb(64)}), 128, kSectored,
     J},
    {0x1A, "MX28F1000P/12V", 128, Blocks({7, Kb(16)}, {4, Kb(4)}), 128, kSectored, MX12},
    {0x23, "MX29F400T/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x2A, "MX28F2000P/12V", 256, Blocks({4, Kb(4)}, {14, Kb(16)}, {4, Kb(4)}), 128, kSectored, MX12},
    {0x2D, "MX28F002T/12V", 256, Blocks({1, Kb(128)}, {1, Kb(96)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, I},
    {0x2E, "MX28F002B/12V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(96)}, {1, Kb(128)}), 128, kSectored, I},
    {0x34, "MX29F002(N)B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x36, "MX29F022T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x37, "MX29F022B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x38, "MX29LV081/3V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0x3C, "MX28F2000T/12V", 256, Blocks({14, Kb(16)}, {8, Kb(4)}), 128, kSectored, MX12},
    {0x3E, "MX29LV008T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x45, "MX29F004T/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x46, "MX29F004B/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0x49, "MX29LV160B/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x4F, "MX29LV040/3V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x51, "MX29F200T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x57, "MX29F200B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x58, "MX29F800B/5V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x5B, "MX29LV800B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x6B, "MX29F1615/5V", 2048, kNoBlocks, 128, kWholeChip, MXC},
    {0xA4, "MX29F040/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0xAB, "MX29F400B/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xAD, "MX29F016/5V", 2048, Blocks({32, Kb(64)}), 128, kSectored, J},
    {0xB0, "MX29F002(N)T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB5, "MX29LV004T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB6, "MX29LV004B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xB9, "MX29LV400T/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xBA, "MX29LV400B/3V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0xC4, "MX29LV160T/3V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD5, "MX29F080/5V", 1024, Blocks({16, Kb(64)}), 128, kSectored, J},
    {0xD6, "MX29F800T/5V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xD9, "MX29F100T/5V", 128, Blocks({1, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xDA, "MX29LV800T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xDF, "MX29F100B/5V", 128, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {1, Kb(64)}), 128, kSectored, J},
    {0xF6, "MX29L1611G/11V", 2048, Blocks({32, Kb(64)}), 128, kSectored, MXS},
    {0xF8, "MX29L1611/3.3V", 2048, Blocks({32, Kb(64)}), 128, kSectored, MXS},
    {0xF9, "MX29L3211/3.3V", 4096, Blocks({32, Kb(128)}), 128, kSectored, MXS},
    {0xFA, "MX29F1610A/5V", 2048, Blocks({16, Kb(128)}), 128, kSectored, MXS},
};

}  // namespace

// The rows 0x18 and 0x19 fill all five groups that Blocks accepts, so a part with a sixth run of
// block sizes would not fit this notation. For 0x18 the runs are 64 + 32 + 2 * 8 + 2 * 4 + 8 = 128
// KB, which puts the last 8 KB block at 0x1E000.
std::span<const ChipRow> MacronixChips() { return kChips; }

// Similar part names do not imply the same routines: 0x2D, the MX28F002T, uses the Intel pair,
// while 0x2A, the MX28F2000P, uses the MX12 pair with toggle polling. The choice rests on the
// device code alone, so a wrong code would send another family's commands to the chip.
bool IdentifyMacronix(uint8_t device_code, FlashChip& chip) {
    // Example: 0xF9 gives 32 blocks of 128 KB, MacronixSectorErase and MacronixPageProgram. With
    // its ChunkSize of 128, programming the chunk at 0x20000, the start of the second block, polls
    // the status at 0x2007F, the last byte of that chunk. Changing ChunkSize in a page-program row
    // therefore moves the polled address as well as the amount written per command.
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
