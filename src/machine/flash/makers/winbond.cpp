// Winbond parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // W49F002U/5V; record: W49F002U/N, OK_PREW
    {.jedec_id = 0xDA0B, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo, .timing = {.program_us = 35, .unit_erase_us = 200'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // W39L010/3.3V; record: W39L010, UNTESTED
    {.jedec_id = 0xDA31, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({32, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // W49V002F(A)/3.3V (Firmware Hub); record: W49V002FA, OK_PREW
    {.jedec_id = 0xDA32, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo, .timing = {.program_us = 35, .unit_erase_us = 100'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // W39V040FA/3.3V (Firmware Hub); record: W39V040FA, OK_PREW
    {.jedec_id = 0xDA34, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x30, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = Per64Kb, .page = 128, .source = Record},
    // W39L512/3.3V
    {.jedec_id = 0xDA38, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({16, 4 * kKb}), .block_erase = 0x30, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Datasheet},
    // W39V040A/3.3V (LPC); record: W39V040A, OK_PREW
    {.jedec_id = 0xDA3D, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 100'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // W29C020(C)/022/5V; record: W29C020(C)/W29C022, OK_PREW
    {.jedec_id = 0xDA45, .size_kb = 256, .commands = JedecPageWrite, .units = Blocks({2048, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // W29C040/043/5V; record: W29C040/P, UNTESTED
    {.jedec_id = 0xDA46, .size_kb = 512, .commands = JedecPageWrite, .units = Blocks({2048, 256}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 256,
     .source = Record},
    // W49F020/5V; record: W49F020, OK_PROBE
    {.jedec_id = 0xDA8C, .size_kb = 256, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo, .timing = {.program_us = 35, .unit_erase_us = 200'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // W39F010/5V; record: W39F010, OK_PREW
    {.jedec_id = 0xDAA1, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({32, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // W49V002(A)/3.3V (LPC); record: W49V002A, OK_PREW
    {.jedec_id = 0xDAB0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo, .timing = {.program_us = 35, .unit_erase_us = 100'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // W39L020/3.3V; record: W39L020, UNTESTED
    {.jedec_id = 0xDAB5, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({64, 4 * kKb}), .block_erase = 0x30, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // W39L040/3.3V; record: W39L040, OK_PR
    {.jedec_id = 0xDAB6, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x50,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x30, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // W29x010/011/012/5V series; record: W29C010(M)/W29C011A/W29EE011/W29EE012, OK_PREW
    {.jedec_id = 0xDAC1, .size_kb = 128, .commands = JedecPageWrite, .units = Blocks({1024, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // W29x512/5V series; record: W29C512A/W29EE512, OK_PREW
    {.jedec_id = 0xDAC8, .size_kb = 64, .commands = JedecPageWrite, .units = Blocks({512, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // W39L040A/3.3V
    {.jedec_id = 0xDAD6, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 35, .unit_erase_us = 100'000, .chip_erase_us = 100'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

// The span views a constexpr array and needs no owner. Where units are given, they add up to
// size_kb, with sizes in bytes: 2048 x 128 is 256 KB for 0xDA45. In the JedecPageWrite rows the
// unit size equals page, so a change to one needs the other changed too; the 256 of 0xDA46 is also
// PageBuffer::kMaxPage, the most that buffer can hold. Unit erase is 0x50 for 4 KB units and 0x30
// for larger ones. Rows with both put 0x30 in block_erase with a 64 KB block_size, so the two
// codes must stay distinct within a row.
std::span<const EmulatedChip> WinbondEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
