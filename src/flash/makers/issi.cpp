// ISSI flash chips: IS28F 12-volt parts.
#include "flash/makers/makers.h"

namespace romsmith {
namespace {

using namespace chip_rows;

constexpr std::string_view kMakerName = "ISSI";

// Code, name, KB, erase blocks, chunk bytes, organisation, routines.
constexpr ChipRow kChips[] = {
    {0xB4, "IS28F010/12V", 128, kNoBlocks, 128, kWholeChipZeroFirst, P12},
    {0xBD, "IS28F020/12V", 256, kNoBlocks, 128, kWholeChipZeroFirst, P12},
};

}  // namespace

std::span<const ChipRow> IssiChips() { return kChips; }

bool IdentifyIssi(uint8_t device_code, FlashChip& chip) {
    return IdentifyFromTable(kChips, kMakerName, device_code, chip);
}

}  // namespace romsmith
