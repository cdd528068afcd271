// PMC parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // Pm39LV512(R)/3.3V; record: Pm39LV512, OK_PREW
    {.jedec_id = 0x9D1B, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // Pm39F010/5V or Pm39LV010(R)/3.3V; record: Pm39LV010, OK_PREW
    {.jedec_id = 0x9D1C, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({32, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // Pm29F002T/5V; record: Pm29F002T, OK_PREW
    {.jedec_id = 0x9D1D, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 200'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // Pm29F004T/5V or Pm29LV104T/3.3V
    {.jedec_id = 0x9D1E, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 200'000, .chip_erase_us = 100'000},
     .page = 128, .source = Datasheet},
    // Pm29F002B/5V; record: Pm29F002B, UNTESTED
    {.jedec_id = 0x9D2D, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 200'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // Pm29F004B/5V or Pm29LV104B/3.3V
    {.jedec_id = 0x9D2E, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {3, 128 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 200'000, .chip_erase_us = 100'000},
     .page = 128, .source = Datasheet},
    // Pm39LV020/3.3V; record: Pm39LV020, UNTESTED
    {.jedec_id = 0x9D3D, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // Pm39LV040/3.3V; record: Pm39LV040, OK_PR
    {.jedec_id = 0x9D3E, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // Pm39F020/5V
    {.jedec_id = 0x9D4D, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // Pm39F040/5V
    {.jedec_id = 0x9D4E, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // Pm49FL008/3.3V (LPC/FWH)
    {.jedec_id = 0x9D6A, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({256, 4 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .locks = Per64KbTwoBits,
     .page = 128, .source = Datasheet},
    // Pm49FL002/3.3V (LPC/FWH); record: Pm49FL002, OK_PR
    {.jedec_id = 0x9D6D, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .block_erase = 0x50, .block_size = 16 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = TopBootHub, .page = 128, .source = Record},
    // Pm49FL004/3.3V (LPC/FWH); record: Pm49FL004, OK_PREW
    {.jedec_id = 0x9D6E, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = Per64KbTwoBits, .page = 128, .source = Record},
};
// clang-format on

}  // namespace

// The span points into the constexpr table, so callers own nothing and may keep it. Unit order
// within a row carries meaning: 0x9D1D and 0x9D2D hold the same sizes mirrored, 128, 96, 8, 8, 16
// KB against 16, 8, 8, 96, 128 KB, both adding up to 256 KB, so sorting the runs would turn one
// layout into the other. Rows with a block erase set block_erase, block_size and block_erase_us
// together, and block_size is a whole number of units: 64 KB covers sixteen 4 KB units, while the
// 16 KB of 0x9D6D covers four. Rows without it leave all three out.
std::span<const EmulatedChip> PmcEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
