// Intel parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // 28F320J5/5V
    {.jedec_id = 0x8914, .size_kb = 4096, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({32, 128 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F640J5/5V
    {.jedec_id = 0x8915, .size_kb = 8192, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({64, 128 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F320J3A/3V
    {.jedec_id = 0x8916, .size_kb = 4096, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({32, 128 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F640J3A/3V
    {.jedec_id = 0x8917, .size_kb = 8192, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({64, 128 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F128J3A/3V
    {.jedec_id = 0x8918, .size_kb = 16384, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({128, 128 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F004-T series (12V/5V); record: 28F004B5/BE/BV/BX-T, UNTESTED
    {.jedec_id = 0x8978, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({3, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
    // 28F004-B series (12V/5V); record: 28F004B5/BE/BV/BX-B, UNTESTED
    {.jedec_id = 0x8979, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {3, 128 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
    // 28F002-T series (12V/5V); record: 28F002BC/BL/BV/BX-T, OK_PRE
    {.jedec_id = 0x897C, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
    // 28F002-B series (12V/5V)
    {.jedec_id = 0x897D, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F001BX/BN-T/12V; record: 28F001BN/BX-T, OK_PREW
    {.jedec_id = 0x8994, .size_kb = 128, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 112 * kKb}, {2, 4 * kKb}, {1, 8 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
    // 28F001BX/BN-B/12V; record: 28F001BN/BX-B, UNTESTED
    {.jedec_id = 0x8995, .size_kb = 128, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 8 * kKb}, {2, 4 * kKb}, {1, 112 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
    // 28F008-T series (5V/3V/2.7V)
    {.jedec_id = 0x8998, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({7, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 256, .source = Datasheet},
    // 28F008-B series (5V/3V/2.7V)
    {.jedec_id = 0x8999, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {7, 128 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 256, .source = Datasheet},
    // 28F016S5/SA (5V/3.3V)
    {.jedec_id = 0x89A0, .size_kb = 2048, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({32, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F008SA/12V
    {.jedec_id = 0x89A2, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F008Sx series (5V/3.3V/2.7V)
    {.jedec_id = 0x89A6, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F004Sx series (5V/3.3V/2.7V); record: 28F008S3/S5/SC, UNTESTED
    {.jedec_id = 0x89A7, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Record},
    // 28F016Sx series (5V/3.3V/2.7V)
    {.jedec_id = 0x89AA, .size_kb = 2048, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({32, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 82802AC/3.3V (Firmware Hub); record: 82802AC, OK_PR
    {.jedec_id = 0x89AC, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({16, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // 82802AB/3.3V (Firmware Hub); record: AT82802AB, OK_PREW
    {.jedec_id = 0x89AD, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .locks = Per64Kb, .page = 128, .source = Record},
    // 28F010/12V
    {.jedec_id = 0x89B4, .size_kb = 128, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // 28F512/12V
    {.jedec_id = 0x89B8, .size_kb = 64, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // 28F256(A)/12V
    {.jedec_id = 0x89B9, .size_kb = 32, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // 28F020/12V
    {.jedec_id = 0x89BD, .size_kb = 256, .commands = TwelveVoltPulse, .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 14, .chip_erase_us = 1'500'000}, .page = 128,
     .source = Datasheet},
    // 28F016B3-T/3V
    {.jedec_id = 0x89D0, .size_kb = 2048, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({31, 64 * kKb}, {8, 8 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F016B3-B/3V
    {.jedec_id = 0x89D1, .size_kb = 2048, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 8 * kKb}, {31, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F008B3-T/3V
    {.jedec_id = 0x89D2, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({15, 64 * kKb}, {8, 8 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F008B3-B/3V
    {.jedec_id = 0x89D3, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 8 * kKb}, {15, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F004B3-T/3V
    {.jedec_id = 0x89D4, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({7, 64 * kKb}, {8, 8 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // 28F004B3-B/3V
    {.jedec_id = 0x89D5, .size_kb = 512, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({8, 8 * kKb}, {7, 64 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
};
// clang-format on

}  // namespace

std::span<const EmulatedChip> IntelEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
