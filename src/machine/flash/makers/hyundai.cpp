// Hyundai parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // HY29F400T/5V
    {.jedec_id = 0xAD23, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // HY29F002B/5V; record: HY29F002B, UNTESTED
    {.jedec_id = 0xAD34, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // HY29F040/5V; record: BM29F040, OK_PR
    {.jedec_id = 0xAD40, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // HY29LV160B/5V
    {.jedec_id = 0xAD49, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // HY29F800B/5V
    {.jedec_id = 0xAD58, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // HY29F040A/5V; record: HY29F040A, UNTESTED
    {.jedec_id = 0xADA4, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // HY29F400B/5V
    {.jedec_id = 0xADAB, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // HY29F002T/5V; record: HY29F002T, OK_PRE
    {.jedec_id = 0xADB0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // HY29LV160T/5V
    {.jedec_id = 0xADC4, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // HY29F080/5V
    {.jedec_id = 0xADD5, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // HY29F800T/5V
    {.jedec_id = 0xADD6, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> HyundaiEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
