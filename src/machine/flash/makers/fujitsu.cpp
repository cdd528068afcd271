// Fujitsu parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // MBM29F400TC/5V; record: MBM29F400TC, UNTESTED
    {0x0423, 512, JedecByteProgram, 0x30, Blocks({7, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, ByteModeX16, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MBM29PL160TD/3V
    {0x0427, 2048, JedecByteProgram, 0x30, Blocks({7, 256 * kKb}, {1, 224 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 200'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29F002BC/5V
    {0x0434, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29PL160BD/3V
    {0x0445, 2048, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 224 * kKb}, {7, 256 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 200'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29LV160BE/3V; record: MBM29LV160BE, UNTESTED
    {0x0449, 2048, JedecByteProgram, 0x50, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {31, 64 * kKb}), 0, 0, true, ByteModeX16, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MBM29F200TC/5V
    {0x0451, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29F200BC/5V
    {0x0457, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29F040C/5V
    {0x04A4, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29F400BC/5V; record: MBM29F400BC, UNTESTED
    {0x04AB, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {7, 64 * kKb}), 0, 0, true, ByteModeX16, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MBM29F002TC/5V
    {0x04B0, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // MBM29LV160TE/3V; record: MBM29LV160TE, UNTESTED
    {0x04C4, 2048, JedecByteProgram, 0x50, Blocks({31, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, ByteModeX16, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Record},
    // MBM29F033C/5V
    {0x04D4, 4096, JedecByteProgram, 0x30, Blocks({64, 64 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> FujitsuEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
