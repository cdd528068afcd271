// ISSI parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // IS28F010/12V
    {0xD5B4, 128, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // IS28F020/12V
    {0xD5BD, 256, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> IssiEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
