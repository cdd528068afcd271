// Fujitsu parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // MBM29F400TC/5V; record: MBM29F400TC, UNTESTED
    {.jedec_id = 0x0423, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true,
     .unlock = ByteModeX16, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MBM29PL160TD/3V
    {.jedec_id = 0x0427, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 256 * kKb}, {1, 224 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 200'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MBM29F002BC/5V
    {.jedec_id = 0x0434, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MBM29PL160BD/3V
    {.jedec_id = 0x0445, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 224 * kKb}, {7, 256 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 200'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MBM29LV160BE/3V; record: MBM29LV160BE, UNTESTED
    {.jedec_id = 0x0449, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), .chip_erase = true,
     .unlock = ByteModeX16, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MBM29F200TC/5V
    {.jedec_id = 0x0451, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MBM29F200BC/5V
    {.jedec_id = 0x0457, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MBM29F040C/5V
    {.jedec_id = 0x04A4, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // MBM29F400BC/5V; record: MBM29F400BC, UNTESTED
    {.jedec_id = 0x04AB, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true,
     .unlock = ByteModeX16, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MBM29F002TC/5V
    {.jedec_id = 0x04B0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MBM29LV160TE/3V; record: MBM29LV160TE, UNTESTED
    {.jedec_id = 0x04C4, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true,
     .unlock = ByteModeX16, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MBM29F033C/5V
    {.jedec_id = 0x04D4, .size_kb = 4096, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> FujitsuEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
