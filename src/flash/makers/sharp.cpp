// SHARP flash chips: the LHF00L LPC and firmware-hub parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

constexpr std::string_view kMakerName = "SHARP";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0xC9, "LHF00L02/6/7/3.3V (LPC)", 1024, Blocks({15, Kb(64)}, {8, Kb(8)}), 128, kSectored, SHARP},
    {0xCA, "LHF00L01/3.3V (LPC)", 2048, Blocks({16, Kb(4)}, {30, Kb(64)}, {8, Kb(8)}), 128, kSectored, SHARP},
    {0xCF, "LHF00L03/4/5/3.3V (FWH)", 1024, Blocks({15, Kb(64)}, {8, Kb(8)}), 128, kSectored, SHARP},
};

}  // namespace

std::span<const ChipRow> SharpChips() { return kChips; }

bool IdentifySharp(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
