// IMT parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // IM29F001T/5V
    {.jedec_id = 0x7FA0, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29F002T/5V
    {.jedec_id = 0x7FA1, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({512, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29F002B/5V
    {.jedec_id = 0x7FA2, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({512, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29F001B/5V
    {.jedec_id = 0x7FA3, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29LV001T/3.3V
    {.jedec_id = 0x7FA5, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29LV001B/3.3V
    {.jedec_id = 0x7FA6, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29LV004T/3.3V
    {.jedec_id = 0x7FA7, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29LV004B/3.3V
    {.jedec_id = 0x7FA8, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29F004B/5V
    {.jedec_id = 0x7FAE, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // IM29F004T/5V
    {.jedec_id = 0x7FAF, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> ImtEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
