// Mosel Vitelic parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // V29C51000T/5V; record: V29C51000T, UNTESTED
    {0x4000, 64, JedecByteProgram, 0x30, Blocks({128, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51001T/5V; record: {F, UNTESTED
    {0x4001, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51002T/5V; record: {F, OK_PREW
    {0x4002, 256, JedecByteProgram, 0x30, Blocks({512, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51004T/5V; record: {F, UNTESTED
    {0x4003, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51400T/5V; record: V29C51400T, UNTESTED
    {0x4013, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29LC51000/5V; record: V29LC51000, UNTESTED
    {0x4020, 64, JedecByteProgram, 0x30, Blocks({128, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29LC51001/5V; record: V29LC51001, UNTESTED
    {0x4060, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C31004T/3.3V; record: {S, UNTESTED
    {0x4063, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C31004B/3.3V; record: {S, UNTESTED
    {0x4073, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29LC51002/5V; record: V29LC51002, UNTESTED
    {0x4082, 256, JedecByteProgram, 0x30, Blocks({512, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C31400T/3.3V
    {0x4083, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
    // V29C51000B/5V; record: V29C51000B, UNTESTED
    {0x40A0, 64, JedecByteProgram, 0x30, Blocks({128, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51001B/5V; record: {F, UNTESTED
    {0x40A1, 128, JedecByteProgram, 0x30, Blocks({256, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51002B/5V; record: {F, UNTESTED
    {0x40A2, 256, JedecByteProgram, 0x30, Blocks({512, 512}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51004B/5V; record: {F, UNTESTED
    {0x40A3, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C51400B/5V; record: V29C51400B, UNTESTED
    {0x40B3, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Record},
    // V29C31004B/3.3V
    {0x40C3, 512, JedecByteProgram, 0x30, Blocks({512, 1 * kKb}), 0, 0, true, A0_A10, ThreeCycle, {15, 25'000, 0, 2'000'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> MoselVitelicEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
