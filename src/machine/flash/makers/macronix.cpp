// Macronix parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // MX28F1000/12V
    {.jedec_id = 0xC211, .size_kb = 128, .commands = MacronixSingleCycle, .unit_erase = 0x20,
     .units = Blocks({8, 16 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 20, .unit_erase_us = 400'000}, .page = 128, .source = Datasheet},
    // MX29F001T/5V; record: MX29F001T, OK_PREW
    {.jedec_id = 0xC218, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {2, 4 * kKb}, {1, 8 * kKb}), .chip_erase = true,
     .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MX29F001B/5V; record: MX29F001B, UNTESTED
    {.jedec_id = 0xC219, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 8 * kKb}, {2, 4 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {1, 64 * kKb}), .chip_erase = true,
     .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MX28F1000P/12V
    {.jedec_id = 0xC21A, .size_kb = 128, .commands = MacronixSingleCycle, .unit_erase = 0x20,
     .units = Blocks({7, 16 * kKb}, {4, 4 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 20, .unit_erase_us = 400'000}, .page = 128, .source = Datasheet},
    // MX29F400T/5V
    {.jedec_id = 0xC223, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX28F2000P/12V
    {.jedec_id = 0xC22A, .size_kb = 256, .commands = MacronixSingleCycle, .unit_erase = 0x20,
     .units = Blocks({4, 4 * kKb}, {14, 16 * kKb}, {4, 4 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 20, .unit_erase_us = 400'000}, .page = 128, .source = Datasheet},
    // MX28F002T/12V
    {.jedec_id = 0xC22D, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // MX28F002B/12V
    {.jedec_id = 0xC22E, .size_kb = 256, .commands = IntelCommandUser, .unit_erase = 0x20,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), .chip_erase = false, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 12, .unit_erase_us = 600'000}, .page = 128, .source = Datasheet},
    // MX29F002(N)B/5V; record: MX29F002(N)B, UNTESTED
    {.jedec_id = 0xC234, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // MX29F022T/5V; record: MX29F022(N)T, OK_PREW
    {.jedec_id = 0xC236, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // MX29F022B/5V; record: MX29F022(N)B, UNTESTED
    {.jedec_id = 0xC237, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // MX29LV081/3V
    {.jedec_id = 0xC238, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // MX28F2000T/12V
    {.jedec_id = 0xC23C, .size_kb = 256, .commands = MacronixSingleCycle, .unit_erase = 0x20,
     .units = Blocks({14, 16 * kKb}, {8, 4 * kKb}), .chip_erase = false, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 20, .unit_erase_us = 400'000}, .page = 128, .source = Datasheet},
    // MX29LV008T/3V
    {.jedec_id = 0xC23E, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F004T/5V
    {.jedec_id = 0xC245, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F004B/5V
    {.jedec_id = 0xC246, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV160B/3V
    {.jedec_id = 0xC249, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV040/3V; record: MX29LV040, UNTESTED
    {.jedec_id = 0xC24F, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MX29F200T/5V
    {.jedec_id = 0xC251, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F200B/5V
    {.jedec_id = 0xC257, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F800B/5V
    {.jedec_id = 0xC258, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV800B/3V
    {.jedec_id = 0xC25B, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {15, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F1615/5V
    {.jedec_id = 0xC26B, .size_kb = 2048, .commands = MacronixPageWrite, .unit_erase = 0x30, .chip_erase = true,
     .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 2000, .unit_erase_us = 700'000, .chip_erase_us = 5'000'000}, .page = 128,
     .source = Datasheet},
    // MX29F040/5V; record: MX29F040, UNTESTED
    {.jedec_id = 0xC2A4, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({8, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // MX29F400B/5V
    {.jedec_id = 0xC2AB, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F016/5V
    {.jedec_id = 0xC2AD, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({32, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // MX29F002(N)T/5V; record: MX29F002(N)T, OK_PREW
    {.jedec_id = 0xC2B0, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Record},
    // MX29LV004T/3V
    {.jedec_id = 0xC2B5, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV004B/3V
    {.jedec_id = 0xC2B6, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV400T/3V
    {.jedec_id = 0xC2B9, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV400B/3V
    {.jedec_id = 0xC2BA, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV160T/3V
    {.jedec_id = 0xC2C4, .size_kb = 2048, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F080/5V
    {.jedec_id = 0xC2D5, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({16, 64 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // MX29F800T/5V
    {.jedec_id = 0xC2D6, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F100T/5V
    {.jedec_id = 0xC2D9, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29LV800T/3V
    {.jedec_id = 0xC2DA, .size_kb = 1024, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({15, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), .chip_erase = true, .unlock = A0_A10,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29F100B/5V
    {.jedec_id = 0xC2DF, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {1, 64 * kKb}), .chip_erase = true, .unlock = A0_A14,
     .id_entry = ThreeCycle, .timing = {.program_us = 15, .unit_erase_us = 100'000, .chip_erase_us = 2'000'000},
     .page = 128, .source = Datasheet},
    // MX29L1611G/11V
    {.jedec_id = 0xC2F6, .size_kb = 2048, .commands = MacronixPageWrite, .unit_erase = 0x30,
     .units = Blocks({32, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 2000, .unit_erase_us = 700'000, .chip_erase_us = 5'000'000}, .page = 128,
     .source = Datasheet},
    // MX29L1611/3.3V
    {.jedec_id = 0xC2F8, .size_kb = 2048, .commands = MacronixPageWrite, .unit_erase = 0x30,
     .units = Blocks({32, 64 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 2000, .unit_erase_us = 700'000, .chip_erase_us = 5'000'000}, .page = 128,
     .source = Datasheet},
    // MX29L3211/3.3V
    {.jedec_id = 0xC2F9, .size_kb = 4096, .commands = MacronixPageWrite, .unit_erase = 0x30,
     .units = Blocks({32, 128 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 2000, .unit_erase_us = 700'000, .chip_erase_us = 5'000'000}, .page = 128,
     .source = Datasheet},
    // MX29F1610A/5V
    {.jedec_id = 0xC2FA, .size_kb = 2048, .commands = MacronixPageWrite, .unit_erase = 0x30,
     .units = Blocks({16, 128 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 2000, .unit_erase_us = 700'000, .chip_erase_us = 5'000'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

// The span views the constexpr table above without copying it, and its length comes from the array
// type, so a new row needs no count changed here. The table has static storage, so the view stays
// valid for the whole run, and its elements are read-only. A row that lists erase units must have
// them add up to its KB figure: MX29F001T gives 64 + 32 + 2 * 8 + 2 * 4 + 8 = 128. MX29F1615 lists
// none. Rows with chip erase set to false carry a zero chip erase time, and the IDs are unique and
// rise down the table.
std::span<const EmulatedChip> MacronixEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
