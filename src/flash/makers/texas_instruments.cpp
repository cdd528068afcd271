// Texas Instruments flash chips.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

constexpr std::string_view kMakerName = "Texas Instruments";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0x94, "TMS29xF040 (3.3/2.7V)", 512, Blocks({8, Kb(64)}), 128, kSectored, J},
};

}  // namespace

std::span<const ChipRow> TexasInstrumentsChips() { return kChips; }

bool IdentifyTexasInstruments(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
