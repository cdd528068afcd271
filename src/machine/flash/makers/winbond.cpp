// Winbond parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // W49F002U/5V; record: W49F002U/N, OK_PREW
    {0xDA0B, 256, JedecByteProgram, 0x30, Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 200'000, 0, 100'000}, None, 128, Record},
    // W39L010/3.3V; record: W39L010, UNTESTED
    {0xDA31, 128, JedecByteProgram, 0x50, Blocks({32, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 25'000, 0, 100'000}, None, 128, Record},
    // W49V002F(A)/3.3V (Firmware Hub); record: W49V002FA, OK_PREW
    {0xDA32, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 100'000, 0, 100'000}, None, 128, Record},
    // W39V040FA/3.3V (Firmware Hub); record: W39V040FA, OK_PREW
    {0xDA34, 512, JedecByteProgram, 0x50, Blocks({128, 4 * kKb}), 0x30, 64 * kKb, true, A0_A14, SixCycleToo, {35, 25'000, 25'000, 100'000}, Per64Kb, 128, Record},
    // W39L512/3.3V
    {0xDA38, 64, JedecByteProgram, 0x50, Blocks({16, 4 * kKb}), 0x30, 64 * kKb, true, A0_A14, SixCycleToo, {35, 25'000, 25'000, 100'000}, None, 128, Datasheet},
    // W39V040A/3.3V (LPC); record: W39V040A, OK_PREW
    {0xDA3D, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 100'000, 0, 100'000}, None, 128, Record},
    // W29C020(C)/022/5V; record: W29C020(C)/W29C022, OK_PREW
    {0xDA45, 256, JedecPageWrite, 0, Blocks({2048, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // W29C040/043/5V; record: W29C040/P, UNTESTED
    {0xDA46, 512, JedecPageWrite, 0, Blocks({2048, 256}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 256, Record},
    // W49F020/5V; record: W49F020, OK_PROBE
    {0xDA8C, 256, JedecByteProgram, 0, {}, 0, 0, true, A0_A14, SixCycleToo, {35, 200'000, 0, 100'000}, None, 128, Record},
    // W39F010/5V; record: W39F010, OK_PREW
    {0xDAA1, 128, JedecByteProgram, 0x50, Blocks({32, 4 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 25'000, 0, 100'000}, None, 128, Record},
    // W49V002(A)/3.3V (LPC); record: W49V002A, OK_PREW
    {0xDAB0, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 100'000, 0, 100'000}, None, 128, Record},
    // W39L020/3.3V; record: W39L020, UNTESTED
    {0xDAB5, 256, JedecByteProgram, 0x50, Blocks({64, 4 * kKb}), 0x30, 64 * kKb, true, A0_A14, SixCycleToo, {35, 25'000, 25'000, 100'000}, None, 128, Record},
    // W39L040/3.3V; record: W39L040, OK_PR
    {0xDAB6, 512, JedecByteProgram, 0x50, Blocks({128, 4 * kKb}), 0x30, 64 * kKb, true, A0_A14, SixCycleToo, {35, 25'000, 25'000, 100'000}, None, 128, Record},
    // W29x010/011/012/5V series; record: W29C010(M)/W29C011A/W29EE011/W29EE012, OK_PREW
    {0xDAC1, 128, JedecPageWrite, 0, Blocks({1024, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // W29x512/5V series; record: W29C512A/W29EE512, OK_PREW
    {0xDAC8, 64, JedecPageWrite, 0, Blocks({512, 128}), 0, 0, true, A0_A14, SixCycleToo, {5000, 0, 0, 50'000}, None, 128, Record},
    // W39L040A/3.3V
    {0xDAD6, 512, JedecByteProgram, 0x30, Blocks({8, 64 * kKb}), 0, 0, true, A0_A14, SixCycleToo, {35, 100'000, 0, 100'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> WinbondEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
