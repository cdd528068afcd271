// SHARP parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // LHF00L02/6/7/3.3V (LPC)
    {0xB0C9, 1024, SharpCommandUser, 0x20, Blocks({15, 64 * kKb}, {8, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // LHF00L01/3.3V (LPC)
    {0xB0CA, 2048, SharpCommandUser, 0x20, Blocks({16, 4 * kKb}, {30, 64 * kKb}, {8, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // LHF00L03/4/5/3.3V (FWH); record: LHF00L04, UNTESTED
    {0xB0CF, 1024, SharpCommandUser, 0x20, Blocks({15, 64 * kKb}, {8, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Record},
};

}  // namespace

std::span<const EmulatedChip> SharpEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
