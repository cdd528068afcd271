// Catalyst parts as the emulated PC carries them.
#include "machine/flash/makers/chip_terms.h"

namespace romsmith::machine {
namespace {

using namespace chip_terms;

// ID, KB, command set, unit erase command and its units, block erase command
// and block, chip erase, unlock decoding, ID entry, timings (program, unit,
// block and chip erase in microseconds), lock registers, page bytes, source.
constexpr EmulatedChip kChips[] = {
    // CAT29F(N)002B/5V
    {0x3134, 256, JedecByteProgram, 0x30, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 32 * kKb}, {3, 64 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // CAT28F002T/12V
    {0x317C, 256, IntelCommandUser, 0x20, Blocks({1, 128 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // CAT28F002B/12V
    {0x317D, 256, IntelCommandUser, 0x20, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 128 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // CAT28F150T/12V
    {0x3184, 192, IntelCommandUser, 0x20, Blocks({1, 64 * kKb}, {1, 96 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // CAT28F150B/12V
    {0x3185, 192, IntelCommandUser, 0x20, Blocks({1, 16 * kKb}, {2, 8 * kKb}, {1, 96 * kKb}, {1, 64 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // CAT28F001T/12V
    {0x3194, 128, IntelCommandUser, 0x20, Blocks({1, 112 * kKb}, {2, 4 * kKb}, {1, 8 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // CAT28F001B/12V
    {0x3195, 128, IntelCommandUser, 0x20, Blocks({1, 8 * kKb}, {2, 4 * kKb}, {1, 112 * kKb}), 0, 0, false, A0_A14, ThreeCycle, {12, 600'000, 0, 0}, None, 128, Datasheet},
    // CAT29F(N)002T/5V
    {0x31B0, 256, JedecByteProgram, 0x30, Blocks({3, 64 * kKb}, {1, 32 * kKb}, {2, 8 * kKb}, {1, 16 * kKb}), 0, 0, true, A0_A14, ThreeCycle, {15, 100'000, 0, 2'000'000}, None, 128, Datasheet},
    // CAT28F015T/12V
    {0x31B1, 192, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // CAT28F015B/12V
    {0x31B2, 192, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // CAT28F010/12V
    {0x31B4, 128, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
    // CAT28F512/12V; record: CAT28F512, OK
    {0x31B8, 64, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Record},
    // CAT28F020/12V
    {0x31BD, 256, TwelveVoltPulse, 0, {}, 0, 0, true, A0_A14, ThreeCycle, {14, 0, 0, 1'500'000}, None, 128, Datasheet},
};

}  // namespace

std::span<const EmulatedChip> CatalystEmulatedChips() { return kChips; }

}  // namespace romsmith::machine
