// Atmel parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // AT49x512 series (5V/3V/2.7V); record: AT49BV512, OK_PREW
    {.jedec_id = 0x1F03, .size_kb = 64, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 100'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x001(A)(N)T series (5V/3V/2.7V)
    {.jedec_id = 0x1F04, .size_kb = 128, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT49x001(A)(N) series (5V/3V/2.7V)
    {.jedec_id = 0x1F05, .size_kb = 128, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT49x002(A)(N) series (5V/3V/2.7V); record: AT49F002(N), UNTESTED
    {.jedec_id = 0x1F07, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x002(A)(N)T series (5V/3V/2.7V); record: AT49F002(N)T, OK_PR
    {.jedec_id = 0x1F08, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x020 series (5V/3V/2.7V); record: AT49F020, OK_PRE
    {.jedec_id = 0x1F0B, .size_kb = 256, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x040(A) series (5V/3V/2.7V); record: AT49F040, UNTESTED
    {.jedec_id = 0x1F13, .size_kb = 512, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x010 series (5V/3V/2.7V); record: AT49(H)F010, OK_PREW
    {.jedec_id = 0x1F17, .size_kb = 128, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x008AT series (5V/2.7V)
    {.jedec_id = 0x1F21, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 992 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // AT49x008(A) series (5V/2.7V)
    {.jedec_id = 0x1F22, .size_kb = 1024, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT49x080 series (5V/3V/2.7V); record: AT49F080, UNTESTED
    {.jedec_id = 0x1F23, .size_kb = 1024, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT49x080T series (5V/3V/2.7V); record: AT49F080T, UNTESTED
    {.jedec_id = 0x1F27, .size_kb = 1024, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // AT29xV010(A) series (3V/2.7V)
    {.jedec_id = 0x1F35, .size_kb = 128, .commands = JedecPageWrite, .units = Blocks({1024, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 128,
     .source = Datasheet},
    // AT29LV512/3V
    {.jedec_id = 0x1F3D, .size_kb = 64, .commands = JedecPageWrite, .units = Blocks({512, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 128,
     .source = Datasheet},
    // AT49x8011T series (5V/3V/2.7V)
    {.jedec_id = 0x1F4A, .size_kb = 1024, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT29C512/5V; record: AT29C512, OK_PREW
    {.jedec_id = 0x1F5D, .size_kb = 64, .commands = JedecPageWrite, .units = Blocks({512, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // AT49x2048(A) series (5V/3V/2.7V)
    {.jedec_id = 0x1F82, .size_kb = 256, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT49x4096(A) series (5V/3V/2.7V)
    {.jedec_id = 0x1F92, .size_kb = 512, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT29C040A/5V; record: AT29C040A, UNTESTED
    {.jedec_id = 0x1FA4, .size_kb = 512, .commands = JedecPageWrite, .units = Blocks({2048, 256}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 256,
     .source = Record},
    // AT29xV020 series (3V/2.7V)
    {.jedec_id = 0x1FBA, .size_kb = 256, .commands = JedecPageWrite, .units = Blocks({1024, 256}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 256,
     .source = Datasheet},
    // AT29LV256/3V
    {.jedec_id = 0x1FBC, .size_kb = 32, .commands = JedecPageWrite, .units = Blocks({512, 64}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 64,
     .source = Datasheet},
    // AT49x160/161(4) series (5V/3V)
    {.jedec_id = 0x1FC0, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 8 * kKb}, {31, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 30, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // AT49x160/161(4)T series (5V/3V)
    {.jedec_id = 0x1FC2, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({31, 64 * kKb}, {8, 8 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 30, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // AT29xV040A series (3V/2.7V)
    {.jedec_id = 0x1FC4, .size_kb = 512, .commands = JedecPageWrite, .units = Blocks({2048, 256}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 256,
     .source = Datasheet},
    // AT49BV320/321/3V
    {.jedec_id = 0x1FC8, .size_kb = 4096, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 8 * kKb}, {63, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 30, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // AT49BV320T/321T/3V
    {.jedec_id = 0x1FC9, .size_kb = 4096, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({63, 64 * kKb}, {8, 8 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 30, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // AT49x8011 series (5V/3V/2.7V)
    {.jedec_id = 0x1FCB, .size_kb = 1024, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 30, .unit_erase_us = 200'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // AT29C010(A)/5V; record: AT29C010A, OK_PREW
    {.jedec_id = 0x1FD5, .size_kb = 128, .commands = JedecPageWrite, .units = Blocks({1024, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // AT29C020(A)/5V; record: AT29C020, OK_PREW
    {.jedec_id = 0x1FDA, .size_kb = 256, .commands = JedecPageWrite, .units = Blocks({1024, 256}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 256,
     .source = Record},
    // AT29C256/5V or AT29C257/5V
    {.jedec_id = 0x1FDC, .size_kb = 32, .commands = JedecPageWrite, .units = Blocks({512, 64}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle, .timing = {.program_us = 7000, .chip_erase_us = 50'000}, .page = 64,
     .source = Datasheet},
    // AT49LW080/3.3V (Firmware Hub)
    {.jedec_id = 0x1FE1, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64KbTwoBits, .page = 128, .source = Datasheet},
    // AT49LH002/3.3V (LPC/FWH); record: AT49LH002, UNTESTED
    {.jedec_id = 0x1FE9, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({4, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = TwoPlanesPerLockBlock, .page = 128,
     .source = Record, .lock_blocks = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb})},
    // AT49LH00B4/3.3V (LPC/FWH); record: AT49LH00B4, UNTESTED
    {.jedec_id = 0x1FED, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = TwoPlanesPerLockBlock, .page = 128,
     .source = Record, .lock_blocks = Blocks({2, 8 * kKb}, {1, 16 * kKb}, {1, 32 * kKb}, {7, 64 * kKb})},
    // AT49LH004/3.3V (LPC/FWH); record: AT49LH004, UNTESTED
    {.jedec_id = 0x1FEE, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64KbAndPerEraseBlock,
     .page = 128, .source = Record},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> AtmelEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
