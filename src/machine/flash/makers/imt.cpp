// IMT parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // IM29F001T/5V
    {0x7FA0, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29F002T/5V
    {0x7FA1, 256, JedecByteProgram, 0x30, Blocks({512, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29F002B/5V
    {0x7FA2, 256, JedecByteProgram, 0x30, Blocks({512, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29F001B/5V
    {0x7FA3, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29LV001T/3.3V
    {0x7FA5, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29LV001B/3.3V
    {0x7FA6, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29LV004T/3.3V
    {0x7FA7, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29LV004B/3.3V
    {0x7FA8, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29F004B/5V
    {0x7FAE, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // IM29F004T/5V
    {0x7FAF, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> ImtEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
