// SST flash chips: page-write 28EE/29EE/29x parts, sector-write 28x040 and
// 29SF/29VF parts, 39SF/39xF sectored parts and the 49LF LPC and firmware-hub parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

constexpr std::string_view kMakerName = "SST";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x01, "28EE010/011/5V", 128, kNoBlocks, 128, kPageWrite, PW},
    {0x04, "28x040(A) series (5V/3V/2.7V)", 512, kNoBlocks, 256, kSectorWrite, SST28},
    {0x07, "29EE010/5V", 128, kNoBlocks, 128, kPageWrite, PW},
    {0x08, "29x010 series (3V/2.7V)", 128, kNoBlocks, 128, kPageWrite, PW},
    {0x10, "29EE020/5V", 256, kNoBlocks, 128, kPageWrite, PW},
    {0x12, "29x020 series (3V/2.7V)", 256, kNoBlocks, 128, kPageWrite, PW},
    {0x13, "29SF040/5V", 512, kNoBlocks, 128, kSectorWrite, SST29},
    {0x14, "29VF040/2.7V", 512, kNoBlocks, 128, kSectorWrite, SST29},
    {0x1B, "49LF003A/3.3V (Firmware Hub)", 384, Blocks({96, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwhBlocks)},
    {0x1C, "49LF030(A)/3V (LPC)", 384, Blocks({96, Kb(4)}), 128, kSectored, J},
    {0x20, "29SF512/5V", 64, kNoBlocks, 128, kSectorWrite, SST29},
    {0x21, "29VF512/2.7V", 64, kNoBlocks, 128, kSectorWrite, SST29},
    {0x22, "29SF010/5V", 128, kNoBlocks, 128, kSectorWrite, SST29},
    {0x23, "29VF010/2.7V", 128, kNoBlocks, 128, kSectorWrite, SST29},
    {0x24, "29SF020/5V", 256, kNoBlocks, 128, kSectorWrite, SST29},
    {0x25, "29VF020/2.7V", 256, kNoBlocks, 128, kSectorWrite, SST29},
    {0x3D, "29x512 series (3V/2.7V)", 64, kNoBlocks, 128, kPageWrite, PW},
    {0x43, "25LF020A/3V (SPI)", 256, Blocks({64, Kb(4)}), 128, kSectored,
     J},  // a 2 Mbit part: 256 KB, as its blocks add up
    {0x44, "25LF040A/3V (SPI)", 512, Blocks({128, Kb(4)}), 128, kSectored,
     J},  // a 4 Mbit part: 512 KB, as its blocks add up
    {0x50, "49LF040B/3V (LPC)", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0x51, "49LF040/3V (LPC)", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0x52, "49LF020A/3V (LPC)", 256, Blocks({64, Kb(4)}), 128, kSectored, J},
    {0x57, "49LF002(A)/3.3V (Firmware Hub)", 256, Blocks({64, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwh002)},
    {0x58, "49LF004/3.3V (Firmware Hub)", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0x59, "49LF008/3.3V (Firmware Hub)", 1024, Blocks({256, Kb(4)}), 128, kSectored, J},
    {0x5A, "49LF008A/3.3V (Firmware Hub)", 1024, Blocks({256, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwhBlocks)},
    {0x5B, "49LF080(A)/3V (LPC)", 1024, Blocks({256, Kb(4)}), 128, kSectored, J},
    {0x5D, "29EE512/5V", 64, kNoBlocks, 128, kPageWrite, PW},
    {0x60, "49LF004A/B/3.3V (Firmware Hub)", 512, Blocks({128, Kb(4)}), 128, kSectored, LJ(LockGroup::JedecFwhBlocks)},
    {0x61, "49LF020/3V (LPC)", 256, Blocks({64, Kb(4)}), 128, kSectored, J},
    {0xB4, "39SF512/5V", 64, Blocks({16, Kb(4)}), 128, kSectored, J},
    {0xB5, "39SF010(A)/5V", 128, Blocks({32, Kb(4)}), 128, kSectored, J},
    {0xB6, "39SF020(A)/5V", 256, Blocks({64, Kb(4)}), 128, kSectored, J},
    {0xB7, "39SF040/5V", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0xD4, "39xF512 series (3V/2.7V)", 64, Blocks({16, Kb(4)}), 128, kSectored, J},
    {0xD5, "39xF010 series (3V/2.7V)", 128, Blocks({32, Kb(4)}), 128, kSectored, J},
    {0xD6, "39xF020 series (3V/2.7V)", 256, Blocks({64, Kb(4)}), 128, kSectored, J},
    {0xD7, "39xF040 series (3V/2.7V)", 512, Blocks({128, Kb(4)}), 128, kSectored, J},
    {0xD8, "39xF080 series (3V/2.7V)", 1024, Blocks({256, Kb(4)}), 128, kSectored, J},
    {0xD9, "39xF016 series (3V/2.7V)", 2048, Blocks({512, Kb(4)}), 128, kSectored, J},
};

}  // namespace

std::span<const ChipRow> SstChips() { return kChips; }

bool IdentifySst(uint8_t device_code, FlashChip& chip) {
    // This unit primes the record for its page-write parts before it looks at
    // the code, so a rejected code leaves these fields behind; callers that
    // ask several makers clear the record in between.
    chip.Kind = kPageWrite;
    chip.ChunkSize = 128;
    chip.ProgramChunk = ProgramRoutine::JedecPageProgram;
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
