// Alliance parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // AS29F002B/5V
    {.jedec_id = 0x5234, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29F200T/5V
    {.jedec_id = 0x5251, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29F200B/5V
    {.jedec_id = 0x5257, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29LV800B/3V
    {.jedec_id = 0x525B, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29F040/5V
    {.jedec_id = 0x52A4, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // AS29F002T/5V
    {.jedec_id = 0x52B0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29LV400T/3V
    {.jedec_id = 0x52B9, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29LV400B/3V
    {.jedec_id = 0x52BA, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AS29LV800T/3V
    {.jedec_id = 0x52DA, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
};
// clang-format on

}  // namespace

// The span points straight at the constant table and takes its length from the array, so a new row
// needs no count changed here. The table has static storage and is built at compile time, so the
// view stays valid for the whole run and can be taken even during another file's static
// initialisation. Rows are in ascending jedec_id order without duplicates, and the blocks of each
// row add up to size_kb: for 0x5234, 16 + 2*8 + 32 + 3*64 = 256. A bottom-boot row lists its small
// blocks first and a top-boot row lists them last, so swapping the order changes the part
// described.
std::span<const EmulatedChip> AllianceEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
