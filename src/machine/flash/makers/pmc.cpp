// PMC parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // Pm39LV512(R)/3.3V; record: Pm39LV512, OK_PREW
    {0x9D1B, 64, JedecByteProgram, 0x30, Blocks({16, 4 * kKb}), 0x50, 64 * kKb, true, A0_A10, ThreeCycle, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // Pm39F010/5V or Pm39LV010(R)/3.3V; record: Pm39LV010, OK_PREW
    {0x9D1C, 128, JedecByteProgram, 0x30, Blocks({32, 4 * kKb}), 0x50, 64 * kKb, true, A0_A10, ThreeCycle, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // Pm29F002T/5V; record: Pm29F002T, OK_PREW
    {0x9D1D, 256, JedecByteProgram, 0x30, Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 200'000, 0, 100'000}, None, 128, Record},
    // Pm29F004T/5V or Pm29LV104T/3.3V
    {0x9D1E, 512, JedecByteProgram, 0x30, Blocks({3, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 200'000, 0, 100'000}, None, 128, Datasheet},
    // Pm29F002B/5V; record: Pm29F002B, UNTESTED
    {0x9D2D, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 200'000, 0, 100'000}, None, 128, Record},
    // Pm29F004B/5V or Pm29LV104B/3.3V
    {0x9D2E, 512, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {3, 128 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 200'000, 0, 100'000}, None, 128, Datasheet},
    // Pm39LV020/3.3V; record: Pm39LV020, UNTESTED
    {0x9D3D, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0x50, 64 * kKb, true, A0_A10, ThreeCycle, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // Pm39LV040/3.3V; record: Pm39LV040, OK_PR
    {0x9D3E, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0x50, 64 * kKb, true, A0_A10, ThreeCycle, {15, 25'000, 25'000, 100'000}, None, 128, Record},
    // Pm39F020/5V
    {0x9D4D, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 100'000}, None, 128, Datasheet},
    // Pm39F040/5V
    {0x9D4E, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 100'000}, None, 128, Datasheet},
    // Pm49FL008/3.3V (LPC/FWH)
    {0x9D6A, 1024, JedecByteProgram, 0x30, Blocks({256, 4 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {15, 25'000, 0, 100'000}, Per64KbTwoBits, 128, Datasheet},
    // Pm49FL002/3.3V (LPC/FWH); record: Pm49FL002, OK_PR
    {0x9D6D, 256, JedecByteProgram, 0x30, Blocks({64, 4 * kKb}), 0x50, 16 * kKb, true, A0_A14, ThreeCycle, {15, 25'000, 25'000, 100'000}, TopBootHub, 128, Record},
    // Pm49FL004/3.3V (LPC/FWH); record: Pm49FL004, OK_PREW
    {0x9D6E, 512, JedecByteProgram, 0x30, Blocks({128, 4 * kKb}), 0x50, 64 * kKb, true, A0_A14, ThreeCycle, {15, 25'000, 25'000, 100'000}, Per64KbTwoBits, 128, Record},
};

}  // namespace

std::span<const EmulatedChip> PmcEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
