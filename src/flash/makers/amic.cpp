// AMIC flash chips: the A29 sectored families.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

// Goes to the lookup beside the table, so a new row needs no maker name of its own.
constexpr std::string_view kMakerName = "AMIC";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x0D, "A29002(1)B/5V", 256, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {3, Kb(64)}), 128, kSectored, J},
    {0x0E, "A29800T/5V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x1A, "A29L008T/800T/3V", 1024, Blocks({15, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x29, "A29L160B/3V", 2048, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {31, Kb(64)}), 128, kSectored, J},
    {0x31, "A29400B/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
    {0x34, "A29L004T/400B/3V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x4C, "A29001(1)B/5V", 128, Blocks({1, Kb(8)}, {2, Kb(4)}, {1, Kb(16)}, {3, Kb(32)}), 128, kSectored, J},
    {0x86, "A29040(A/B)/5V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x8C, "A29002(1)T/5V", 256, Blocks({3, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0x8F, "A29800B/5V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0x92, "A29L040/3V", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
    {0x9B, "A29L008B/800B/3V", 1024, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {15, Kb(64)}), 128, kSectored, J},
    {0xA1, "A29001(1)T/5V", 128, Blocks({3, Kb(32)}, {1, Kb(16)}, {2, Kb(4)}, {1, Kb(8)}), 128, kSectored, J},
    {0xA4, "A29010/5V", 128, Blocks({4, Kb(32)}), 128, kSectored, J},
    {0xA8, "A29L160T/3V", 2048, Blocks({31, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB0, "A29400T/5V", 512, Blocks({7, Kb(64)}, {1, Kb(32)}, {2, Kb(8)}, {1, Kb(16)}), 128, kSectored, J},
    {0xB5, "A29L004B/400B/5V", 512, Blocks({1, Kb(16)}, {2, Kb(8)}, {1, Kb(32)}, {7, Kb(64)}), 128, kSectored, J},
};

}  // namespace

// The boot blocks are not the same in all rows. A29001B, code 4Ch, has 8 KB at offset 0, 4 KB at
// 2000h and 3000h, 16 KB at 4000h, then three 32 KB blocks from 8000h up to the end at 20000h.
// A29001T, code A1h, is its mirror image, with the 8 KB block last, at 1E000h.
std::span<const ChipRow> AmicChips() { return kChips; }

// A code means something only together with its maker: 29h is the 2 MB A29L160B here and the 256
// KB Am28F020A in AMD's table. Registered under a wrong maker code, this routine would accept
// foreign chips with a wrong size and layout.
bool IdentifyAmic(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
