// SHARP parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // LHF00L02/6/7/3.3V (LPC)
    {.jedec_id = 0xB0C9, .size_kb = 1024, .commands = SharpCommandUser, .unit_erase = 0x20,
     .units = Blocks({15, 64 * kKb}, {8, 8 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // LHF00L01/3.3V (LPC)
    {.jedec_id = 0xB0CA, .size_kb = 2048, .commands = SharpCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 4 * kKb}, {30, 64 * kKb}, {8, 8 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // LHF00L03/4/5/3.3V (FWH); record: LHF00L04, UNTESTED
    {.jedec_id = 0xB0CF, .size_kb = 1024, .commands = SharpCommandUser, .unit_erase = 0x20,
     .units = Blocks({15, 64 * kKb}, {8, 8 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> SharpEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
