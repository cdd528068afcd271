// SST parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // 28EE010/011/5V
    {.jedec_id = 0xBF01, .size_kb = 128, .commands = JedecPageWrite, .units = Blocks({1024, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Datasheet},
    // 28x040(A) series (5V/3V/2.7V); record: SST28SF040A, UNTESTED
    {.jedec_id = 0xBF04, .size_kb = 512, .commands = Sst28SingleCycle, .unit_erase = 0x20, .units = Blocks({4096, 128}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 20, .unit_erase_us = 2000, .chip_erase_us = 20'000}, .page = 128, .source = Record},
    // 29EE010/5V; record: SST29EE010, OK_PR
    {.jedec_id = 0xBF07, .size_kb = 128, .commands = JedecPageWrite, .units = Blocks({1024, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // 29x010 series (3V/2.7V); record: SST29LE010, UNTESTED
    {.jedec_id = 0xBF08, .size_kb = 128, .commands = JedecPageWrite, .units = Blocks({1024, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // 29EE020/5V; record: SST29EE020A, OK_PRE
    {.jedec_id = 0xBF10, .size_kb = 256, .commands = JedecPageWrite, .units = Blocks({2048, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // 29x020 series (3V/2.7V); record: SST29LE020, OK_PRE
    {.jedec_id = 0xBF12, .size_kb = 256, .commands = JedecPageWrite, .units = Blocks({2048, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Record},
    // 29SF040/5V
    {.jedec_id = 0xBF13, .size_kb = 512, .commands = JedecSectorProgram, .unit_erase = 0x20,
     .units = Blocks({4096, 128}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29VF040/2.7V
    {.jedec_id = 0xBF14, .size_kb = 512, .commands = JedecSectorProgram, .unit_erase = 0x20,
     .units = Blocks({4096, 128}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 49LF003A/3.3V (Firmware Hub); record: SST49LF003A/B, OK_PREW
    {.jedec_id = 0xBF1B, .size_kb = 384, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({96, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = Per64KbTwoBits, .page = 128, .source = Record},
    // 49LF030(A)/3V (LPC)
    {.jedec_id = 0xBF1C, .size_kb = 384, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({96, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Datasheet},
    // 29SF512/5V
    {.jedec_id = 0xBF20, .size_kb = 64, .commands = JedecSectorProgram, .unit_erase = 0x20, .units = Blocks({512, 128}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29VF512/2.7V
    {.jedec_id = 0xBF21, .size_kb = 64, .commands = JedecSectorProgram, .unit_erase = 0x20, .units = Blocks({512, 128}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29SF010/5V
    {.jedec_id = 0xBF22, .size_kb = 128, .commands = JedecSectorProgram, .unit_erase = 0x20,
     .units = Blocks({1024, 128}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29VF010/2.7V
    {.jedec_id = 0xBF23, .size_kb = 128, .commands = JedecSectorProgram, .unit_erase = 0x20,
     .units = Blocks({1024, 128}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29SF020/5V
    {.jedec_id = 0xBF24, .size_kb = 256, .commands = JedecSectorProgram, .unit_erase = 0x20,
     .units = Blocks({2048, 128}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29VF020/2.7V
    {.jedec_id = 0xBF25, .size_kb = 256, .commands = JedecSectorProgram, .unit_erase = 0x20,
     .units = Blocks({2048, 128}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 18'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 29x512 series (3V/2.7V)
    {.jedec_id = 0xBF3D, .size_kb = 64, .commands = JedecPageWrite, .units = Blocks({512, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Datasheet},
    // 25LF020A/3V (SPI)
    {.jedec_id = 0xBF43, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 25LF040A/3V (SPI)
    {.jedec_id = 0xBF44, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
    // 49LF040B/3V (LPC); record: SST49LF040B, OK_PREW
    {.jedec_id = 0xBF50, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false,
     .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 49LF040/3V (LPC); record: SST49LF040, OK_PREW
    {.jedec_id = 0xBF51, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false,
     .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 49LF020A/3V (LPC); record: SST49LF020A, OK_PRE
    {.jedec_id = 0xBF52, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .block_erase = 0x50, .block_size = 16 * kKb, .chip_erase = false, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 49LF002(A)/3.3V (Firmware Hub); record: SST49LF002A/B, OK_PREW
    {.jedec_id = 0xBF57, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .block_erase = 0x50, .block_size = 16 * kKb, .chip_erase = false, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = TopBootHub, .page = 128, .source = Record},
    // 49LF004/3.3V (Firmware Hub)
    {.jedec_id = 0xBF58, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false,
     .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Datasheet},
    // 49LF008/3.3V (Firmware Hub); record: SST49LF008C, UNTESTED
    {.jedec_id = 0xBF59, .size_kb = 1024, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 49LF008A/3.3V (Firmware Hub); record: SST49LF008A, OK_PREW
    {.jedec_id = 0xBF5A, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({256, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false,
     .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = Per64KbTwoBits, .page = 128, .source = Record},
    // 49LF080(A)/3V (LPC); record: SST49LF080A, OK_PREW
    {.jedec_id = 0xBF5B, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({256, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false,
     .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 29EE512/5V
    {.jedec_id = 0xBF5D, .size_kb = 64, .commands = JedecPageWrite, .units = Blocks({512, 128}), .chip_erase = true,
     .unlock = A0_A14, .id_entry = SixCycleToo, .timing = {.program_us = 5000, .chip_erase_us = 50'000}, .page = 128,
     .source = Datasheet},
    // 49LF004A/B/3.3V (Firmware Hub); record: SST49LF004A/B, OK_PREW
    {.jedec_id = 0xBF60, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = false,
     .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .locks = Per64KbTwoBits, .page = 128, .source = Record},
    // 49LF020/3V (LPC); record: SST49LF020, OK_PREW
    {.jedec_id = 0xBF61, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .block_erase = 0x50, .block_size = 16 * kKb, .chip_erase = false, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 39SF512/5V; record: SST39SF512, OK_PREW
    {.jedec_id = 0xBFB4, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39SF010(A)/5V; record: SST39SF010A, OK_PREW
    {.jedec_id = 0xBFB5, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({32, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39SF020(A)/5V; record: SST39SF020A, OK_PREW
    {.jedec_id = 0xBFB6, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39SF040/5V; record: SST39SF040, OK_PREW
    {.jedec_id = 0xBFB7, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39xF512 series (3V/2.7V); record: SST39VF512, OK_PREW
    {.jedec_id = 0xBFD4, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39xF010 series (3V/2.7V); record: SST39VF010, OK_PREW
    {.jedec_id = 0xBFD5, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({32, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39xF020 series (3V/2.7V); record: SST39VF020, OK_PREW
    {.jedec_id = 0xBFD6, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({64, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39xF040 series (3V/2.7V); record: SST39VF040, OK_PREW
    {.jedec_id = 0xBFD7, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({128, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Record},
    // 39xF080 series (3V/2.7V); record: SST39VF080, UNTESTED
    {.jedec_id = 0xBFD8, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({256, 4 * kKb}), .block_erase = 0x50, .block_size = 64 * kKb, .chip_erase = true, .unlock = A0_A14,
     .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .block_erase_us = 25'000, .chip_erase_us = 100'000},
     .page = 128, .source = Record},
    // 39xF016 series (3V/2.7V)
    {.jedec_id = 0xBFD9, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 4 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = SixCycleToo,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 100'000}, .page = 128, .source = Datasheet},
};
// clang-format on

}  // namespace

// Returns a view of the constexpr table, valid for the whole run, with rows in ascending jedec_id
// order and no id twice. The command set decides which fields a row fills. JedecPageWrite rows
// leave out unit_erase and unit_erase_us, their units are as large as the 128-byte page, and
// program_us is 5000 where the byte-programmed rows have 15. Copying such a row for a
// sector-erased part therefore means adding both erase fields. Units must still add up to size_kb,
// mixed sizes included: 0xBF59 has 15 of 64 KB, one of 32, two of 8 and one of 16, which is 960 +
// 32 + 16 + 16 = 1024 KB.
std::span<const EmulatedChip> SstEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
