// Mosel Vitelic parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// The rows are laid out by hand, a part to a few lines.
// clang-format off
constexpr EmulatedChip kChips[] = {
    // V29C51000T/5V; record: V29C51000T, UNTESTED
    {.jedec_id = 0x4000, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({128, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51001T/5V; record: {F, UNTESTED
    {.jedec_id = 0x4001, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51002T/5V; record: {F, OK_PREW
    {.jedec_id = 0x4002, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({512, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51004T/5V; record: {F, UNTESTED
    {.jedec_id = 0x4003, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51400T/5V; record: V29C51400T, UNTESTED
    {.jedec_id = 0x4013, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29LC51000/5V; record: V29LC51000, UNTESTED
    {.jedec_id = 0x4020, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({128, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29LC51001/5V; record: V29LC51001, UNTESTED
    {.jedec_id = 0x4060, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C31004T/3.3V; record: {S, UNTESTED
    {.jedec_id = 0x4063, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C31004B/3.3V; record: {S, UNTESTED
    {.jedec_id = 0x4073, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29LC51002/5V; record: V29LC51002, UNTESTED
    {.jedec_id = 0x4082, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({512, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C31400T/3.3V
    {.jedec_id = 0x4083, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
    // V29C51000B/5V; record: V29C51000B, UNTESTED
    {.jedec_id = 0x40A0, .size_kb = 64, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({128, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51001B/5V; record: {F, UNTESTED
    {.jedec_id = 0x40A1, .size_kb = 128, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({256, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51002B/5V; record: {F, UNTESTED
    {.jedec_id = 0x40A2, .size_kb = 256, .commands = JedecByteProgram, .unit_erase = 0x30, .units = Blocks({512, 512}),
     .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51004B/5V; record: {F, UNTESTED
    {.jedec_id = 0x40A3, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C51400B/5V; record: V29C51400B, UNTESTED
    {.jedec_id = 0x40B3, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A14, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128, .source = Record},
    // V29C31004B/3.3V
    {.jedec_id = 0x40C3, .size_kb = 512, .commands = JedecByteProgram, .unit_erase = 0x30,
     .units = Blocks({512, 1 * kKb}), .chip_erase = true, .unlock = A0_A10, .id_entry = ThreeCycle,
     .timing = {.program_us = 15, .unit_erase_us = 25'000, .chip_erase_us = 2'000'000}, .page = 128,
     .source = Datasheet},
};
// clang-format on

}  // namespace

// Hands out a view of the static table, not a copy. Since kChips is constexpr at namespace scope,
// the span stays valid for the whole run and can be read even during static initialization. Its
// length comes from the array, so a new row needs no count changed. Rows stand in ascending
// jedec_id order with no id repeated; keep both when adding one. The units of a row must add up to
// its size_kb: for 0x4000, 128 units of 512 bytes make 64 KB, and for 0x4003, 512 units of 1 KB
// make 512 KB. The two Datasheet rows unlock with A0_A10, the Record rows with A0_A14.
std::span<const EmulatedChip> MoselVitelicEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
