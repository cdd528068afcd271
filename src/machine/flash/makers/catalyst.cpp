// Catalyst parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // CAT29F(N)002B/5V
    {.jedec_id = 0x3134, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // CAT28F002T/12V
    {.jedec_id = 0x317C, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // CAT28F002B/12V
    {.jedec_id = 0x317D, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // CAT28F150T/12V
    {.jedec_id = 0x3184, .size_kb = 192, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 64 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // CAT28F150B/12V
    {.jedec_id = 0x3185, .size_kb = 192, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 64 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // CAT28F001T/12V
    {.jedec_id = 0x3194, .size_kb = 128, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 112 * kKb}, {2, 4 * kKb}, {1, 8 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // CAT28F001B/12V
    {.jedec_id = 0x3195, .size_kb = 128, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 8 * kKb}, {2, 4 * kKb}, {1, 112 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // CAT29F(N)002T/5V
    {.jedec_id = 0x31B0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // CAT28F015T/12V
    {.jedec_id = 0x31B1, .size_kb = 192, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // CAT28F015B/12V
    {.jedec_id = 0x31B2, .size_kb = 192, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // CAT28F010/12V
    {.jedec_id = 0x31B4, .size_kb = 128, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // CAT28F512/12V; record: CAT28F512, OK
    {.jedec_id = 0x31B8, .size_kb = 64, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128, .source = Record},
    // CAT28F020/12V
    {.jedec_id = 0x31BD, .size_kb = 256, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> CatalystEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
