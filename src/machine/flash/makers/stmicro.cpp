// STMicroelectronics parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // M28F512/12V
    {.jedec_id = 0x2002, .size_kb = 64, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // M28F101/12V
    {.jedec_id = 0x2007, .size_kb = 128, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // M50FLW040A/3V (LPC/FWH); record: M50FLW040A, UNTESTED
    {.jedec_id = 0x2008, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // M29F010B/5V
    {.jedec_id = 0x2020, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 16 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // M29W010B/3V; record: M29W010B, UNTESTED
    {.jedec_id = 0x2023, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 16 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // M29F512B/5V
    {.jedec_id = 0x2024, .size_kb = 64, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Datasheet},
    // M50LPW040/3V (LPC)
    {.jedec_id = 0x2026, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Datasheet},
    // M29W512B/3V; record: M29W512B, OK_PREW
    {.jedec_id = 0x2027, .size_kb = 64, .commands = JedecByteProgram, .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 1'000'000},
     .page = 128, .source = Record},
    // M50FLW040B/3V (LPC/FWH); record: M50FLW040B, UNTESTED
    {.jedec_id = 0x2028, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // M50FW002/3V (FWH); record: M50FW002, OK_PR
    {.jedec_id = 0x2029, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = PerEraseBlock,
     .page = 128, .source = Record},
    // M50FW040/3V (FWH); record: M50FW040, OK_PR
    {.jedec_id = 0x202C, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // M50FW080/3V (FWH); record: M50FW080, OK_PR
    {.jedec_id = 0x202D, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // M50FW016/3V (FWH); record: M50FW016, UNTESTED
    {.jedec_id = 0x202E, .size_kb = 2048, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({32, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // M50LPW080/3V (LPC); record: M50LPW080, UNTESTED
    {.jedec_id = 0x202F, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // M50LPW002/3V (LPC)
    {.jedec_id = 0x2031, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = PerEraseBlock,
     .page = 128, .source = Datasheet},
    // M29F002(B)B/5V; record: M29F002B, UNTESTED
    {.jedec_id = 0x2034, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A11,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // M29W160BB/DB/3V
    {.jedec_id = 0x2049, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F160BB/5V
    {.jedec_id = 0x204B, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W200BT/3V
    {.jedec_id = 0x2051, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W200BB/3V
    {.jedec_id = 0x2057, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F800AB/5V
    {.jedec_id = 0x2058, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W800(A)B/3V
    {.jedec_id = 0x205B, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M50FLW080A/3V (LPC/FWH); record: M50FLW080A, OK_PR
    {.jedec_id = 0x2080, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = M50Flw080a, .page = 128, .source = Record},
    // M50FLW080B/3V (LPC/FWH); record: M50FLW080B, UNTESTED
    {.jedec_id = 0x2081, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = M50Flw080b, .page = 128, .source = Record},
    // M28F256/12V
    {.jedec_id = 0x20A8, .size_kb = 32, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // M29F016B/5V
    {.jedec_id = 0x20AD, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({32, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // M29F002(B)(N)T/5V; record: M29F002T/NT, OK_PREW
    {.jedec_id = 0x20B0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A11,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // M29W022BB/3V
    {.jedec_id = 0x20C3, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W022BT/3V
    {.jedec_id = 0x20C4, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F160BT/5V
    {.jedec_id = 0x20CC, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F100(B)T/5V
    {.jedec_id = 0x20D0, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F100(B)B/5V
    {.jedec_id = 0x20D1, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {1, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W008(A)T/3V
    {.jedec_id = 0x20D2, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F200(B)T/5V
    {.jedec_id = 0x20D3, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F200(B)B/5V
    {.jedec_id = 0x20D4, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F400(B)T/5V; record: M29F400BT, UNTESTED
    {.jedec_id = 0x20D5, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true,
     .unlock = ByteModeX16, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // M29F400(B)B/5V; record: M29F400BB, UNTESTED
    {.jedec_id = 0x20D6, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true,
     .unlock = ByteModeX16, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // M29W800(A)T/3V
    {.jedec_id = 0x20D7, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W008(A)B/3V
    {.jedec_id = 0x20DC, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F040(B)/5V; record: M29F040B, UNTESTED
    {.jedec_id = 0x20E2, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // M29W040(B)/3V; record: M29W040B, UNTESTED
    {.jedec_id = 0x20E3, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // M29W004(B)T/3V
    {.jedec_id = 0x20EA, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W004(B)B/3V
    {.jedec_id = 0x20EB, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F800AT/5V
    {.jedec_id = 0x20EC, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W400(B)T/3V
    {.jedec_id = 0x20EE, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29W400(B)B/3V
    {.jedec_id = 0x20EF, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // M29F080A/5V
    {.jedec_id = 0x20F1, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // M28F201/12V
    {.jedec_id = 0x20F4, .size_kb = 256, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // M28W201/12V
    {.jedec_id = 0x20F5, .size_kb = 256, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

// Hands out a view of kChips, not a copy; the array is constexpr at namespace scope, so the span
// stays valid for the whole run. Rows are in rising jedec_id order without duplicates. Where a row
// has units, its {count, size} runs add up to size_kb: 3 x 64 + 1 x 32 + 2 x 8 + 1 x 16 = 256 for
// 0x2029. Parts that differ only in T or B carry the same runs in reverse order. Rows without
// units set chip_erase, while the IntelCommandUser rows clear it and depend on their units, so
// dropping the units there would leave no erase at all.
std::span<const EmulatedChip> StMicroEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
