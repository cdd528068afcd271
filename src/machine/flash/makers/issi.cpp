// ISSI parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // IS28F010/12V
    {.jedec_id = 0xD5B4, .size_kb = 128, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // IS28F020/12V
    {.jedec_id = 0xD5BD, .size_kb = 256, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> IssiEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
